// The real program without a tray, on the rig's X server with openbox: a USB plug mapped to
// panic mode hides an ordinary X client and leaves the settings window usable; the
// window's "Restore Windows" brings the client back.
#include "support/Testbed.h"

#include "Actions/X11Clients.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

UMockdevTestbed *testbed = nullptr;
constexpr int waitMs = 15000;

QByteArray run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// The settings window's X id, while it is mapped.
QByteArray settingsWindow()
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Joltmate Settings$")})
        .trimmed();
}

std::optional<QRect> geometryOf(const QByteArray &id)
{
    const QString info = QString::fromUtf8(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromUtf8(id)}));
    if (!info.contains(QLatin1String("IsViewable")))
        return std::nullopt;
    const auto number = [&info](const char *label) {
        return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(label))
            .match(info)
            .captured(1)
            .toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

} // namespace

class NoTrayRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without the preload the plug below would reach nobody and the wait would time out.
        QVERIFY2(umockdev_in_mock_environment(),
                 "run under umockdev-wrapper (Debian packages umockdev, libumockdev0)");
        QVERIFY2(QFile::exists(qEnvironmentVariable("JOLTMATE_APP")),
                 "JOLTMATE_APP names no program");
        for (const char *tool : {"xdotool", "xwininfo"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: install the Debian packages "
                                               "xdotool, x11-utils")
                                    .arg(QString::fromLatin1(tool))));
    }

    void restoreWindowsInTheSettingsWindow()
    {
        X11Clients x;
        QProcess *editor = x.startXterm(QStringLiteral("Editor"));
        const uint32_t editorWindow = x.waitForWindow(editor->processId());
        QVERIFY(editorWindow);

        // A plug runs panic mode; the slap stays out of the way.
        const QString data =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("Joltmate"));
        QVERIFY(QDir().mkpath(data));
        QFile triggers(QDir(data).filePath(QStringLiteral("triggers.json")));
        QVERIFY(triggers.open(QIODevice::WriteOnly));
        triggers.write(
            R"({"slap":{"isEnabled":false,"actionType":"panic","usbEventFilter":"both"},)"
            R"("usb":{"isEnabled":true,"actionType":"panic",)"
            R"("usbEventFilter":"connectOnly"}})");
        triggers.close();

        // Declared before the process: its destructor still delivers output into it.
        QByteArray seen;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("JOURNAL_STREAM"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        connect(&app, &QProcess::readyRead, this, [&] { seen += app.readAll(); });
        app.start(qEnvironmentVariable("JOLTMATE_APP"));
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(seen.contains("USB Monitor: running"), seen.constData(), waitMs);
        // Said once the tray has been looked for, after the status line.
        QTRY_VERIFY2_WITH_TIMEOUT(seen.contains("No system tray is available"), seen.constData(),
                                  waitMs);
        QByteArray settings;
        QTRY_VERIFY_WITH_TIMEOUT(!(settings = settingsWindow()).isEmpty(), waitMs);
        QVERIFY2(!settings.contains('\n'), "more than one settings window: " + settings);

        gchar *usb = umockdev_testbed_add_device(testbed, "usb", "usb1", nullptr, "idVendor",
                                                 "1d6b", nullptr, "DEVTYPE", "usb_device", nullptr);
        g_free(usb);
        QTRY_VERIFY2_WITH_TIMEOUT(x.isIconic(editorWindow), seen.constData(), waitMs);
        // Our own window is left alone: still mapped, where it was.
        QTest::qWait(300);
        const std::optional<QRect> window = geometryOf(settings);
        QVERIFY2(window, "panic mode hid the settings window");
        QCOMPARE(settingsWindow(), settings);

        // The banner stands at the foot of the sidebar, its button last in it.
        const QPoint button(window->left() + 110, window->bottom() - 45);
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
             QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY2_WITH_TIMEOUT(!x.isIconic(editorWindow), seen.constData(), waitMs);
        QVERIFY(geometryOf(settings));

        app.terminate();
        QVERIFY(app.waitForFinished(waitMs));
        QCOMPARE(app.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    // The testbed must exist before any thread starts.
    testbed = newTestbed();
    QGuiApplication app(argc, argv);
    NoTrayRestoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_NoTrayRestore.moc"
