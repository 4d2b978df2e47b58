// The udev rule and the hidraw backend decide alike: the rule's own hidraw match (its
// PROGRAM run for real over a report_descriptor file, its RESULT matched as udev matches it,
// fnmatch per '|' alternative) and the backend's test, over one table of report descriptors.
// uaccess gives the seat's user read and write on every node the rule tags, so the rule
// must tag nothing the backend would not read.
#include "Platform/Linux/Accelerometer/HidReportDescriptor.h"
#include "support/Files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fnmatch.h>

namespace {

// The rule's hidraw line: what it runs and what the output must match.
struct HidrawMatch {
    QStringList program;
    QStringList results;
};

HidrawMatch hidrawMatch()
{
    const QString rules = QString::fromUtf8(readFile(QStringLiteral(JOLTMATE_UDEV_RULE)));
    const QRegularExpression line(
        QStringLiteral(R"re(^SUBSYSTEM=="hidraw", PROGRAM="([^"]*)", RESULT=="([^"]*)")re"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(rules);
    if (!found.hasMatch())
        return {};
    return {found.captured(1).split(QLatin1Char(' ')), found.captured(2).split(QLatin1Char('|'))};
}

bool ruleTags(const HidrawMatch &match, const QString &descriptorFile)
{
    QStringList program = match.program;
    for (QString &word : program)
        word.replace(QStringLiteral("/sys%p/../../report_descriptor"), descriptorFile);
    QProcess run;
    run.start(program.takeFirst(), program);
    if (!run.waitForFinished(5000) || run.exitCode() != 0)
        return false;
    // udev drops the trailing newline of a program's output before it matches.
    QByteArray output = run.readAllStandardOutput();
    while (output.endsWith('\n'))
        output.chop(1);
    for (const QString &pattern : match.results)
        if (::fnmatch(pattern.toUtf8().constData(), output.constData(), 0) == 0)
            return true;
    return false;
}

// The boot keyboard report descriptor from the USB HID 1.11 document, which every boot-protocol
// keyboard carries, without its closing End Collection (C0).
const QByteArray bootKeyboard =
    "05010906A101050719E029E715002501750195088102950175088101950575010508190129059102950175"
    "03910195067508150025650507190029658100";
// The built-in sensor as the hidraw backend reads it (the fixture of the backend's tests).
const QByteArray sensor = "0600FF0903A101150026FF00750895168102C0";

} // namespace

class AccelerometerRuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ruleAndBackendAgree_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<bool>("accelerometer");
        QTest::newRow("the sensor") << sensor << true;
        // The break-in's keyboard: the sensor's collection nested inside the keyboard's.
        QTest::newRow("keyboard with a vendor collection inside")
            << bootKeyboard + sensor + "C0" << false;
        // A keyboard node carries a top-level vendor collection as well: the node would
        // still give out every key press.
        QTest::newRow("keyboard, then the vendor collection")
            << bootKeyboard + "C0" + sensor << false;
        // CTAPHID as FIDO's CTAP 2.1 defines it: usage page 0xF1D0.
        QTest::newRow("FIDO2 security key")
            << QByteArray("06D0F10901A1010920150026FF007508954081020921150026FF00750895409102C0")
            << false;
        // The opening of a DualSense's descriptor (054c:0ce6, hid-playstation), with its
        // vendor-page inputs, closed after them.
        QTest::newRow("gamepad with vendor-page inputs")
            << QByteArray("05010905A101850109300931093209350933093415002"
                          "6FF007508950681020600FF0920950181020600FF0921950D8102C0")
            << false;
        QTest::newRow("vendor page, other usage first")
            << QByteArray("0600FF0901A1010903A101C0C0") << false;
        QTest::newRow("truncated") << QByteArray("0600FF0903A1") << false;
    }

    void ruleAndBackendAgree()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(bool, accelerometer);
        const HidrawMatch match = hidrawMatch();
        QVERIFY2(!match.program.isEmpty(), "no hidraw line in " JOLTMATE_UDEV_RULE);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report_descriptor"));
        const QByteArray bytes = QByteArray::fromHex(descriptor);
        writeFile(file, bytes);

        const bool backendReads = HidReportDescriptor::isVendorAccelerometer(
            reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
        QCOMPARE(backendReads, accelerometer);
        QCOMPARE(ruleTags(match, file), accelerometer);
    }
};

QTEST_GUILESS_MAIN(AccelerometerRuleTest)
#include "tst_AccelerometerRule.moc"
