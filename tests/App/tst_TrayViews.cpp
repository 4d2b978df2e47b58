// The tray panel and the welcome window under Qt Quick Test: against a real coordinator
// over fake sensors and desktop, with the real hosts, an updater that counts its checks and
// permissions the test grants and revokes.
#include "Actions/PanicAction.h"
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/AccessGrant.h"
#include "Platform/DesktopIntegration.h"
#include "Platform/Permissions.h"
#include "Platform/Updater.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/USBTrigger.h"
#include "Views/TrayPanel.h"
#include "Views/WelcomeWindow.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeDeviceRegistry.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QCoroSignal>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// With a statically linked QML module nothing else refers to the plugin class, so this reference
// keeps the linker from dropping it and the module's import from failing.
Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

namespace {

// Reports itself configured and only counts the checks asked of it, so updateChecks() can verify a
// request without a real update check.
class CountingUpdater : public Updater {
    Q_OBJECT

public:
    int checks = 0;
    bool isConfigured() const override { return true; }
    void start() override {}
    void checkForUpdates() override { ++checks; }
};

// Answers from plain fields read at each call, so a change made by the test shows at the next
// question. The hosts are given its address, therefore reset() assigns over the object instead of
// replacing it.
class FakePermissions : public Permissions {
public:
    bool trusted = false;
    AccelerometerDevice::Access accelerometer = AccelerometerDevice::Access::denied;
    bool canControlOtherWindows() override { return trusted; }
    AccelerometerDevice::Access accelerometerAccess() override { return accelerometer; }
};

// A grant that waits until the test releases it, then answers what the test chose; a
// granted answer first runs what the helper would have changed.
class FakeAccessGrant : public QObject, public AccessGrant {
    Q_OBJECT

public:
    AccessGrantResult answer;
    std::function<void()> applied;
    int calls = 0;
    bool pending = false;

    // Suspends at the co_await until released() is emitted, so a test can look at the waiting
    // state for as long as it needs. The answer is read only after that, so setGrantAnswer() may
    // still come during the wait. pending tells reset() that a call is waiting.
    QCoro::Task<AccessGrantResult> grantAccelerometerAccess() override
    {
        ++calls;
        pending = true;
        co_await qCoro(this, &FakeAccessGrant::released);
        pending = false;
        // Runs before the result is returned, so the caller already finds the changed permissions
        // when it resumes. The function is empty until setGrantAnswer() sets it, and calling an
        // empty std::function throws.
        if (answer.outcome == AccessGrantResult::Outcome::granted && applied)
            applied();
        co_return answer;
    }

Q_SIGNALS:
    void released();
};

// GNOME's extension as the welcome window meets it: turning it on either answers at once
// (trusted from then on) or only after the next login.
class FakeIntegration : public DesktopIntegration {
public:
    explicit FakeIntegration(FakePermissions *permissions) : m_permissions(permissions) {}
    QString neededText() const override { return QStringLiteral("The extension is needed."); }
    QString enableTitle() const override { return QStringLiteral("Enable GNOME Integration"); }
    Outcome enable() override
    {
        ++calls;
        // Written in both cases: with answersAtOnce false, trust given earlier through
        // setTrusted(true) is taken back.
        m_permissions->trusted = answersAtOnce;
        return answersAtOnce ? Outcome{true, QStringLiteral("GNOME Integration is on.")}
                             : Outcome{false, QStringLiteral("Log out and back in to finish.")};
    }
    bool answersAtOnce = true;
    int calls = 0;

private:
    FakePermissions *m_permissions;
};

} // namespace

// What the QML tests drive: the properties hand out the view model and the hosts, the invokables
// change the fakes beneath them and read their counters. One instance serves the whole run, so
// state carries over from test to test until reset() is called.
class TestContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(QObject *updater READ updater CONSTANT)
    Q_PROPERTY(QObject *host READ host CONSTANT)
    Q_PROPERTY(QObject *welcome READ welcome CONSTANT)
    Q_PROPERTY(QObject *gnomeWelcome READ gnomeWelcome CONSTANT)

public:
    TestContext()
        : m_workspace(std::make_shared<FakeWorkspace>()),
          m_accelerometer(std::make_shared<FakeAccelerometer>()),
          m_grant(std::make_shared<FakeAccessGrant>())
    {
        // Starts from the system services and swaps in four fakes, which has to happen before
        // AppViewModel is built from the struct.
        PlatformServices services = PlatformServices::system();
        services.accelerometer = m_accelerometer;
        services.deviceRegistry = std::make_shared<FakeDeviceRegistry>();
        services.workspace = m_workspace;
        services.outputVolume = std::make_shared<FakeOutputVolume>();
        m_viewModel = std::make_unique<AppViewModel>(services);
        m_host = std::make_unique<TrayPanel>(m_viewModel.get(), &m_updater, &m_permissions);
        m_welcome = std::make_unique<WelcomeWindow>(&m_permissions, m_grant, m_viewModel.get());
        m_integration = std::make_shared<FakeIntegration>(&m_permissions);
        m_gnomeWelcome = std::make_unique<WelcomeWindow>(&m_permissions, m_grant, m_viewModel.get(),
                                                         m_integration);
    }

    QObject *viewModel() const { return m_viewModel.get(); }
    QObject *updater() { return &m_updater; }
    QObject *host() const { return m_host.get(); }
    QObject *welcome() const { return m_welcome.get(); }
    QObject *gnomeWelcome() const { return m_gnomeWelcome.get(); }
    Q_INVOKABLE void setIntegrationAnswersAtOnce(bool atOnce)
    {
        m_integration->answersAtOnce = atOnce;
    }
    Q_INVOKABLE int integrationCalls() const { return m_integration->calls; }

    Q_INVOKABLE void reset()
    {
        // Set before detection restarts below, because the slap source opens the accelerometer
        // when it starts and meets whatever result stands then.
        m_accelerometer->result = FakeAccelerometer::opened(1);
        m_accelerometer->access = AccelerometerDevice::Access::granted;
        // Off and then on makes a restart, so a slap source left failed by denyAccelerometer()
        // gets another try.
        m_viewModel->triggerEngine()->setDetectionEnabled(false);
        m_viewModel->config()->setDetectionEnabled(true);
        m_viewModel->triggerEngine()->setDetectionEnabled(true);
        m_viewModel->setTriggerSettings(TriggerSettings::defaults());
        m_viewModel->panicAction()->restore();
        m_viewModel->setIsPanicActive(false);
        m_updater.checks = 0;
        // Back to untrusted and denied, although the accelerometer fake above is readable: what
        // the hosts are told and what the device answers are separate settings.
        m_permissions = {};
        // A grant still waiting is finished here, or a later releaseGrant() would resume it along
        // with the new one.
        if (m_grant->pending)
            Q_EMIT m_grant->released();
        m_grant->calls = 0;
        m_integration->calls = 0;
        m_integration->answersAtOnce = true;
        LogStore::shared().clear();
    }
    // An unattended Lock Screen run that failed for why.
    Q_INVOKABLE void lockFailed(const QString &why)
    {
        m_viewModel->config()->setNotifyOnFailure(false);
        m_viewModel->reportFailure(ActionType::lockScreen, ActionError{why, {}, false}, false);
    }
    // The slap source restarts and cannot open the accelerometer: EACCES.
    Q_INVOKABLE void denyAccelerometer()
    {
        // The device and the permissions are denied together, so the slap source and the hosts get
        // the same picture, and before the restart, which is when the device is opened.
        m_accelerometer->access = AccelerometerDevice::Access::denied;
        m_accelerometer->result = FakeAccelerometer::failed(-13);
        m_permissions.accelerometer = AccelerometerDevice::Access::denied;
        m_viewModel->triggerEngine()->setDetectionEnabled(false);
        m_viewModel->triggerEngine()->setDetectionEnabled(true);
    }
    Q_INVOKABLE void setTrusted(bool trusted) { m_permissions.trusted = trusted; }
    Q_INVOKABLE void setAccelerometerReadable(bool readable)
    {
        m_permissions.accelerometer =
            readable ? AccelerometerDevice::Access::granted : AccelerometerDevice::Access::denied;
    }
    // What the next grant answers; readable: whether the accelerometer can be read after
    // a granted one (the user's session may not get the rule's access before a new login).
    Q_INVOKABLE void setGrantAnswer(int outcome, const QString &message, bool readable)
    {
        m_grant->answer = {AccessGrantResult::Outcome(outcome), message};
        // Stored now and run later by the grant, only for a granted outcome. With readable false
        // it changes nothing, so the grant succeeds while the accelerometer stays denied.
        m_grant->applied = [this, readable] {
            if (!readable)
                return;
            setAccelerometerReadable(true);
            m_accelerometer->access = AccelerometerDevice::Access::granted;
            m_accelerometer->result = FakeAccelerometer::opened(1);
        };
    }
    // Resumes only a grant that is already waiting; a signal emitted before the grant begins is
    // not remembered.
    Q_INVOKABLE void releaseGrant() { Q_EMIT m_grant->released(); }
    Q_INVOKABLE int grantCalls() const { return m_grant->calls; }
    Q_INVOKABLE bool isSlapSourceRunning() const { return m_viewModel->motionSensor()->isActive(); }
    Q_INVOKABLE int updateChecks() const { return m_updater.checks; }
    // A slap that reached the coordinator secondsAgo.
    Q_INVOKABLE void triggered(int secondsAgo)
    {
        // The time is set back instead of waited for: triggered(90) stamps the slap a minute and a
        // half before now.
        m_viewModel->handleTrigger(
            {TriggerType::slap, QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), {}});
    }
    Q_INVOKABLE void setTriggersEnabled(bool slap, bool usb)
    {
        // Each with() gives settings with one trigger replaced, so actions and filters stay as
        // they were and both switches arrive in one assignment.
        const TriggerSettings settings = m_viewModel->triggerSettings();
        m_viewModel->setTriggerSettings(
            settings
                .with(QStringLiteral("slap"),
                      settings.config(QStringLiteral("slap")).withEnabled(slap))
                .with(QStringLiteral("usb"),
                      settings.config(QStringLiteral("usb")).withEnabled(usb)));
    }
    Q_INVOKABLE void engagePanic()
    {
        if (m_workspace->apps.isEmpty())
            m_workspace->add(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"));
        m_viewModel->tryAction(ActionType::panic);
    }
    Q_INVOKABLE bool isPanicEngaged() const { return m_viewModel->panicAction()->isPanicActive(); }
    // Judged by the USB trigger, because a denied accelerometer can keep the motion sensor from
    // running while detection is on.
    Q_INVOKABLE bool isDetectionRunning() const { return m_viewModel->usbTrigger()->isActive(); }

private:
    std::shared_ptr<FakeWorkspace> m_workspace;
    std::shared_ptr<FakeAccelerometer> m_accelerometer;
    std::shared_ptr<FakeAccessGrant> m_grant;
    CountingUpdater m_updater;
    // Declared before the hosts that take a raw pointer to it, so it is destroyed after them.
    std::unique_ptr<AppViewModel> m_viewModel;
    std::unique_ptr<TrayPanel> m_host;
    FakePermissions m_permissions;
    std::unique_ptr<WelcomeWindow> m_welcome;
    std::shared_ptr<FakeIntegration> m_integration;
    std::unique_ptr<WelcomeWindow> m_gnomeWelcome;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Static, so a second call of this slot reuses the same context. It is never deleted,
        // since a registered singleton instance must outlive the engine.
        static TestContext *context = new TestContext;
        qmlRegisterSingletonInstance("Joltmate.Tests", 1, 0, "TestContext", context);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(TrayViews, Setup)

#include "tst_TrayViews.moc"
