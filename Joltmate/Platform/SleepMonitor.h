#pragma once

#include <QObject>

// Tells when the system is about to suspend and when it has woken up.
class SleepMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts listening, possibly on a later turn of the main loop. Without the facility
    // nothing is ever reported and isListening() stays false.
    virtual void start() = 0;
    // True once the system's sleep announcements reach us.
    bool isListening() const { return m_listening; }
    // Seconds the system has spent suspended since boot: it grows by the length of each
    // suspend, and is read at once after waking, before any announcement arrives.
    virtual double secondsAsleep() const = 0;

Q_SIGNALS:
    // True just before suspending, false after waking up.
    void prepareForSleep(bool sleeping);
    void listeningChanged(bool listening);

protected:
    void setListening(bool listening)
    {
        if (m_listening == listening)
            return;
        m_listening = listening;
        Q_EMIT listeningChanged(listening);
    }

private:
    bool m_listening = false;
};
