/*
 * Runs parec as a child process and turns its raw output into samples, a peak and the times of
 * loud windows. start() comes first and empties the buffer before it returns, so positions count
 * from that moment. The reading methods call drain() first and work on everything collected since
 * then, which stop() keeps.
 */
#include "SinkRecorder.h"

#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty()) {
        m_error = QStringLiteral("parec is missing: install pulseaudio-utils");
        return false;
    }
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        m_error = QStringLiteral("no sound server: run the test under the rig with NEEDS pulse");
        return false;
    }
    const QStringList args{QStringLiteral("-d"),
                           m_sink + QStringLiteral(".monitor"),
                           QStringLiteral("--raw"),
                           QStringLiteral("--format=s16le"),
                           QStringLiteral("--channels=1"),
                           QStringLiteral("--rate=%1").arg(rate),
                           QStringLiteral("--latency-msec=10")};
    m_process.start(parec, args, QIODevice::ReadOnly);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("parec did not start: ") + m_process.errorString();
        return false;
    }
    // The monitor streams silence continuously once the stream runs.
    if (!QTest::qWaitFor(
            [this] {
                drain();
                // 8000 / 50 * 2 is 320 bytes, or 20 ms of sound at two bytes a sample.
                return m_bytes.size() >= rate / 50 * 2;
            },
            5000)) {
        m_error = QStringLiteral("parec delivered nothing from %1.monitor").arg(m_sink);
        return false;
    }
    m_bytes.clear();
    return true;
}

void SinkRecorder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    drain();
    m_process.terminate();
    m_process.waitForFinished(3000);
}

void SinkRecorder::drain()
{
    // A zero timeout takes in what the pipe already holds without blocking, even when no event
    // loop has run since the last call.
    m_process.waitForReadyRead(0);
    m_bytes += m_process.readAllStandardOutput();
}

QList<int16_t> SinkRecorder::samples()
{
    drain();
    // An odd last byte is half a sample: 321 bytes give 160 samples, and the byte stays in the
    // buffer until its other half arrives.
    QList<int16_t> result(m_bytes.size() / 2);
    if (!result.isEmpty())
        std::memcpy(result.data(), m_bytes.constData(), size_t(result.size()) * 2);
    return result;
}

double SinkRecorder::peak()
{
    int maximum = 0;
    for (const int16_t s : samples())
        maximum = std::max(maximum, std::abs(int(s)));
    // The most negative sample, -32768, gives exactly 1.0; widening to int beforehand keeps its
    // absolute value in range.
    return maximum / 32768.0;
}

QList<int> SinkRecorder::loudWindowsMs(double threshold)
{
    const QList<int16_t> all = samples();
    constexpr int window = rate / 100;
    QList<int> loud;
    // Steps through whole windows of 80 samples and leaves out a shorter rest. A window that
    // begins at sample 160 is reported as 160 * 1000 / 8000 = 20 ms.
    for (qsizetype begin = 0; begin + window <= all.size(); begin += window) {
        double sum = 0;
        for (qsizetype i = begin; i < begin + window; ++i)
            sum += double(all[i]) * all[i];
        if (std::sqrt(sum / window) / 32768.0 > threshold)
            loud.append(int(begin * 1000 / rate));
    }
    return loud;
}
