// The settings window's pages under Qt Quick Test, against a real coordinator over fake
// sensors, desktop and sound output, and a log store in the test's own folder.
#include "Actions/PanicAction.h"
#include "App/AppViewModel.h"
#include "Logging/LogStore.h"
#include "Platform/AudioPlayer.h"
#include "Triggers/FakeSettlingClock.h"
#include "Triggers/MotionSensorTrigger.h"
#include "Triggers/PlugSettler.h"
#include "support/fakes/DeskDevices.h"
#include "support/fakes/FakeAccelerometer.h"
#include "support/fakes/FakeAudioOutput.h"
#include "support/fakes/FakeDeviceRegistry.h"
#include "support/fakes/FakeOutputVolume.h"
#include "support/fakes/FakeWorkspace.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Refers to the QML module's plugin by name so that a statically linked build keeps and registers
// it; without this the pages' import could not be resolved.
Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

// What the QML tests reach: the coordinator, the log store and a few probes.
class TestContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(QObject *logStore READ logStore CONSTANT)

public:
    TestContext()
        : m_sounds(std::make_shared<SoundLog>()), m_workspace(std::make_shared<FakeWorkspace>()),
          m_logStore(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                     QStringLiteral("/log"))
    {
        PlatformServices services = PlatformServices::system();
        services.accelerometer = std::make_shared<FakeAccelerometer>();
        services.deviceRegistry = m_registry;
        services.settlingClock = m_clock;
        services.workspace = m_workspace;
        services.outputVolume = std::make_shared<FakeOutputVolume>();
        services.audioOutput = std::make_shared<FakeAudioOutput>(m_sounds);
        m_viewModel = std::make_unique<AppViewModel>(services);
    }

    QObject *viewModel() const { return m_viewModel.get(); }
    QObject *logStore() { return &m_logStore; }

    // Every test starts from the registered defaults, an empty log and no sound activity.
    Q_INVOKABLE void reset()
    {
        AppConfig *config = m_viewModel->config();
        config->setSensitivity(AppConfig::defaultSensitivity);
        config->setSlapCooldown(AppConfig::defaultSlapCooldown);
        config->setDetectionEnabled(true);
        config->setStartAtLogin(false);
        config->setNotifyOnFailure(true);
        m_viewModel->triggerEngine()->setDetectionEnabled(true);
        m_viewModel->setShellScriptPath({});
        m_viewModel->setOpenApp({}, {});
        m_viewModel->setAppleScriptSource(true, {}, {});
        config->setSoundFilePath({});
        config->setBundledSound({});
        m_viewModel->setTriggerSettings(TriggerSettings::defaults());
        m_viewModel->deviceRules()->cancelCapture();
        m_registry->attached = {
            {"/devices/pci0000:00/0000:00:14.0/usb1",
             "usb1",
             "1d6b",
             "0002",
             "0000:00:14.0",
             "09",
             "Linux Foundation",
             "2.0 root hub",
             {},
             {}},
            keyInfo("1-2", "9876543"),
        };
        m_logStore.clear();
        m_sounds->opened.clear();
        m_sounds->plays = 0;
        m_viewModel->restoreWindows();
        m_workspace->journal.clear();
        m_workspace->noControl.reset();
        m_viewModel->setSlapTestMode(false);
    }
    // Runs panic mode as a trigger would: a first run hides the one application, the next
    // brings it back.
    Q_INVOKABLE void runPanic()
    {
        if (m_workspace->apps.isEmpty())
            m_workspace->add(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"));
        m_viewModel->tryAction(ActionType::panic);
    }
    // A resting laptop, then one knock of the given strength, as the reader would feed it.
    Q_INVOKABLE void knock(double g)
    {
        MotionSensorTrigger *sensor = m_viewModel->motionSensor();
        for (int i = 0; i < 100; ++i)
            sensor->handleSample(0, 0, -1);
        sensor->handleSample(g, 0, -1);
    }
    // A YubiKey plugged in on a port, with its serial, and the settling window over.
    Q_INVOKABLE void plugKey(const QString &port, const QString &serial)
    {
        m_registry->current->deliverRecords({{DeviceChange::added, keyInfo(port, serial)}});
        QCoreApplication::processEvents();
        m_clock->advance(10 * PlugSettler::settlingWindowMs);
    }
    // The session's window control, as the workspace reports it: "" for available.
    Q_INVOKABLE void setNoWindowControl(const QString &why)
    {
        m_workspace->noControl = why.isEmpty() ? std::nullopt : std::optional<QString>(why);
    }
    Q_INVOKABLE bool isPanicEngaged() const { return m_viewModel->panicAction()->isPanicActive(); }
    // What the applications were asked to do, as "<verb> <label>".
    Q_INVOKABLE QStringList workspaceJournal() const { return m_workspace->journal; }
    Q_INVOKABLE int soundPlays() const { return m_sounds->plays; }
    Q_INVOKABLE QStringList soundsOpened() const { return m_sounds->opened; }
    Q_INVOKABLE void addEntry(const QString &source, const QString &path, const QString &output,
                              bool isError)
    {
        m_logStore.append(LogEntry::make(source, path, output, isError));
    }
    Q_INVOKABLE QString savedTriggers() const
    {
        return QString::fromUtf8(m_viewModel->configStore().load().encode());
    }
    Q_INVOKABLE QUrl tempUrl(const QString &name) const
    {
        return QUrl::fromLocalFile(QDir::temp().filePath(name));
    }
    Q_INVOKABLE QString writeFile(const QString &name, const QString &text) const
    {
        QFile file(QDir::temp().filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(text.toUtf8());
        return file.fileName();
    }
    // An application installed for the user: a desktop file in the rig's XDG_DATA_HOME.
    Q_INVOKABLE QString installApplication(const QString &id, const QString &text) const
    {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/applications");
        QDir().mkpath(folder);
        QFile file(folder + u'/' + id + QStringLiteral(".desktop"));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(text.toUtf8());
        return file.fileName();
    }
    Q_INVOKABLE bool exists(const QUrl &url) const { return QFile::exists(url.toLocalFile()); }
    // The file holds, byte for byte in UTF-8, the export text of the current entries at
    // the export time its second line names.
    Q_INVOKABLE QString exportMismatch(const QUrl &url) const
    {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + url.toLocalFile();
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf8(bytes);
        const QString stamp = text.section(u'\n', 1, 1).mid(QStringLiteral("Exported: ").size());
        const QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!time.isValid())
            return QStringLiteral("no export time in ") + text.section(u'\n', 1, 1);
        const QByteArray expected = LogStore::exportText(m_logStore.entries(), time).toUtf8();
        return bytes == expected ? QString()
                                 : QStringLiteral("export differs:\n%1\n---\n%2")
                                       .arg(text, QString::fromUtf8(expected));
    }

    // The stand-in FileChooser portal on the rig's session bus; answer: the path its
    // "dialog" picks, or "cancel".
    Q_INVOKABLE QString startPortal(const QString &answer)
    {
        setPortalAnswer(answer);
        m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QUICK_TEST_SOURCE_DIR "/../support/fake-file-chooser-portal.py"),
             QStringLiteral("--answer"), portalAnswerFile()});
        if (!m_portal.waitForReadyRead(10000))
            return QStringLiteral("/usr/bin/python3 with Gio is needed: install python3-gi");
        const QByteArray ready = m_portal.readLine().trimmed();
        return ready == "ready" ? QString() : QString::fromUtf8(ready);
    }
    Q_INVOKABLE void setPortalAnswer(const QString &answer)
    {
        QFile file(portalAnswerFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(answer.toUtf8());
    }
    // The calls the portal received since the last look, each what the caller asked.
    Q_INVOKABLE QVariantList portalCalls()
    {
        QVariantList calls;
        for (const QByteArray &line : m_portal.readAll().split('\n'))
            if (!line.isEmpty())
                calls << QJsonDocument::fromJson(line).toVariant();
        return calls;
    }
    Q_INVOKABLE void stopPortal()
    {
        m_portal.kill();
        m_portal.waitForFinished(2000);
    }
    Q_INVOKABLE QString tempPath(const QString &name) const { return QDir::temp().filePath(name); }
    Q_INVOKABLE bool makeFolder(const QString &path) const { return QDir().mkpath(path); }

private:
    static USBDeviceInfo keyInfo(const QString &port, const QString &serial)
    {
        return DeskDevices::yubiKey(port, serial);
    }

    std::shared_ptr<FakeDeviceRegistry> m_registry = std::make_shared<FakeDeviceRegistry>();
    std::shared_ptr<FakeSettlingClock> m_clock = std::make_shared<FakeSettlingClock>();

    QString portalAnswerFile() const
    {
        return QDir::temp().filePath(QStringLiteral("portal-answer"));
    }

    QProcess m_portal;
    std::shared_ptr<SoundLog> m_sounds;
    std::shared_ptr<FakeWorkspace> m_workspace;
    LogStore m_logStore;
    // Declared last, so it is destroyed first, while the fakes and the log store still exist.
    std::unique_ptr<AppViewModel> m_viewModel;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Qt Quick Test calls this slot by name, once for each QML test file, before that file's tests
    // run.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Created on the first call and then reused, never deleted: a registered singleton
        // instance must outlive the engines that use it. Its state therefore carries over between
        // files until reset() is called.
        static TestContext *context = new TestContext;
        qmlRegisterSingletonInstance("Joltmate.Tests", 1, 0, "TestContext", context);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(Views, Setup)

#include "tst_Views.moc"
