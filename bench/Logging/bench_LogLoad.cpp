// Loading a hand-made logs.json far larger than the 200 entries kept: 200,000 entries
// (about 30 MB, under the 32 MiB cap). Prints the load's wall time and how much the
// process's peak memory grew, p50/p99 over a few loads.
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts the peak over from the current size (Linux: 5 to clear_refs resets VmHWM).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace

// In a fresh process, so the peak is the load's own: VmHWM over VmRSS before it.
int load(const QString &folder)
{
    const long before = statusKiB("VmRSS");
    resetPeak();
    std::vector<double> ms;
    qsizetype loaded = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        LogStore store(folder);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        loaded = store.entries().size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("load of a hand-made logs.json of 200000 entries (%lld bytes): %lld entries "
                "kept, wall p50 %.1f ms p99 %.1f ms, peak memory +%ld KiB\n",
                static_cast<long long>(QFileInfo(QDir(folder).filePath("logs.json")).size()),
                static_cast<long long>(loaded), ms[ms.size() / 2], ms.back(),
                statusKiB("VmHWM") - before);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0)
        return load(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    {
        QJsonArray array;
        for (int i = 0; i < 200'000; ++i)
            array.append(LogEntry::make(QStringLiteral("Panic Mode"), QString(),
                                        QStringLiteral("Triggered by Slap"), false)
                             .toJson());
        const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
        QFile file(QDir(dir.path()).filePath(QStringLiteral("logs.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), dir.path()});
    return child.waitForFinished(120000) ? child.exitCode() : 1;
}
