/*
 * Checks EnvironmentFile in three stages: parse() turns text into a map of keys and values, read()
 * does so for a path, and contactURL() picks one usable address out of such a map. Trouble at each
 * stage shows as a missing entry, an empty map or no URL, not as an error. The parse() and
 * contactURL() tests get their rows from the _data function of the same name and run once per row.
 */
#include "Config/EnvironmentFile.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Values = EnvironmentFile::Values;

class EnvironmentFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("expected");
        QTest::newRow("comment, spaced equals, no equals")
            << "# contact page\nCONTACT_URL = x\nno equals here\n"
            << Values{{"CONTACT_URL", "x"}};
        QTest::newRow("tabs trimmed, other keys kept")
            << "\tA\t=\t1 2\t\nB=2" << Values{{"A", "1 2"}, {"B", "2"}};
        QTest::newRow("later line replaces earlier") << "K=1\nK=2\n" << Values{{"K", "2"}};
        // The key ends at the first equals sign after it, so "?q=1" stays in the value. Quotes are
        // ordinary characters and are not stripped.
        QTest::newRow("value keeps later equals and quotes")
            << "U=\"https://a/?q=1\"" << Values{{"U", "\"https://a/?q=1\""}};
        QTest::newRow("leading equals skipped") << "==K=v" << Values{{"K", "v"}};
        // A key without a value gets no entry at all, so a lookup cannot find it with an empty
        // string.
        QTest::newRow("empty rest or key ignored") << "K=\n=\n= \nL=" << Values{};
        QTest::newRow("blank rest ignored") << "K= \t" << Values{};
        QTest::newRow("indented comment") << "  # K=v" << Values{};
        // The carriage return must go too, or the first value would be "v\r".
        QTest::newRow("CRLF endings") << "K=v\r\nL=w\r\n" << Values{{"K", "v"}, {"L", "w"}};
        QTest::newRow("empty file") << "" << Values{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Values, expected);
        // The whole map is compared, so an unexpected extra key fails as well as a missing one.
        QCOMPARE(EnvironmentFile::parse(text), expected);
    }

    void unreadableFileIsEmpty()
    {
        QVERIFY(EnvironmentFile::read(QDir::temp().filePath("no-such.env")).isEmpty());
        // A folder in its place cannot be read either.
        QVERIFY(EnvironmentFile::read(QDir::tempPath()).isEmpty());
    }

    void readsTheShippedFile()
    {
        const QString path = QDir(Paths::resourcesDirectory()).filePath(".env");
        // Needed before the comparison: a missing file reads as empty, and two empty maps would be
        // equal.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The shipped file only documents its keys; a deployment fills them in.
        QCOMPARE(EnvironmentFile::environmentValues(), EnvironmentFile::read(path));
    }

    void contactURL_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https page") << Values{{"CONTACT_URL", "https://joltmate.example/contact"}}
                                    << "https://joltmate.example/contact";
        QTest::newRow("mail address") << Values{{"CONTACT_URL", "mailto:hi@joltmate.example"}}
                                      << "mailto:hi@joltmate.example";
        QTest::newRow("absent") << Values{{"UPDATE_FEED_URL", "https://a/"}} << "";
        QTest::newRow("no scheme") << Values{{"CONTACT_URL", "joltmate.example"}} << "";
        // parse() keeps quotes, so a quoted address arrives like this and gives no URL.
        QTest::newRow("quoted") << Values{{"CONTACT_URL", "\"https://a/\""}} << "";
        QTest::newRow("space inside") << Values{{"CONTACT_URL", "https://a b/"}} << "";
    }

    void contactURL()
    {
        QFETCH(Values, values);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = EnvironmentFile::contactURL(values);
        // No URL is mapped to an empty string, which lets one text column describe both outcomes.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(EnvironmentFileTest)
#include "tst_EnvironmentFile.moc"
