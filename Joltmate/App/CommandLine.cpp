/*
 * Turns the arguments into a CommandLine and leaves printing and exiting to the caller. The checks
 * run in order and the first that applies decides: a bad option, a stray argument, help, version.
 * A launch that gets past them has no exit code and carries only openSettings.
 */
#include "App/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs an action of your choice when the laptop is slapped or a USB device is plugged "
        "in or removed. Joltmate lives in the tray; a second launch opens the settings window "
        "of the one already running."));
    // Our own help option: Qt's adds --help-all, which documents Qt's options, not ours.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Opens the settings window, also of the Joltmate already running."));
    parser.addOption(settings);

    // A full path is cut to its last part: /usr/bin/joltmate gives joltmate. The default serves an
    // empty list.
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("joltmate"))).fileName();
    CommandLine result;
    // parse() only reports a bad option, whereas process() would print and end the program itself.
    if (!parser.parse(arguments)) {
        result.exitCode = 1;
        result.output = parser.errorText() + QStringLiteral("\nTry '%1 --help'.\n").arg(program);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.exitCode = 1;
        result.output = QStringLiteral("Unexpected argument '%1'.\nTry '%2 --help'.\n")
                            .arg(parser.positionalArguments().constFirst(), program);
        return result;
    }
    // Asked before the version, so --help --version prints the help; --settings beside either has
    // no effect.
    if (parser.isSet(help)) {
        result.exitCode = 0;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitCode = 0;
        result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    result.openSettings = parser.isSet(settings);
    return result;
}
