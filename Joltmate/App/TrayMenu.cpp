#include "App/TrayMenu.h"

#include "App/AppViewModel.h"
#include "Config/AppConfig.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/MenuBarText.h"

#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcTrayMenu, "com.joltmate.App")

namespace {

// The sizes the build draws each picture at (Joltmate/CMakeLists.txt): those trays ask for.
constexpr std::array drawnSizes{16, 22, 24, 32, 44, 48, 64, 96, 128};

// One of the tray's pictures, each drawn size read from its PNG when first asked for: an
// XEmbed tray asks for one. Chosen as Qt's pixmap icons choose: the smallest drawn size
// not below the one asked for, scaled down to it, or the largest one; never scaled up.
class TrayPictureEngine final : public QIconEngine {
public:
    explicit TrayPictureEngine(QLatin1StringView name) : m_name(name) {}

    QIconEngine *clone() const override { return new TrayPictureEngine(*this); }
    QString key() const override { return QStringLiteral("TrayPictureEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : drawnSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(drawnSizeFor(size), std::min(size.width(), size.height()));
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty())
            return {};
        QPixmap picture = drawn(drawnSizeFor(size));
        if (picture.isNull() || picture.size() == actual)
            return picture;
        return picture.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

private:
    static int drawnSizeFor(const QSize &size)
    {
        const int wanted = std::max(size.width(), size.height());
        const auto at = std::lower_bound(drawnSizes.begin(), drawnSizes.end(), wanted);
        return at == drawnSizes.end() ? drawnSizes.back() : *at;
    }

    QPixmap drawn(int size)
    {
        auto found = m_drawn.find(size);
        if (found == m_drawn.end()) {
            // Read as PNG and nothing else: asking which reader suits would load every
            // image format plugin Qt has.
            QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(m_name).arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            found = m_drawn.insert(size, QPixmap::fromImage(reader.read()));
        }
        return *found;
    }

    QLatin1StringView m_name;
    QHash<int, QPixmap> m_drawn;
};

} // namespace

TrayMenu::TrayMenu(AppViewModel *viewModel, std::chrono::milliseconds pauseLength, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_menu(std::make_unique<QMenu>()),
      m_pauseLength(pauseLength)
{
    m_pause = m_menu->addAction(QString());
    connect(m_pause, &QAction::triggered, this, [this] {
        if (m_viewModel->config()->detectionEnabled())
            pauseForAWhile();
        else
            resume();
    });
    m_restore = m_menu->addAction(tr("Restore Windows"));
    connect(m_restore, &QAction::triggered, m_viewModel, &AppViewModel::restoreWindows);
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Settings\u2026")), &QAction::triggered, this,
            &TrayMenu::settingsRequested);
    connect(m_menu->addAction(tr("Quit")), &QAction::triggered, this, &TrayMenu::quitRequested);

    // The coordinator keeps the pause and its end; the menu and tooltip only show them.
    connect(m_viewModel->config(), &AppConfig::detectionEnabledChanged, this, &TrayMenu::update);
    connect(m_viewModel->config(), &AppConfig::detectionPausedUntilChanged, this,
            &TrayMenu::update);
    connect(m_viewModel, &AppViewModel::isPanicActiveChanged, this, &TrayMenu::update);
    if (MotionSensorTrigger *sensor = m_viewModel->motionSensor())
        connect(sensor, &TriggerSource::isActiveChanged, this, &TrayMenu::update);
    update();
}

TrayMenu::~TrayMenu() = default;

TrayMenu::State TrayMenu::state() const
{
    if (m_viewModel->isPanicActive())
        return State::panic;
    if (!m_viewModel->config()->detectionEnabled())
        return State::paused;
    const MotionSensorTrigger *sensor = m_viewModel->motionSensor();
    if (!(sensor && sensor->isActive()))
        return State::noSensor;
    return State::active;
}

QString TrayMenu::toolTip() const
{
    const MotionSensorTrigger *sensor = m_viewModel->motionSensor();
    const AppConfig *config = m_viewModel->config();
    return MenuBarText::trayToolTip(config->detectionEnabled(), m_viewModel->isPanicActive(),
                                    sensor && sensor->isActive(),
                                    isTimedPause() ? config->detectionPausedUntil() : QDateTime());
}

QIcon TrayMenu::iconOf(State state)
{
    // Drawn for any panel, dark or light; the badge tells the state where the tooltip is not
    // read. The build draws each SVG at the sizes trays ask for.
    const auto picture = [](const char *name) {
        return QIcon(new TrayPictureEngine(QLatin1StringView(name)));
    };
    switch (state) {
    case State::paused:
        return picture("MenuBarIconPaused");
    case State::panic:
        return picture("MenuBarIconPanic");
    case State::noSensor:
        return picture("MenuBarIconNoSensor");
    case State::active:
        break;
    }
    return picture("MenuBarIcon");
}

bool TrayMenu::isTimedPause() const
{
    return m_viewModel->isDetectionPauseTimed();
}

void TrayMenu::pauseForAWhile()
{
    qCInfo(lcTrayMenu) << "Pause chosen in the tray menu";
    m_viewModel->pauseDetection(m_pauseLength);
    update();
}

void TrayMenu::resume()
{
    m_viewModel->resumeDetection();
}

void TrayMenu::update()
{
    const bool enabled = m_viewModel->config()->detectionEnabled();
    m_pause->setText(enabled ? tr("Pause Detection for 1 Hour") : tr("Resume Detection"));
    // Only panic mode has windows to restore.
    m_restore->setVisible(m_viewModel->isPanicActive());
    Q_EMIT stateChanged();
}
