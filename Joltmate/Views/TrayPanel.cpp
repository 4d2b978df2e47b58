#include "Views/TrayPanel.h"

#include "App/AppViewModel.h"
#include "Config/EnvironmentFile.h"
#include "Platform/Permissions.h"
#include "Platform/Updater.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/QuickRenderer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

#include <ctime>

Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

Q_LOGGING_CATEGORY(lcTrayPanel, "com.joltmate.TrayPanel")

namespace {

// Space between the icon and the panel.
constexpr int gap = 4;
// Counted from the panel's first frame, not from the click.
constexpr qint64 focusLossGraceMs = 300;

} // namespace

TrayPanel::TrayPanel(AppViewModel *viewModel, Updater *updater, Permissions *permissions,
                     QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_updater(updater), m_permissions(permissions)
{}

QString TrayPanel::slapSourceNote() const
{
    const MotionSensorTrigger *sensor = m_viewModel->motionSensor();
    if (!m_permissions || !sensor || sensor->isActive() ||
        !m_viewModel->config()->detectionEnabled())
        return {};
    switch (m_permissions->accelerometerAccess()) {
    case AccelerometerDevice::Access::denied:
        //: Shown after the slap trigger's name in the tray panel.
        return tr("accelerometer not readable");
    case AccelerometerDevice::Access::granted:
        // Readable, or none to read: the source did not start for want of one.
        return tr("no accelerometer");
    case AccelerometerDevice::Access::unknown:
        break;
    }
    return tr("accelerometer unavailable");
}

QString TrayPanel::sourceNote(const QString &kind) const
{
    // Only the accelerometer has an access state to tell.
    return kind == QLatin1String(MotionSensorTrigger::descriptor.kind) ? slapSourceNote()
                                                                       : QString();
}

// Defined here because the header only declares QQuickView, and the unique_ptr needs the complete
// type to delete it.
TrayPanel::~TrayPanel() = default;

bool TrayPanel::create()
{
    if (m_view)
        return true;
    QuickRenderer::chooseBeforeFirstWindow();
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A popup: no frame, no taskbar entry, placed exactly where the icon is.
    view->setFlags(Qt::Popup | Qt::FramelessWindowHint);
    view->setTitle(QStringLiteral("Joltmate"));
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_viewModel)},
        {QStringLiteral("updaterController"), QVariant::fromValue<QObject *>(m_updater)},
        {QStringLiteral("host"), QVariant::fromValue<QObject *>(this)},
    });
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/MenuBarView.qml")));
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        QStringList errors;
        for (const QQmlError &error : view->errors())
            errors << error.toString();
        qCCritical(lcTrayPanel).noquote() << "Cannot create the tray panel:" << errors.join("; ");
        return false;
    }
    view->installEventFilter(this);
    // Grown or shrunk while open: placed again, so it never runs off the screen or over
    // its own icon.
    const auto replace = [this] {
        if (isOpen())
            place(m_iconGeometry);
    };
    connect(view.get(), &QWindow::widthChanged, this, replace);
    connect(view.get(), &QWindow::heightChanged, this, replace);
    connect(view.get(), &QWindow::activeChanged, this, [this] {
        // Focus loss closes the panel, once it has had the focus.
        if (m_view->isActive())
            m_wasActive = true;
        // The X11 platform reports focus changes late: a loss from just before this open
        // can arrive after it. Only a loss once the panel has been up a moment counts.
        else if (m_wasActive && m_shownClock.isValid() &&
                 m_shownClock.elapsed() >= focusLossGraceMs) {
            qCDebug(lcTrayPanel) << "Panel lost the focus";
            dismiss();
        }
    });
    connect(view.get(), &QQuickWindow::frameSwapped, this, [this] {
        if (m_firstFrameAwaited) {
            m_firstFrameAwaited = false;
            m_shownClock.start();
            // The frame's time on CLOCK_MONOTONIC lets a benchmark time it from its own click.
            timespec now = {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            qCDebug(lcTrayPanel,
                    "Panel shown: first frame %.1f ms after the open request (monotonic %lld ns)",
                    double(m_openClock.nsecsElapsed()) / 1e6,
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            Q_EMIT shown();
        }
    });
    m_view = std::move(view);
    return true;
}

bool TrayPanel::isOpen() const
{
    return m_view && m_view->isVisible();
}

void TrayPanel::toggle(const QRect &iconGeometry)
{
    qCDebug(lcTrayPanel) << "Tray icon clicked; panel open:" << isOpen();
    if (isOpen())
        dismiss();
    else
        open(iconGeometry);
}

void TrayPanel::open(const QRect &iconGeometry)
{
    m_openClock.start();
    m_shownClock.invalidate();
    if (!create())
        return;
    m_openedAt = QDateTime::currentDateTimeUtc();
    Q_EMIT openedAtChanged();
    m_iconGeometry = iconGeometry;
    place(iconGeometry);
    m_wasActive = false;
    m_firstFrameAwaited = true;
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    // Like a menu: presses outside the panel and Escape reach it wherever the pointer is.
    m_view->setKeyboardGrabEnabled(true);
    m_view->setMouseGrabEnabled(true);
}

void TrayPanel::place(const QRect &iconGeometry)
{
    // A view without a size yet is measured by its root item instead, since the placement needs
    // real dimensions.
    const QSize size = m_view->size().isEmpty() ? QSize(int(m_view->rootObject()->width()),
                                                        int(m_view->rootObject()->implicitHeight()))
                                                : m_view->size();
    const QPoint anchor = iconGeometry.isValid() ? iconGeometry.center() : QCursor::pos();
    // Gives null when the point lies on no screen, for example with stale icon geometry.
    QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), size);
    const QRect icon = iconGeometry.isValid() ? iconGeometry : QRect(anchor, QSize(1, 1));
    // Below the icon when it sits in the top half of the screen, above it otherwise.
    int y = icon.center().y() < area.center().y() ? icon.bottom() + 1 + gap
                                                  : icon.top() - gap - size.height();
    // A 300x400 panel for a 24x24 icon at (1880, 0), in an area of 1920x1040 at the origin: y is
    // 23 + 1 + 4 = 28, x is 1891 - 150 = 1741, which the clamp lowers to 1620, flush with the
    // right edge.
    int x = icon.center().x() - size.width() / 2;
    // right() is the last pixel inside, hence the + 1. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires; a panel wider than the area starts
    // at its left edge.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    m_view->setPosition(x, y);
}

void TrayPanel::dismiss()
{
    // Makes a repeated call harmless and covers a view that was never created.
    if (!isOpen())
        return;
    m_view->setMouseGrabEnabled(false);
    m_view->setKeyboardGrabEnabled(false);
    m_view->hide();
}

bool TrayPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view.get())
        return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QPointF pos = static_cast<QMouseEvent *>(event)->position();
        // Positions are relative to the panel, so under the grab a press to its left arrives as,
        // say, (-5, 20). Returning true keeps the closing press from the QML items.
        if (!QRectF(QPointF(), m_view->size()).contains(pos)) {
            dismiss();
            return true;
        }
    }
    return false;
}

void TrayPanel::openSettings()
{
    Q_EMIT settingsRequested();
}

bool TrayPanel::hasContact() const
{
    return EnvironmentFile::contactURL().has_value();
}

void TrayPanel::openContact()
{
    // Without a valid address there is nothing to open; the panel closes all the same.
    if (const std::optional<QUrl> url = EnvironmentFile::contactURL())
        QDesktopServices::openUrl(*url);
    else
        qCInfo(lcTrayPanel) << "No contact address is configured (CONTACT_URL)";
}

void TrayPanel::quit()
{
    QCoreApplication::quit();
}
