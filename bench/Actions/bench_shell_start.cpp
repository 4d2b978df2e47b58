// Time from ShellScriptAction::execute() to the script's first instruction (the script
// stamps the wall clock first thing), and to the end of the run for a script that only
// exits. Then, with this process grown to the tray program's size, the ways of starting
// the same script side by side: a bare posix_spawn, the platform's launcher and QProcess
// (which forks the whole process).
#include "Actions/ShellScriptAction.h"
#include "Percentiles.h"
#include "Platform/Platform.h"
#include "Platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 20;
    QTemporaryDir dir;
    const QString stamp = dir.filePath(QStringLiteral("started"));
    const QString script = dir.filePath(QStringLiteral("stamp.sh"));
    write(script, "zmodload zsh/datetime\nprint -r -- $EPOCHREALTIME > started\n");

    ShellScriptAction action(Platform::createProcessLauncher());
    action.setScriptPath(script);
    std::vector<double> toFirst;
    std::vector<double> toDone;
    for (int i = 0; i < runs + 1; ++i) {
        QFile::remove(stamp);
        const double start = nowSeconds();
        const ActionResult result = QCoro::waitFor(action.execute({}));
        const double done = nowSeconds();
        QFile file(stamp);
        if (!result.succeeded() || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "run %d: the script did not run\n", i);
            return 1;
        }
        const double first = file.readAll().trimmed().toDouble();
        if (i == 0)
            continue; // warms the page cache for zsh
        toFirst.push_back((first - start) * 1000.0);
        toDone.push_back((done - start) * 1000.0);
    }
    printPercentiles("shell execute -> first instruction", toFirst);
    printPercentiles("shell execute -> run completed", toDone);

    // The tray program's resident size (about 55 MiB), touched so fork has pages to copy.
    constexpr size_t traySize = 55u << 20;
    std::vector<char> ballast(traySize);
    std::memset(ballast.data(), 1, ballast.size());
    const QByteArray path = QFile::encodeName(script);
    QDir::setCurrent(dir.path()); // the bare spawn's working directory: the script's folder
    const auto launcher = Platform::createProcessLauncher();
    const QStringList arguments{QStringLiteral("--"), script};
    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"55 MiB process: posix_spawn zsh -> first instruction",
         [&] {
             char *argv[] = {const_cast<char *>("/bin/zsh"), const_cast<char *>("--"),
                             const_cast<char *>(path.constData()), nullptr};
             pid_t pid;
             if (posix_spawn(&pid, "/bin/zsh", nullptr, nullptr, argv, environ) == 0)
                 waitpid(pid, nullptr, 0);
         }},
        {"55 MiB process: ProcessLauncher zsh -> first instruction",
         [&] {
             QString error;
             const auto child = launcher->start(
                 {QStringLiteral("/bin/zsh"), arguments, dir.path(), std::nullopt}, &error);
             // Sleeps in the event loop as the program does (processEvents with a time spins).
             QEventLoop loop;
             if (child && child->isRunning()) {
                 QObject::connect(child.get(), &ChildProcess::finished, &loop, &QEventLoop::quit);
                 loop.exec();
             }
         }},
        {"55 MiB process: QProcess zsh -> first instruction", [&] {
             QProcess process;
             process.setWorkingDirectory(dir.path());
             process.start(QStringLiteral("/bin/zsh"), arguments);
             process.waitForFinished(3000);
         }}};
    std::vector<std::vector<double>> ms(ways.size());
    for (int i = 0; i < 5 * runs; ++i) {
        for (size_t k = 0; k < ways.size(); ++k) {
            const size_t w = (k + size_t(i)) % ways.size(); // take turns
            QFile::remove(stamp);
            const double start = nowSeconds();
            ways[w].second();
            QFile file(stamp);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: the script did not run\n", ways[w].first);
                return 1;
            }
            ms[w].push_back((file.readAll().trimmed().toDouble() - start) * 1000.0);
        }
    }
    for (size_t w = 0; w < ways.size(); ++w)
        printPercentiles(ways[w].first, ms[w]);
    return 0;
}
