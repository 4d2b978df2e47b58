#include "Platform/Linux/Screenshots/PngFile.h"
#include "Platform/Linux/Screenshots/QtScreenCapture.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Noise does not compress, so its PNG is about as large as its pixels.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    return image;
}

} // namespace

// Runs without X11: the offscreen platform has no display to capture.
class QtScreenCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplayTheCaptureCannotStart()
    {
        QtScreenCapture capture;
        QVERIFY(capture.hasPermission());
        QCOMPARE(capture.screenCount(), 0);
        const CaptureResult result = QCoro::waitFor(capture.capture({"/tmp/never.png"}));
        QVERIFY(result.launchError);
        QVERIFY2(result.launchError->startsWith("no display to capture"),
                 qPrintable(*result.launchError));
        QVERIFY(!QFile::exists("/tmp/never.png"));
    }

    // A write that runs out of room fails with its cause and leaves the older file whole,
    // with no temporary file beside it.
    void aFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("fits");
        QTest::newRow("fits") << 16 << true;
        QTest::newRow("file too large") << 200 << false;
    }
    void aFailedWriteKeepsTheOldFile()
    {
        QFETCH(int, side);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString path = dir.filePath("Screenshot.png");
        writeFile(path, "old picture");
        std::optional<QString> error;
        {
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.isActive());
            error = PngFile::write(noise(side), path);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Screenshot.png"});
        if (fits) {
            QVERIFY(!error);
            QCOMPARE(QImage(path).size(), QSize(side, side));
        } else {
            QVERIFY(error);
            QCOMPARE(*error, "cannot write " + path + ": File too large");
            QCOMPARE(readFile(path), QByteArray("old picture"));
        }
    }
};

QTEST_MAIN(QtScreenCaptureTest)
#include "tst_QtScreenCapture.moc"
