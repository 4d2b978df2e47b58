#pragma once

#include "Platform/AccelerometerDevice.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

// An accelerometer whose access answer and open result the test sets; read() parks until
// interrupt() and exposes the sink so the test can post samples like a reader would.
class FakeAccelerometer : public AccelerometerDevice {
public:
    Access access = Access::granted;
    bool requestResult = false;
    OpenResult result = opened(1);

    static OpenResult opened(long devices)
    {
        OpenResult r;
        r.status = OpenResult::Status::opened;
        r.deviceCount = devices;
        r.backend = QStringLiteral("fake");
        r.description = QStringLiteral("fake (/dev/fake0)");
        return r;
    }
    static OpenResult failed(int code)
    {
        OpenResult r;
        r.status = OpenResult::Status::openFailed;
        r.errorCode = code;
        r.description = QStringLiteral("fake cannot be opened");
        return r;
    }
    static OpenResult none()
    {
        OpenResult r;
        r.description = QStringLiteral("no fake device");
        return r;
    }

    Access checkAccess() override
    {
        ++checks;
        return access;
    }
    bool requestAccess() override
    {
        ++requests;
        return requestResult;
    }
    OpenResult open() override
    {
        ++opens;
        QMutexLocker lock(&mutex);
        interrupted = false;
        return result;
    }
    void read(AccelerometerSink &s) override
    {
        QMutexLocker lock(&mutex);
        ++reads;
        sink = &s;
        readerStarted.wakeAll();
        while (!interrupted)
            wake.wait(&mutex);
        sink = nullptr;
    }
    void interrupt() override
    {
        QMutexLocker lock(&mutex);
        interrupted = true;
        wake.wakeAll();
    }
    void close() override { ++closes; }

    // Waits until a reader is parked in read(), then calls f with its sink under the lock.
    template <typename F> bool withSink(F f)
    {
        QMutexLocker lock(&mutex);
        if (!sink && !readerStarted.wait(&mutex, 5000))
            return false;
        f(*sink);
        return true;
    }

    std::atomic<int> checks = 0, requests = 0, opens = 0, reads = 0, closes = 0;

private:
    QMutex mutex;
    QWaitCondition wake, readerStarted;
    AccelerometerSink *sink = nullptr;
    bool interrupted = false;
};
