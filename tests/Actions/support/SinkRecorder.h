#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>

#include <cstdint>

// Records the rig's null sink (or another sink) through its monitor (parec, 16-bit mono at 8 kHz),
// so a test can tell when sound reached the sound server and how loud it was.
class SinkRecorder {
public:
    static constexpr int rate = 8000;

    // Records the monitor of the named sink.
    explicit SinkRecorder(QString sink = QStringLiteral("nullsink")) : m_sink(std::move(sink)) {}
    ~SinkRecorder();
    // Starts recording; false (with the reason in error()) when parec is missing or silent.
    bool start();
    void stop();
    QString error() const { return m_error; }

    // Collected so far.
    QList<int16_t> samples();
    double peak(); // 0..1
    // Milliseconds of the recording, since start(), in which 10 ms windows are louder than
    // the threshold (0..1 of full scale).
    QList<int> loudWindowsMs(double threshold = 0.05);

private:
    void drain();

    QString m_sink;
    QProcess m_process;
    QByteArray m_bytes;
    QString m_error;
};
