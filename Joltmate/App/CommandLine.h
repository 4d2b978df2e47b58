#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of this launch. Daily use needs no options; these serve the
// desktop entry and whoever starts Joltmate from a terminal.
struct CommandLine {
    // Open the settings window, in this instance or in the one already running.
    bool openSettings = false;
    // Set when the launch ends here (--help, --version, a bad option): print `output`, to
    // standard output for 0 and to standard error otherwise, and exit with this code.
    std::optional<int> exitCode;
    QString output;

    // The arguments as QCoreApplication::arguments() gives them, program name first.
    static CommandLine parse(const QStringList &arguments);
};
