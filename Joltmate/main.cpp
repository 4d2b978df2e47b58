#include "AppViewModel.h"
#include "Platform/DisplaySession.h"
#include "Platform/SystemLog.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJoltmateApp, "com.joltmate.JoltmateApp")

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    SystemLog::install();
    const QString displayNote = DisplaySession::chooseBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Joltmate"));
    QApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("joltmate"));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    AppViewModel viewModel;
    const QString status =
        viewModel.sourcesStatus().replace(QLatin1Char('\n'), QStringLiteral("; "));
    // Standard output carries only the action engine's failure lines.
    qCInfo(lcJoltmateApp, "Joltmate %s: %s%s", JOLTMATE_VERSION, qUtf8Printable(status),
           qUtf8Printable(displayNote.isEmpty() ? QString() : "; " + displayNote));
    DisplaySession::restartHeadlessWhenLost(argv);
    return QApplication::exec();
}
