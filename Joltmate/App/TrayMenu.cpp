#include "App/TrayMenu.h"

#include "App/AppViewModel.h"
#include "Config/AppConfig.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Views/MenuBarText.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcTrayMenu, "com.joltmate.App")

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
    // read. Each picture comes drawn at the sizes trays ask for (the build renders the SVGs):
    // other sizes are scaled from the nearest. Read as PNG and nothing else: asking which
    // reader suits would load every image format plugin Qt has.
    const auto picture = [](QLatin1StringView name) {
        QIcon icon;
        for (const int size : {16, 22, 24, 32, 44, 48, 64}) {
            QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            icon.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return icon;
    };
    switch (state) {
    case State::paused:
        return picture(QLatin1StringView("MenuBarIconPaused"));
    case State::panic:
        return picture(QLatin1StringView("MenuBarIconPanic"));
    case State::noSensor:
        return picture(QLatin1StringView("MenuBarIconNoSensor"));
    case State::active:
        break;
    }
    return picture(QLatin1StringView("MenuBarIcon"));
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
