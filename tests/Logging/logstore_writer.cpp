// A small program around LogStore for the tests that kill or stop a real process.
//   logstore-writer FOLDER burst N  appends N entries with large outputs, prints "ready",
//                                   then runs until SIGTERM, which quits as Joltmate does.
//   logstore-writer FOLDER count [DELAY_MS [PAD]]
//                                   appends numbered entries, continuing from the newest
//                                   number in the file, until killed; prints "started". The
//                                   file is written DELAY_MS after each burst's first change
//                                   (Joltmate's delay when not given). PAD: characters after
//                                   each number (" xxx..."), so the log grows large.
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSigterm(QCoreApplication &app)
{
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    quitOnSigterm(app);
    const bool counting = args.at(2) == QLatin1String("count");
    const auto delay = counting && args.size() > 3 ? std::chrono::milliseconds(args.at(3).toInt())
                                                   : LogFileWriter::defaultDelay;
    LogStore store(args.at(1), nullptr, delay);

    if (args.at(2) == QLatin1String("burst")) {
        const int count = args.value(3).toInt();
        const QString output(8 * 1024, QLatin1Char('x')); // makes each write take a while
        for (int i = 1; i <= count; ++i)
            store.append(LogEntry::make(QStringLiteral("Burst"), QString(),
                                        QString::number(i) + QLatin1Char(' ') + output, false));
        say("ready");
        return app.exec();
    }

    const int pad = args.value(4).toInt();
    const QString padding = pad > 0 ? QLatin1Char(' ') + QString(pad, QLatin1Char('x')) : QString();
    int next = store.entries().isEmpty()
                   ? 1
                   : store.entries().first().output.section(QLatin1Char(' '), 0, 0).toInt() + 1;
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [&store, &next, &padding] {
        for (int i = 0; i < 5; ++i, ++next)
            store.append(LogEntry::make(QStringLiteral("Count"), QString(),
                                        QString::number(next) + padding, false));
    });
    timer->start(0);
    QTimer::singleShot(0, &app, [] { say("started"); });
    return app.exec();
}
