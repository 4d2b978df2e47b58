#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The program's own top-level windows, as the settings-window observer sees them.
class WindowList : public QObject {
    Q_OBJECT

public:
    // Window levels as the observer compares them: 0 is an ordinary window.
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    static constexpr int popupLevel = 101;

    struct Window {
        bool isVisible = false;
        QString title;
        int level = normalLevel;
    };

    using QObject::QObject;

    // In stacking order as the program created them.
    virtual QList<Window> windows() const = 0;

Q_SIGNALS:
    // Sent before any of the program's windows closes.
    void windowWillClose();
};
