#include "Platform/Linux/Screenshots/PortalScreenCapture.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two screens side by side, the second smaller and lower, as a laptop with an external
// display is laid out.
const QList<QRect> layout{QRect(0, 0, 800, 600), QRect(800, 100, 640, 480)};

// What the portal hands back: the whole desktop in one picture, each screen in its colour.
QImage desktopPicture(double scale)
{
    // 1440 is 800 + 640, and 600 is the lowest edge, since the second screen ends at 100 + 480 =
    // 580. The strips above and below that screen stay black, the mark of what belongs to no
    // screen.
    QImage image(QSize(1440, 600) * scale, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // With the painter scaled, the rectangles stay in layout coordinates: at 2x the second one
    // fills 1280 x 960 pixels from (1600, 200).
    painter.scale(scale, scale);
    painter.fillRect(layout[0], Qt::red);
    painter.fillRect(layout[1], Qt::green);
    return image;
}

} // namespace

class PortalScreenCaptureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "a session bus is needed: install dbus-daemon and run under the rig");
        QList<QRect> geometries;
        for (const QScreen *screen : QGuiApplication::screens())
            geometries << screen->geometry();
        QCOMPARE(geometries.size(), 2);
        QVERIFY(geometries.contains(layout[0]) && geometries.contains(layout[1]));
    }

    // A picture in device pixels (a scaled desktop) is cut at the same places.
    void cutsByTheScreensGeometry_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void cutsByTheScreensGeometry()
    {
        QFETCH(double, scale);
        // The layout is passed unscaled in both rows, so cut() has to get the factor from the
        // picture itself.
        const QList<QImage> parts = PortalScreenCapture::cut(desktopPicture(scale), layout);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].size(), QSize(800, 600) * scale);
        QCOMPARE(parts[1].size(), QSize(640, 480) * scale);
        // At 1x, a cut one row too high would start the second part at y = 99, in the black strip,
        // and fail at its first corner.
        for (const QImage &part : parts)
            for (const QPoint p : {QPoint(0, 0), QPoint(part.width() - 1, part.height() - 1)})
                QVERIFY(part.pixelColor(p) != Qt::black);
        QCOMPARE(parts[0].pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(parts[1].pixelColor(0, 0), QColor(Qt::green));
    }

    // xdg-desktop-portal 1.16 gives up on GNOME's unanswered permission dialog after 25 s
    // and never answers: the capture fails with the dialog named, and the user is told once.
    void unansweredDialog()
    {
        QProcess portal;
        portal.start("/usr/bin/python3",
                     {QFINDTESTDATA("support/fake-screenshot-portal.py"), "--answer", "none"});
        QVERIFY2(portal.waitForReadyRead(10000),
                 "/usr/bin/python3 with Gio is needed: install python3-gi");
        // Runs on every way out, a failed check included, and before portal is destroyed because
        // it is declared later. The bus may drop the name a little after the process dies; a test
        // that started sooner could still meet the old owner.
        const auto stop = qScopeGuard([&] {
            portal.kill();
            portal.waitForFinished(2000);
            QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                "org.freedesktop.portal.Desktop"));
        });
        QVERIFY(PortalScreenCapture::defaultAnswerTimeout < std::chrono::seconds(60));
        LogCapture log;
        // A short timeout replaces the default so that both attempts end quickly; the default
        // itself is only checked to be under a minute.
        PortalScreenCapture capture(std::chrono::milliseconds(300));
        const QStringList paths{m_dir.filePath("none (1).png"), m_dir.filePath("none (2).png")};
        // Both attempts use the same object and must report the same failure, while the log
        // checked afterwards may hold the hint only once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const CaptureResult result = QCoro::waitFor(capture.capture(paths));
            QVERIFY(!result.launchError && !result.denied);
            QCOMPARE(result.status, 1);
            QVERIFY2(result.description.contains("“Allow Applications to Take Screenshots?”"),
                     qPrintable(result.description));
        }
        const QStringList told = log.messages("ScreenCapture");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains("choose Allow"), qPrintable(told.first()));
        for (const QString &path : paths)
            QVERIFY(!QFile::exists(path));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("picture") << "picture";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("failed") << "failed";
        QTest::newRow("no portal") << "";
    }
    void answers()
    {
        QFETCH(QString, answer);
        const QString image = m_dir.filePath("desktop.png");
        QVERIFY(desktopPicture(1.0).save(image));
        QProcess portal;
        if (!answer.isEmpty()) {
            portal.start("/usr/bin/python3", {QFINDTESTDATA("support/fake-screenshot-portal.py"),
                                              "--answer", answer, "--image", image});
            QVERIFY2(portal.waitForReadyRead(10000),
                     "/usr/bin/python3 with Gio is needed: install python3-gi");
            // The first read may bring only part of a line. The loop goes on until a line end has
            // come or nothing arrives for 2 s.
            while (!portal.canReadLine() && portal.waitForReadyRead(2000)) {
            }
            QCOMPARE(portal.readLine().trimmed(), QByteArray("ready"));
        }
        const auto stop = qScopeGuard([&] {
            portal.kill();
            portal.waitForFinished(2000);
            QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                "org.freedesktop.portal.Desktop"));
        });

        PortalScreenCapture capture;
        QVERIFY(capture.hasPermission());
        QCOMPARE(capture.screenCount(), 2);
        // The answer is part of the names because m_dir outlives the rows: files written for
        // "picture" must not be taken for output of "cancelled".
        const QStringList paths{m_dir.filePath(answer + " (1).png"),
                                m_dir.filePath(answer + " (2).png")};
        const CaptureResult result = QCoro::waitFor(capture.capture(paths));

        if (answer.isEmpty()) {
            QVERIFY(result.launchError);
            QVERIFY2(result.launchError->startsWith("the screenshot portal is not available: "
                                                    "org.freedesktop.DBus.Error.ServiceUnknown: "),
                     qPrintable(*result.launchError));
        } else {
            QVERIFY(!result.launchError);
            // The stand-in reports each call on its output, which may trail the answer.
            QByteArray output;
            // The condition is evaluated repeatedly and readAll() returns only new bytes, so
            // output has to accumulate. A picture yields two lines, the call and the "wrote" line;
            // the other answers yield one.
            QTRY_VERIFY((output += portal.readAll()).count('\n') >= (answer == "picture" ? 2 : 1));
            QList<QByteArray> lines = output.split('\n');
            lines.removeAll(QByteArray()); // "ready" and its line end may come apart
            QVERIFY2(lines.value(0).startsWith("Screenshot interactive=False token=joltmate"),
                     lines.value(0).constData());
            if (answer == "picture") {
                QCOMPARE(result.status, 0);
                QVERIFY(!result.writeError && !result.denied);
                // File i shows screen i, in the order Qt lists the screens.
                for (qsizetype i = 0; i < paths.size(); ++i) {
                    // The expected colour follows from the geometry, not from i, so the test holds
                    // whichever screen Qt lists first.
                    const QRect screen = QGuiApplication::screens()[i]->geometry();
                    const QImage picture(paths[i]);
                    QCOMPARE(picture.size(), screen.size());
                    QCOMPARE(picture.pixelColor(10, 10),
                             QColor(screen == layout[0] ? Qt::red : Qt::green));
                }
                // The portal's own file does not pile up.
                const QByteArray wrote = lines.value(1);
                QVERIFY2(wrote.startsWith("wrote "), wrote.constData());
                QVERIFY(!QFile::exists(QString::fromUtf8(wrote.mid(6))));
            } else if (answer == "cancelled") {
                QVERIFY(result.denied);
            } else {
                QCOMPARE(result.status, 2);
                QCOMPARE(result.description, "the screenshot portal failed (response 2)");
            }
        }
        if (answer != "picture")
            for (const QString &path : paths)
                QVERIFY(!QFile::exists(path));
    }
};

int main(int argc, char **argv)
{
    // The offscreen platform takes its screens from a file; nothing else must be set up.
    const QString config = QDir::temp().filePath("portal-screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"screens": [
        {"name": "eDP-1", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
        {"name": "HDMI-1", "x": 800, "y": 100, "width": 640, "height": 480, "logicalDpi": 96}]})");
    file.close();
    // QGuiApplication picks its platform from this variable while it is constructed, so the
    // variable and the closed file must both be in place by then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QGuiApplication app(argc, argv);
    PortalScreenCaptureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PortalScreenCapture.moc"
