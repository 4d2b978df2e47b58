/*
 * Hosts the welcome window and the state its view shows: whether other windows can be controlled,
 * whether the accelerometer is readable, and the outcomes of the two setup actions. refreshState()
 * compares fresh readings with the cached ones and signals a difference; a timer calls it while
 * the view is watched, and both setup actions call it when they finish. Granting access runs as a
 * coroutine that ends in finishGrant(), whereas enabling the desktop integration completes within
 * the call.
 */
#include "Views/WelcomeWindow.h"

#include "App/AppViewModel.h"
#include "Platform/AccessGrant.h"
#include "Platform/DesktopIntegration.h"
#include "Platform/GuidanceTexts.h"
#include "Platform/Paths.h"
#include "Platform/Permissions.h"
#include "Views/QuickRenderer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWelcome, "com.joltmate.WelcomeWindow")

namespace {

// A free function taking its parameters by value, so the coroutine frame owns them: the shared
// pointer keeps the grant alive across the suspension, and the QPointer turns null if the window
// is destroyed meanwhile, in which case the result is dropped.
QCoro::Task<> runGrant(std::shared_ptr<AccessGrant> grant, QPointer<WelcomeWindow> window)
{
    const AccessGrantResult result = co_await grant->grantAccelerometerAccess();
    if (window)
        window->finishGrant(result);
}

} // namespace

// The last two initialisers already call m_permissions, so it must not be null and must be
// declared before them in the class. The integration and the grant may be null; the methods using
// them check.
WelcomeWindow::WelcomeWindow(Permissions *permissions, std::shared_ptr<AccessGrant> grant,
                             AppViewModel *viewModel,
                             std::shared_ptr<DesktopIntegration> integration, QObject *parent)
    : QObject(parent), m_permissions(permissions), m_grant(std::move(grant)),
      m_viewModel(viewModel), m_integration(std::move(integration)),
      m_windowControl(canControlOtherWindows()), m_accelerometerAccess(accelerometerState())
{
    // Only sets the interval, two seconds; polling starts with setWatched(true).
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &WelcomeWindow::refreshState);
}

// The timer itself holds the watched state, so repeating a value does nothing. Calls are not
// counted: a single false stops the polling, however many times true was passed before.
void WelcomeWindow::setWatched(bool watched)
{
    if (watched == m_poll.isActive())
        return;
    if (watched) {
        // A view coming on screen shows the state of now, then follows it.
        refreshState();
        m_poll.start();
    } else {
        m_poll.stop();
    }
    Q_EMIT watchedChanged();
}

// Emits only on a difference, so polling does not make bindings re-evaluate every two seconds.
void WelcomeWindow::refreshState()
{
    const bool windowControl = canControlOtherWindows();
    const int access = accelerometerState();
    if (windowControl == m_windowControl && access == m_accelerometerAccess)
        return;
    m_windowControl = windowControl;
    m_accelerometerAccess = access;
    Q_EMIT stateChanged();
}

WelcomeWindow::~WelcomeWindow() = default;

QString WelcomeWindow::applicationName()
{
    const QString display = QGuiApplication::applicationDisplayName();
    if (!display.isEmpty())
        return display;
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Joltmate") : name;
}

// Version "1.2.0" with build "7" reads "1.2.0 (7)". JOLTMATE_BUILD has to be defined as a string
// literal, since QStringLiteral accepts nothing else.
QString WelcomeWindow::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("%1 (%2)").arg(version.isEmpty() ? QStringLiteral("1.0") : version,
                                         QStringLiteral(JOLTMATE_BUILD));
}

QString WelcomeWindow::introText()
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::welcomeIntro);
}

QString WelcomeWindow::missingText()
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::accessibilityMissing);
}

QString WelcomeWindow::footnoteText()
{
    return QCoreApplication::translate("GuidanceTexts", GuidanceTexts::accessibilityFootnote);
}

// The view is built on the first call and reused after that, centred again each time. A failed
// load leaves m_view null, so a later call starts over.
bool WelcomeWindow::show()
{
    if (!m_view) {
        QuickRenderer::chooseBeforeFirstWindow();
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Titled and closable, no resize; above ordinary windows; a Tool window has no
        // taskbar entry.
        view->setFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
        view->setTitle(tr("Welcome to Joltmate"));
        view->setMinimumSize(QSize(500, 500));
        view->setMaximumSize(QSize(500, 500));
        view->resize(500, 500);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Has to precede setSource(), which creates the root object.
        view->setInitialProperties(
            {{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/WelcomeView.qml")));
        if (view->status() != QQuickView::Ready) {
            QStringList errors;
            for (const QQmlError &error : view->errors())
                errors << error.toString();
            qCCritical(lcWelcome).noquote()
                << "Cannot create the welcome window:" << errors.join("; ");
            return false;
        }
        m_view = std::move(view);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 250 is half of the fixed 500 by 500 size; change them together or the window is off
        // centre.
        m_view->setPosition(area.center() - QPoint(250, 250));
    }
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
    return true;
}

bool WelcomeWindow::canControlOtherWindows() const
{
    return m_permissions->canControlOtherWindows();
}

// Unknown stays apart from NotReadable because finishGrant() treats only NotReadable as a grant
// that has yet to take effect.
int WelcomeWindow::accelerometerState() const
{
    switch (m_permissions->accelerometerAccess()) {
    case AccelerometerDevice::Access::granted:
        return Readable;
    case AccelerometerDevice::Access::denied:
        return NotReadable;
    case AccelerometerDevice::Access::unknown:
        break;
    }
    return Unknown;
}

void WelcomeWindow::openAccessibilitySettings() const
{
    const QString page =
        QDir(Paths::resourcesDirectory()).filePath(QStringLiteral("help/index.html"));
    // The fragment is set separately because fromLocalFile() would take a "#" in the path as part
    // of the file name. The absolute path matters too: a relative one would not give a usable file
    // URL.
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    url.setFragment(QStringLiteral("window-control"));
    QDesktopServices::openUrl(url);
}

void WelcomeWindow::close()
{
    if (m_view)
        m_view->close();
}

// The flag is set before the task is queued, so a second click in between is ignored;
// finishGrant() clears it. The old outcome is cleared at once so it does not stand beside the
// running grant.
void WelcomeWindow::grantAccelerometerAccess()
{
    if (!m_grant || m_grantRunning)
        return;
    m_grantRunning = true;
    m_grantOutcome.clear();
    Q_EMIT grantChanged();
    // A task of its own on a later turn: the click returns at once.
    QTimer::singleShot(0, this,
                       [grant = m_grant, self = QPointer(this)] { runGrant(grant, self); });
}

void WelcomeWindow::finishGrant(const AccessGrantResult &result)
{
    // QT_TR_NOOP only marks the texts for translation and leaves them in English, so the same
    // constant serves tr() for the window and the log line.
    static const char *const installed =
        QT_TR_NOOP("Rule installed: log out and in again to apply it");
    static const char *const granted = QT_TR_NOOP("Access granted");
    m_grantRunning = false;
    // The window speaks the user's language; the journal keeps English.
    QString logged;
    if (result.outcome != AccessGrantResult::Outcome::granted) {
        // The grant's fixed messages are marked for translation (context "AccessGrant"); one
        // that carries a tool's own words stays as it is.
        logged = result.message;
        m_grantOutcome = QCoreApplication::translate("AccessGrant", result.message.toUtf8());
    } else if (accelerometerState() == NotReadable) {
        // uaccess gives access to the user of the seat's active session: one who is not
        // (logged in remotely, or the session predates the rule) gets it at the next login.
        m_grantOutcome = tr(installed);
        logged = QString::fromUtf8(installed);
    } else {
        m_grantOutcome = tr(granted);
        logged = QString::fromUtf8(granted);
    }
    qCInfo(lcWelcome).noquote() << "Accelerometer access:" << logged;
    // Retried after any successful grant, even when the device still reads as NotReadable; the
    // view model may be null.
    if (result.outcome == AccessGrantResult::Outcome::granted && m_viewModel)
        m_viewModel->retrySlapSource();
    // The state first, then the outcome that explains it.
    refreshState();
    Q_EMIT grantChanged();
}

// Without an integration this and the next two return "", leaving the view nothing to show.
QString WelcomeWindow::integrationNeededText() const
{
    return m_integration ? m_integration->neededText() : QString();
}

QString WelcomeWindow::integrationTitle() const
{
    return m_integration ? m_integration->enableTitle() : QString();
}

QString WelcomeWindow::integrationFootnote() const
{
    return m_integration ? tr("Click “%1” above so that panic mode can hide windows.")
                               .arg(m_integration->enableTitle())
                         : QString();
}

// The outcome text is stored whether or not enabling worked, so a failure is shown the same way as
// a success.
void WelcomeWindow::enableIntegration()
{
    if (!m_integration)
        return;
    const DesktopIntegration::Outcome outcome = m_integration->enable();
    m_integrationOutcome = outcome.text;
    qCInfo(lcWelcome).noquote() << "Desktop integration:" << outcome.text;
    // Trust may follow at once: the state first, then the outcome.
    refreshState();
    Q_EMIT integrationChanged();
}
