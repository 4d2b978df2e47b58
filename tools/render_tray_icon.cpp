// Renders one of the tray's SVG pictures to a PNG of each size asked for, through Qt's own
// SVG icon engine: the very pixels the tray showed when the program drew the SVG itself,
// without the SVG engine and its library loaded in a program that only sits in the tray.
//
//   render-tray-icon <picture.svg> <output prefix> <size>...   writes <prefix>-<size>.png
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <picture.svg> <output prefix> <size>...\n", argv[0]);
        return 2;
    }
    // No display at build time, and the pixel ratio is one whatever the desktop says.
    std::vector<char *> args{argv[0], const_cast<char *>("-platform"),
                             const_cast<char *>("offscreen"), nullptr};
    int count = 3;
    QGuiApplication app(count, args.data());
    const QIcon icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr,
                     "%s: cannot read %s (the SVG icon engine, Debian package "
                     "libqt6svg6, is needed)\n",
                     argv[0], argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QImage image = icon.pixmap(size, size).toImage();
        const QString out = QString::fromLocal8Bit(argv[2]) + QStringLiteral("-%1.png").arg(size);
        if (image.size() != QSize(size, size) || !image.save(out, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(out));
            return 1;
        }
    }
    return 0;
}
