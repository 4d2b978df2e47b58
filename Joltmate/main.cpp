#include "AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/SystemLog.h"
#include "Views/SettingsWindow.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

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
    // Without the pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        // Takes the byte out of the socket; otherwise it would stay readable and the notifier
        // would fire again.
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the kernel allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    // The handlers go in last, when the socket they write to is open and the notifier listens.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    SystemLog::install();
    const bool display = hasDisplay();
    // Without a display the triggers and most actions still work; the desktop ones say why
    // they cannot.
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Joltmate"));
    QApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("joltmate"));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    AppViewModel viewModel;
    const QString status =
        viewModel.sourcesStatus().replace(QLatin1Char('\n'), QStringLiteral("; "));
    std::printf("Joltmate %s: %s%s\n", JOLTMATE_VERSION, qPrintable(status),
                display ? "" : "; no display: desktop actions are unavailable");
    std::fflush(stdout);
    // Until the tray opens it: --settings shows the settings window at start.
    SettingsWindow settings(&viewModel, &LogStore::shared());
    if (display && QApplication::arguments().contains(QStringLiteral("--settings")))
        settings.open();
    return QApplication::exec();
}
