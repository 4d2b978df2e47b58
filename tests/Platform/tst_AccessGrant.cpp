// Granting access to the accelerometer: the helper that pkexec runs, run for real (as root
// on the rig) against a temporary rules folder and a stand-in udevadm that records its
// calls; then the program's side with a stand-in pkexec first on PATH. The real pkexec
// needs polkitd on the system bus and a setuid binary, which the rig does not run.
#include "Platform/Linux/Accelerometer/PkexecAccessGrant.h"
#include "Platform/Platform.h"
#include "support/Files.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString helper = QStringLiteral(JOLTMATE_GRANT_HELPER);
const QString shippedRule = QStringLiteral(JOLTMATE_UDEV_RULE);
const QString ruleName = QStringLiteral("70-joltmate-accelerometer.rules");
const QString pingCall = QStringLiteral("control --ping");
const QString reloadCall = QStringLiteral("control --reload");
const QString triggerCall = QStringLiteral(
    "trigger --action=change --subsystem-match=input --subsystem-match=hidraw --settle");

// udevadm as the helper calls it: each call's arguments on a line of $UDEVADM_LOG; the
// subcommand named in $UDEVADM_FAIL fails as the real one does without udevd.
constexpr const char *fakeUdevadm = R"(#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
case "$*" in
*"$UDEVADM_FAIL"*) [ -n "$UDEVADM_FAIL" ] && {
    echo "Failed to send a ping message: No such file or directory" >&2; exit 1; } ;;
esac
exit 0
)";

// pkexec as far as its caller sees it: its arguments on a line of $PKEXEC_LOG; 126 when
// the dialog is dismissed, 127 with its own message when refused; otherwise it runs the
// program with a cleared environment, through which only the test's overrides pass.
constexpr const char *fakePkexec = R"(#!/bin/sh
echo "$*" >>"$PKEXEC_LOG"
case "$PKEXEC_MODE" in
dismiss) exit 126 ;;
refuse) printf '%s\n\n%s\n' "Error executing command as another user: Not authorized" \
    "This incident has been reported." >&2; exit 127 ;;
noagent) echo "Error executing command as another user: No authentication agent found." >&2
    exit 127 ;;
esac
[ "$1" = --disable-internal-agent ] && shift
exec env -i PATH=/usr/bin:/bin JOLTMATE_GRANT_RULES_DIR="$JOLTMATE_GRANT_RULES_DIR" \
    JOLTMATE_GRANT_UDEVADM="$JOLTMATE_GRANT_UDEVADM" UDEVADM_LOG="$UDEVADM_LOG" \
    UDEVADM_FAIL="$UDEVADM_FAIL" "$@"
)";

void writeScript(const QString &path, const char *text)
{
    writeFile(path, text);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList lines(const QString &path)
{
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class AccessGrantTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_rules;
    QString m_bin;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString rule() const { return QDir(m_rules).filePath(ruleName); }
    QStringList udevadmCalls() const { return lines(path(QStringLiteral("udevadm.log"))); }
    // Whatever the helper may have left in the rules folder besides the rule.
    QStringList strayFiles() const
    {
        QStringList names = QDir(m_rules).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(ruleName);
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
        QVERIFY(m_dir.isValid());
        m_bin = path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        writeScript(path(QStringLiteral("udevadm")), fakeUdevadm);
        writeScript(QDir(m_bin).filePath(QStringLiteral("pkexec")), fakePkexec);
    }

    void init()
    {
        m_rules = path(QStringLiteral("rules.d"));
        QDir(m_rules).removeRecursively();
        QVERIFY(QDir().mkpath(m_rules));
        QFile::remove(path(QStringLiteral("udevadm.log")));
        QFile::remove(path(QStringLiteral("pkexec.log")));
        qputenv("JOLTMATE_GRANT_RULES_DIR", m_rules.toLocal8Bit());
        qputenv("JOLTMATE_GRANT_UDEVADM", path(QStringLiteral("udevadm")).toLocal8Bit());
        qputenv("UDEVADM_LOG", path(QStringLiteral("udevadm.log")).toLocal8Bit());
        qputenv("UDEVADM_FAIL", "");
        qputenv("PKEXEC_LOG", path(QStringLiteral("pkexec.log")).toLocal8Bit());
        qputenv("PKEXEC_MODE", "");
    }

    // The helper on its own. setup: "" as found; "old" an earlier rule of mode 0600 there;
    // "full" that earlier rule and room for 1 KiB per file at most (RLIMIT_FSIZE); "file" the rules
    // folder's parent a regular file; "args" an argument given.
    void helperRun_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("udevadmFails");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("installed");

        const QStringList all{pingCall, reloadCall, triggerCall};
        QTest::newRow("installs and applies") << "" << QByteArray() << 0 << "" << all << true;
        QTest::newRow("replaces an earlier copy")
            << "old" << QByteArray() << 0 << "" << all << true;
        QTest::newRow("no udev running: nothing written")
            << "" << QByteArray("--ping") << 1 << "udev is not running: the rule cannot be applied"
            << QStringList{pingCall} << false;
        QTest::newRow("reload fails")
            << "" << QByteArray("--reload") << 1 << "udev did not reload its rules"
            << QStringList{pingCall, reloadCall} << true;
        QTest::newRow("trigger fails")
            << "" << QByteArray("trigger") << 1 << "udev did not apply the rule to the devices"
            << all << true;
        QTest::newRow("write fails: earlier copy kept")
            << "full" << QByteArray() << 2 << "Cannot write " << QStringList{pingCall} << false;
        QTest::newRow("folder cannot be made")
            << "file" << QByteArray() << 2 << "Cannot create " << QStringList{pingCall} << false;
        QTest::newRow("no arguments taken")
            << "args" << QByteArray() << 3 << "Takes no arguments" << QStringList() << false;
        QTest::newRow("udevadm missing")
            << "noudevadm" << QByteArray() << 1 << "udevadm is missing: install the udev package"
            << QStringList() << false;
    }

    void helperRun()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, udevadmFails);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, calls);
        QFETCH(bool, installed);

        const QByteArray earlier = "# an earlier rule\n";
        if (setup == QLatin1String("old") || setup == QLatin1String("full")) {
            writeFile(rule(), earlier);
            QFile::setPermissions(rule(), QFile::ReadOwner | QFile::WriteOwner);
        }
        if (setup == QLatin1String("file")) {
            writeFile(path(QStringLiteral("plain")), "x");
            m_rules = path(QStringLiteral("plain/rules.d"));
            qputenv("JOLTMATE_GRANT_RULES_DIR", m_rules.toLocal8Bit());
        }
        if (setup == QLatin1String("noudevadm"))
            qputenv("JOLTMATE_GRANT_UDEVADM", path(QStringLiteral("none/udevadm")).toLocal8Bit());
        qputenv("UDEVADM_FAIL", udevadmFails);

        QProcess run;
        if (setup == QLatin1String("full")) {
            run.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("ulimit -f 1; exec \"$0\""), helper});
        } else {
            run.start(helper, setup == QLatin1String("args")
                                  ? QStringList{path(QStringLiteral("elsewhere.rules"))}
                                  : QStringList());
        }
        QVERIFY(run.waitForFinished(10000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == status, qPrintable(err));
        if (status == 0)
            QVERIFY(err.isEmpty());
        else
            QVERIFY2(err.contains(QStringLiteral("joltmate-grant-accelerometer: ") + said),
                     qPrintable(err));
        QCOMPARE(udevadmCalls(), calls);

        if (installed) {
            QCOMPARE(readFile(rule()), readFile(shippedRule));
            QCOMPARE(QFileInfo(rule()).permissions() & 0x7777,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                         QFile::ReadGroup | QFile::ReadOther);
        } else if (setup == QLatin1String("full")) {
            QCOMPARE(readFile(rule()), earlier);
        } else {
            QVERIFY(!QFileInfo::exists(rule()));
        }
        QCOMPARE(strayFiles(), QStringList());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("elsewhere.rules"))));
    }

    // Whatever is at the rule's name: a regular file or nothing is replaced, a link (to a
    // folder too) is replaced itself and never followed, anything else is refused before
    // udev is told.
    void ruleNameTakenByAnotherKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("folder") << "folder" << 2;
        QTest::newRow("link to a folder") << "linkToFolder" << 0;
        QTest::newRow("FIFO") << "fifo" << 2;
        QTest::newRow("link to a file elsewhere") << "linkToFile" << 0;
        QTest::newRow("dangling link") << "dangling" << 0;
    }

    void ruleNameTakenByAnotherKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        const QString elsewhere = path(QStringLiteral("elsewhere"));
        QDir(elsewhere).removeRecursively();
        QFile::remove(elsewhere);
        const QByteArray mine = "# the administrator's own file\n";
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(rule()));
        } else if (kind == QLatin1String("linkToFolder")) {
            QVERIFY(QDir().mkdir(elsewhere));
            QVERIFY(QFile::link(elsewhere, rule()));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(rule()).constData(), 0600), 0);
        } else if (kind == QLatin1String("linkToFile")) {
            writeFile(elsewhere, mine);
            QVERIFY(QFile::link(elsewhere, rule()));
        } else {
            QVERIFY(QFile::link(elsewhere, rule()));
        }
        const QFileInfo before(rule());

        QProcess run;
        run.start(helper, QStringList());
        QVERIFY(run.waitForFinished(10000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == status,
                 qPrintable(err));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        if (status == 0) {
            // The link is gone, replaced by the rule itself; its target is untouched.
            QVERIFY(!QFileInfo(rule()).isSymLink());
            QCOMPARE(readFile(rule()), readFile(shippedRule));
            QVERIFY2(out.contains(QStringLiteral("installed")), qPrintable(out));
            QCOMPARE(udevadmCalls(), (QStringList{pingCall, reloadCall, triggerCall}));
        } else {
            QVERIFY2(err.contains(QStringLiteral("is not a regular file: nothing was changed")),
                     qPrintable(err));
            QVERIFY(!out.contains(QStringLiteral("installed")));
            QCOMPARE(udevadmCalls(), QStringList{pingCall});
            const QFileInfo after(rule());
            QCOMPARE(after.isSymLink(), before.isSymLink());
            QCOMPARE(after.isDir(), before.isDir());
            // Nothing landed inside the folder, here or where the link points.
            QCOMPARE(QDir(rule()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot),
                     QStringList());
        }
        if (kind == QLatin1String("linkToFile"))
            QCOMPARE(readFile(elsewhere), mine);
        if (kind == QLatin1String("linkToFolder"))
            QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot),
                     QStringList());
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(elsewhere));
        QCOMPARE(strayFiles(), QStringList());
    }

    // The program's side: pkexec's answers and the helper's, as error values.
    void grant_data()
    {
        QTest::addColumn<QByteArray>("pkexecMode");
        QTest::addColumn<QByteArray>("udevadmFails");
        QTest::addColumn<bool>("pkexecOnPath");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        using O = AccessGrantResult::Outcome;
        QTest::newRow("granted") << QByteArray() << QByteArray() << true << int(O::granted) << "";
        QTest::newRow("dialog dismissed") << QByteArray("dismiss") << QByteArray() << true
                                          << int(O::cancelled) << "Cancelled: nothing was changed";
        QTest::newRow("not authorised") << QByteArray("refuse") << QByteArray() << true
                                        << int(O::notAuthorized) << "Not authorised";
        QTest::newRow("no polkit agent")
            << QByteArray("noagent") << QByteArray() << true << int(O::notAuthorized)
            << "Not authorised: no polkit agent runs to ask for the password";
        QTest::newRow("helper failed")
            << QByteArray() << QByteArray("--ping") << true << int(O::helperFailed)
            << "udev is not running: the rule cannot be applied";
        QTest::newRow("pkexec missing")
            << QByteArray() << QByteArray() << false << int(O::toolMissing)
            << "pkexec is missing: install the pkexec package";
    }

    void grant()
    {
        QFETCH(QByteArray, pkexecMode);
        QFETCH(QByteArray, udevadmFails);
        QFETCH(bool, pkexecOnPath);
        QFETCH(int, outcome);
        QFETCH(QString, message);

        qputenv("PKEXEC_MODE", pkexecMode);
        qputenv("UDEVADM_FAIL", udevadmFails);
        const QByteArray savedPath = qgetenv("PATH");
        // Without the stand-in, PATH holds only a folder with no pkexec in it.
        qputenv("PATH", (pkexecOnPath ? m_bin + QLatin1Char(':') + QString::fromLocal8Bit(savedPath)
                                      : m_dir.path())
                            .toLocal8Bit());
        PkexecAccessGrant grant(Platform::createProcessLauncher(), helper);
        const AccessGrantResult result = QCoro::waitFor(grant.grantAccelerometerAccess());
        qputenv("PATH", savedPath);

        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        // pkexec is asked for the absolute helper, never through its own password prompt.
        QCOMPARE(lines(path(QStringLiteral("pkexec.log"))),
                 pkexecOnPath ? QStringList{QStringLiteral("--disable-internal-agent ") + helper}
                              : QStringList());
        QCOMPARE(QFileInfo::exists(rule()), outcome == int(AccessGrantResult::Outcome::granted));
    }

    void helperNotInstalled()
    {
        qputenv("PATH", (m_bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        PkexecAccessGrant grant(Platform::createProcessLauncher(), path(QStringLiteral("none")));
        const AccessGrantResult result = QCoro::waitFor(grant.grantAccelerometerAccess());
        QCOMPARE(result.outcome, AccessGrantResult::Outcome::helperFailed);
        QCOMPARE(result.message, QStringLiteral("Joltmate's helper is not installed"));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("pkexec.log"))));
    }

    // The path the program asks pkexec for is the helper the build puts beside its bin/, as an
    // install does; installed under /usr, it is the path the Package tests find polkit's
    // action naming.
    void installedHelperPath()
    {
        const QString built = PkexecAccessGrant::installedHelperPath(JOLTMATE_BUILD_BIN_DIR);
        QCOMPARE(built, helper);
        QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built));
        QCOMPARE(PkexecAccessGrant::installedHelperPath(QStringLiteral("/usr/bin")),
                 QStringLiteral("/usr/libexec/joltmate/joltmate-grant-accelerometer"));
        // Without a folder given, the running program's.
        QCOMPARE(PkexecAccessGrant::installedHelperPath(),
                 PkexecAccessGrant::installedHelperPath(QCoreApplication::applicationDirPath()));
    }
};

QTEST_GUILESS_MAIN(AccessGrantTest)
#include "tst_AccessGrant.moc"
