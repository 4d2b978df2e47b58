#include "App/AppViewModel.h"
#include "App/CommandLine.h"
#include "App/JoltmateApp.h"
#include "Logging/LogStore.h"
#include "Platform/DisplaySession.h"
#include "Platform/InstanceGuard.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"
#include "Platform/QuitSignals.h"
#include "Platform/SystemLog.h"
#include "Translations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(lcApp, "com.joltmate.App")

} // namespace

int main(int argc, char *argv[])
{
    Platform::setOwnVariables();
    QuitSignals::failWritesPastFileSizeLimit();
    SystemLog::install();
    const QString displayNote = DisplaySession::chooseBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Joltmate"));
    QApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.joltmate.Joltmate"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Before any window loads: the session's language.
    Translations::install(&app);

    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    if (commandLine.exitCode) {
        std::fputs(qPrintable(commandLine.output), *commandLine.exitCode == 0 ? stdout : stderr);
        return *commandLine.exitCode;
    }
    // Before anything watches a device: a second instance would answer every slap twice.
    const std::unique_ptr<InstanceGuard> instance = Platform::createInstanceGuard();
    if (const InstanceGuard::Claim claim = instance->claim(); !claim.isFirst) {
        std::fprintf(claim.exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(claim.message));
        return claim.exitCode;
    }
    if (const std::optional<QString> reason = Platform::keepQtOffUnansweredSessionBus())
        qCWarning(lcApp).noquote() << "The session bus does not answer (" + *reason +
                                          "): the tray icon and the accessibility bridge "
                                          "keep off it";
    QuitSignals::install(app);

    // Found from the executable's own place, in the build tree and in an installed tree.
    const QString data = Paths::resourcesDirectory();
    if (QFileInfo(data + QStringLiteral("/Sounds")).isDir())
        qCDebug(lcApp).noquote() << "Data folder:" << QFileInfo(data).canonicalFilePath();
    else
        qCWarning(lcApp).noquote()
            << "Data folder" << data << "is missing: the built-in sounds are unavailable";

    AppViewModel viewModel;
    const bool headless = !displayNote.isEmpty();
    JoltmateApp joltmate(&viewModel, !headless);
    // --settings, a second launch, the tray and the menu entry all end here.
    QObject::connect(instance.get(), &InstanceGuard::openSettingsRequested, &joltmate, [&] {
        qCInfo(lcApp) << "Open the settings window";
        joltmate.openSettings();
    });
    QObject::connect(instance.get(), &InstanceGuard::panelRequested, &joltmate,
                     &JoltmateApp::openPanelAt);
    if (commandLine.openSettings)
        QTimer::singleShot(0, instance.get(), &InstanceGuard::requestOpenSettings);
    const QString status =
        viewModel.sourcesStatus().replace(QLatin1Char('\n'), QStringLiteral("; "));
    // Standard output carries only the action engine's failure lines.
    const QString windows = displayNote.isEmpty()
                                ? QStringLiteral("; ") + Platform::windowControlDescription()
                                : QStringLiteral("; ") + displayNote;
    qCInfo(lcApp, "Joltmate %s: %s%s", JOLTMATE_VERSION, qUtf8Printable(status),
           qUtf8Printable(windows));
    joltmate.start();
    // The activity log holds its last second in memory: the new process must find it written.
    DisplaySession::restartHeadlessWhenLost(argv, [] { LogStore::shared().flush(); });
    return QApplication::exec();
}
