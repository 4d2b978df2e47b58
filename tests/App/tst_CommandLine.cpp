/*
 * Feeds CommandLine::parse one argument list per table row and compares what it returns: whether
 * to open the settings, the exit code if the program should stop, and the text to print.
 */
#include "App/CommandLine.h"

#include <QCoreApplication>
#include <QTest>

class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The version rows expect this name and version in the output, so both are set once before
        // the first row runs.
        QCoreApplication::setApplicationName(QStringLiteral("Joltmate"));
        QCoreApplication::setApplicationVersion(QStringLiteral(JOLTMATE_VERSION));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("openSettings");
        QTest::addColumn<int>("exitCode"); // -1: the launch goes on
        QTest::addColumn<QString>("output");

        const QString version = QStringLiteral("Joltmate " JOLTMATE_VERSION "\n");
        QTest::newRow("nothing") << QStringList{} << false << -1 << QString();
        QTest::newRow("settings") << QStringList{"--settings"} << true << -1 << QString();
        QTest::newRow("version") << QStringList{"--version"} << false << 0 << version;
        QTest::newRow("version, short") << QStringList{"-v"} << false << 0 << version;
        // Help wins over the rest and names the one option of ours.
        QTest::newRow("help") << QStringList{"--settings", "--help"} << false << 0
                              << QStringLiteral("--settings");
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << false << 1 << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("stray argument") << QStringList{"settings"} << false << 1
                                        << QStringLiteral("Unexpected argument 'settings'.");
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, openSettings);
        QFETCH(int, exitCode);
        QFETCH(QString, output);

        // The rows hold only what a user types; the program path goes first, as in argv.
        arguments.prepend(QStringLiteral("/usr/bin/joltmate"));
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(line.openSettings, openSettings);
        // No exit code is read as -1, so a row with -1 demands that parse left it unset.
        QCOMPARE(line.exitCode.value_or(-1), exitCode);
        // A fragment is enough: the help row looks only for "--settings" within the whole help
        // text.
        QVERIFY2(line.output.contains(output), qPrintable(line.output));
        if (exitCode == 1)
            QVERIFY(line.output.endsWith(QStringLiteral("Try 'joltmate --help'.\n")));
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
