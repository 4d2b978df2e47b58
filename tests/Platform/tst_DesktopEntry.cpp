/*
 * Checks how a desktop entry file turns into something that can be shown and launched: the keys
 * taken from its main group, the desktops it appears on, the split of its Exec line into
 * arguments, and the text of the X11 launch announcement. Entries are written to a temporary
 * folder and read back through DesktopEntry::load, while commandLine and newMessage get their
 * input directly. A function ending in _data fills a table, and Qt Test runs the function of the
 * same name once per row. The test functions share no state, so each can run alone.
 */
#include "Platform/Linux/Desktop/DesktopEntry.h"
#include "Platform/Linux/Windows/X11/X11StartupNotification.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class DesktopEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // OnlyShowIn / NotShowIn as lists: ';' ends a name unless escaped, the last ';' may be
    // missing; the session's first listed name decides.
    void showIn_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QStringList>("desktops");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no keys") << QByteArray() << QStringList{} << true;
        QTest::newRow("only, named second")
            << QByteArray("OnlyShowIn=GNOME;Unity;") << QStringList{"Unity"} << true;
        QTest::newRow("only, no final ;")
            << QByteArray("OnlyShowIn=GNOME;Unity") << QStringList{"Unity"} << true;
        QTest::newRow("only, not named")
            << QByteArray("OnlyShowIn=GNOME;") << QStringList{"KDE"} << false;
        // A key that is present but lists nothing differs from a missing key: the first row is
        // shown, this one is not.
        QTest::newRow("only, empty: nowhere")
            << QByteArray("OnlyShowIn=") << QStringList{"GNOME"} << false;
        QTest::newRow("not, named")
            << QByteArray("NotShowIn=KDE;GNOME;") << QStringList{"GNOME"} << false;
        QTest::newRow("not, other desktop")
            << QByteArray("NotShowIn=KDE;") << QStringList{"XFCE"} << true;
        // This row and the next have the same keys and swap only the session's names. Unity first
        // meets NotShowIn and hides the entry; GNOME first meets OnlyShowIn and shows it. The
        // order of the keys in the file does not matter.
        QTest::newRow("first name decides: not")
            << QByteArray("OnlyShowIn=GNOME;\nNotShowIn=Unity;") << QStringList{"Unity", "GNOME"}
            << false;
        QTest::newRow("first name decides: only")
            << QByteArray("OnlyShowIn=GNOME;\nNotShowIn=Unity;") << QStringList{"GNOME", "Unity"}
            << true;
        // The file holds X-A\;B; here, which is the single name X-A;B.
        QTest::newRow("escaped ; is part of a name")
            << QByteArray("OnlyShowIn=X-A\\;B;") << QStringList{"X-A;B"} << true;
        QTest::newRow("escaped ; does not split")
            << QByteArray("OnlyShowIn=X-A\\;B;") << QStringList{"B"} << false;
        QTest::newRow("spaces around = ignored")
            << QByteArray("OnlyShowIn = GNOME;") << QStringList{"GNOME"} << true;
    }
    void showIn()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, desktops);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("probe.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Probe\nExec=true\n" + keys + "\n");
        // QFile buffers its writes, so the file must be closed before load opens it by name.
        file.close();
        QString error;
        const auto entry = DesktopEntry::load(file.fileName(), &error);
        QVERIFY2(entry, qPrintable(error));
        QCOMPARE(entry->shownIn(desktops), shown);
    }

    // The launch announcement quotes each value, so a name cannot add keys of its own.
    void startupMessageQuotesItsValues()
    {
        // Quotes and backslashes in the name each get a backslash, which keeps BIN=evil inside
        // NAME. BIN is the last part of the program's path, so /usr/bin/my app gives "my app".
        QCOMPARE(X11StartupNotification::newMessage("joltmate-1-h-app-0_TIME5",
                                                    "My \"App\" \\ BIN=evil", "/usr/bin/my app", 1),
                 QByteArray("new: ID=\"joltmate-1-h-app-0_TIME5\" NAME=\"My \\\"App\\\" \\\\ "
                            "BIN=evil\" BIN=\"my app\" SCREEN=1"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "xterm -e sleep 1" << QStringList{"xterm", "-e", "sleep", "1"};
        // A file code standing alone takes its whole argument with it and leaves no empty one
        // behind.
        QTest::newRow("file codes removed") << "app %U --x %f" << QStringList{"app", "--x"};
        QTest::newRow("name and location")
            << "app --name=%c %k" << QStringList{"app", "--name=Probe", "/apps/probe.desktop"};
        // %i is the one code here that grows into two arguments.
        QTest::newRow("icon") << "app %i" << QStringList{"app", "--icon", "probe-icon"};
        QTest::newRow("percent") << "app 100%%" << QStringList{"app", "100%"};
        QTest::newRow("quoted program")
            << "\"/opt/My App/app\" --flag" << QStringList{"/opt/My App/app", "--flag"};
        QTest::newRow("escapes in quotes") << "sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \\`x\\`\""
                                           << QStringList{"sh", "-c", "echo \"hi\" $HOME \\ `x`"};
        QTest::newRow("no shell expansion")
            << "app $HOME ; rm" << QStringList{"app", "$HOME", ";", "rm"};
        QTest::newRow("empty quoted kept") << "app \"\"" << QStringList{"app", ""};
        QTest::newRow("extra spaces") << "  app   a  " << QStringList{"app", "a"};
    }
    void commandLine()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        QString error;
        const auto args =
            DesktopEntry::commandLine(exec, "probe-icon", "Probe", "/apps/probe.desktop", &error);
        QVERIFY2(args, qPrintable(error));
        QCOMPARE(*args, expected);
    }

    void malformedLines_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::newRow("unclosed quote") << "app \"arg";
        // With %U removed no program is left to run, which is an error and not an empty list.
        QTest::newRow("only codes") << "%U";
    }
    void malformedLines()
    {
        QFETCH(QString, exec);
        QString error;
        QVERIFY(!DesktopEntry::commandLine(exec, {}, {}, {}, &error));
        QVERIFY(!error.isEmpty());
    }

    void loadsTheMainGroupOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("org.example.Probe.desktop");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds \s, which load turns into a space before commandLine would see the value.
        // The second group has an Exec of its own, which must not replace the first.
        file.write("# comment\n[Desktop Entry]\nType=Application\nName=Probe\n"
                   "Exec=probe\\s--flag\nPath=/tmp\nStartupWMClass=ProbeWM\nTerminal=true\n"
                   "[Desktop Action other]\nExec=other\n");
        file.close();
        QString error;
        const auto entry = DesktopEntry::load(path, &error);
        QVERIFY2(entry, qPrintable(error));
        // Only the .desktop ending is cut from the file name; the other dots belong to the id.
        QCOMPARE(entry->id, QStringLiteral("org.example.Probe"));
        QCOMPARE(entry->exec, QStringLiteral("probe --flag"));
        QCOMPARE(entry->path, QStringLiteral("/tmp"));
        QCOMPARE(entry->startupWMClass, QStringLiteral("ProbeWM"));
        QVERIFY(entry->terminal);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "tst_DesktopEntry.moc"
