#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppViewModel;
class TriggerSource;

// One trigger source's live state in one line: running through what, or why not.
class SourceStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // The trigger kind whose source is shown ("slap", "usb").
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit SourceStatus(QObject *parent = nullptr);

    QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool running() const { return m_running; }
    QString text() const { return m_text; }

    // The line for a source's state; pure, for the tests. hint follows a not-running line.
    static QString describe(bool detectionEnabled, bool running, const QString &description,
                            const QString &hint);

Q_SIGNALS:
    void viewModelChanged();
    void kindChanged();
    void changed();

private:
    // Must run after each change of m_viewModel or m_source, since the connections belong to the
    // source chosen before.
    void rewire();
    void refresh();
    TriggerSource *trigger() const;

    QPointer<AppViewModel> m_viewModel;
    QString m_kind;
    bool m_running = false;
    QString m_text;
    // Kept so that rewire() can cut exactly the connections it made.
    QList<QMetaObject::Connection> m_connections;
};
