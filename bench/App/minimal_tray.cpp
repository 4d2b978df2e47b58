// The smallest Qt Widgets tray program: one icon in the tray and nothing else. bench_Tray
// measures its memory beside Joltmate's, in the same tray, in the same run.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(Qt::white);
    painter.drawEllipse(3, 3, 16, 16);
    painter.end();
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    std::fprintf(stderr, "Tray icon shown\n");
    return app.exec();
}
