// A plain Wayland client for the sway tests: `wayland-window APP_ID [COUNT]` shows COUNT
// windows (1 by default) whose xdg-toplevel app_id is APP_ID, and runs until killed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <memory>
#include <vector>

namespace {

class Window : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Qt hands the desktop-file name to the compositor as the app_id.
    QGuiApplication::setDesktopFileName(args.value(1, QStringLiteral("wayland-window")));
    const int count = std::max(1, args.value(2, QStringLiteral("1")).toInt());
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(std::make_unique<Window>());
        windows.back()->setTitle(QStringLiteral("%1 %2").arg(args.value(1)).arg(i + 1));
        windows.back()->resize(200, 150);
        windows.back()->show();
    }
    return QGuiApplication::exec();
}
