#include "Config/AppConfig.h"
#include "Config/ConfigStore.h"
#include "Core/ActionEngine.h"
#include "Core/TriggerEngine.h"
#include "Logging/LogStore.h"
#include "Platform/SystemLog.h"

#include <QApplication>

#include <csignal>

// Interim entry: builds the settings, the engines and the log store and runs the loop.
// The coordinator replaces the wiring here.
int main(int argc, char *argv[])
{
    SystemLog::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Joltmate"));
    QApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    for (const int sig : {SIGINT, SIGTERM})
        std::signal(sig, [](int) { QCoreApplication::quit(); });

    AppConfig config;
    TriggerEngine triggerEngine(&config);
    ActionEngine actionEngine;
    ConfigStore configStore;
    const TriggerSettings settings = configStore.load();
    LogStore::shared();
    actionEngine.subscribe(triggerEngine.allEventsStream(), [settings](const TriggerEvent &event) {
        QList<ActionType> types;
        if (const auto type = settings.resolve(event))
            types.append(*type);
        return types;
    });
    std::printf("Joltmate %s running; no trigger sources yet\n", JOLTMATE_VERSION);
    std::fflush(stdout);
    return QApplication::exec();
}
