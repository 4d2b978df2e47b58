#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Permissions;
class QQuickView;

// The welcome window shown at start when this session does not let Joltmate control other
// applications' windows. It is created when shown and kept after it closes.
class WelcomeWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program creates the welcome window")
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString missingText READ missingText CONSTANT)
    Q_PROPERTY(QString footnoteText READ footnoteText CONSTANT)

public:
    // The accelerometer row's states.
    enum AccelerometerState { Readable, NotReadable, Unknown };
    Q_ENUM(AccelerometerState)

    explicit WelcomeWindow(Permissions *permissions, QObject *parent = nullptr);
    ~WelcomeWindow() override;

    // Centred, 500 × 500, above ordinary windows, brought to the front.
    bool show();
    QQuickView *view() const { return m_view.get(); }

    // The application's own name and "version (build)", with the defaults for none.
    static QString applicationName();
    static QString versionText();
    static QString introText();
    static QString missingText();
    static QString footnoteText();

    Q_INVOKABLE bool canControlOtherWindows() const;
    Q_INVOKABLE int accelerometerState() const;
    // The help page we ship: which sessions allow window control.
    Q_INVOKABLE void openAccessibilitySettings() const;
    Q_INVOKABLE void close();

private:
    Permissions *m_permissions;
    std::unique_ptr<QQuickView> m_view;
};
