/*
 * Declares a status object for QML, which writes a view model and a source kind and reads back a
 * flag and a line of text.
 */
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
    Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class Source { Slap, Usb };
    Q_ENUM(Source)

    explicit SourceStatus(QObject *parent = nullptr);

    QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    Source source() const { return m_source; }
    void setSource(Source source);
    bool running() const { return m_running; }
    QString text() const { return m_text; }

    // The line for a source's state; pure, for the tests.
    static QString describe(bool detectionEnabled, bool running, const QString &description,
                            Source source);

Q_SIGNALS:
    void viewModelChanged();
    void sourceChanged();
    // One signal for both running and text, sent after both fields hold their new values.
    void changed();

private:
    // Must run after each change of m_viewModel or m_source, since the connections belong to the
    // source chosen before.
    void rewire();
    void refresh();
    TriggerSource *trigger() const;

    // Becomes null by itself when the view model is destroyed; trigger() then returns null.
    QPointer<AppViewModel> m_viewModel;
    Source m_source = Source::Slap;
    bool m_running = false;
    QString m_text;
    // Kept so that rewire() can cut exactly the connections it made.
    QList<QMetaObject::Connection> m_connections;
};
