#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A monotonic clock in milliseconds with one alarm, so the USB watcher's settling can be
// driven by a test instead of real timers.
class SettlingClock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual qint64 nowMs() const = 0;
    // due() fires once when nowMs() reaches deadlineMs; a new alarm replaces the previous.
    virtual void wakeAt(qint64 deadlineMs) = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void due();
};

// Real time, with a precise single-shot timer on the thread that owns it.
class SystemSettlingClock : public SettlingClock {
    Q_OBJECT

public:
    explicit SystemSettlingClock(QObject *parent = nullptr);

    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void wakeAt(qint64 deadlineMs) override;
    void cancel() override { m_timer.stop(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};
