#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AccessGrant;
class AppViewModel;
class DesktopIntegration;
class Permissions;
class QQuickView;
struct AccessGrantResult;

// The welcome window shown at start when this session does not let Joltmate control other
// applications' windows. It is created when shown and kept after it closes.
class WelcomeWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program creates the welcome window")
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QString missingText READ missingText CONSTANT)
    Q_PROPERTY(QString footnoteText READ footnoteText CONSTANT)
    // The accelerometer row's button: shown while the accelerometer is not readable and a
    // grant is possible, busy while one runs, its outcome as the row's status.
    Q_PROPERTY(bool canGrantAccess READ canGrantAccess CONSTANT)
    Q_PROPERTY(bool grantRunning READ grantRunning NOTIFY grantChanged)
    Q_PROPERTY(QString grantOutcome READ grantOutcome NOTIFY grantChanged)
    // What the session allows, as last asked: when a view starts watching (comes on screen),
    // every 2 s while it does, and right after a grant.
    Q_PROPERTY(bool windowControl READ windowControl NOTIFY stateChanged)
    Q_PROPERTY(int accelerometerAccess READ accelerometerAccess NOTIFY stateChanged)
    Q_PROPERTY(bool watched READ watched WRITE setWatched NOTIFY watchedChanged)
    // The trust row's own button where the desktop needs a component of ours turned on
    // (GNOME Shell's extension): why, the button's title, and the last attempt's outcome.
    Q_PROPERTY(bool hasIntegration READ hasIntegration CONSTANT)
    Q_PROPERTY(QString integrationNeededText READ integrationNeededText CONSTANT)
    Q_PROPERTY(QString integrationTitle READ integrationTitle CONSTANT)
    Q_PROPERTY(QString integrationOutcome READ integrationOutcome NOTIFY integrationChanged)
    Q_PROPERTY(QString integrationFootnote READ integrationFootnote CONSTANT)

public:
    // The accelerometer row's states.
    enum AccelerometerState { Readable, NotReadable, Unknown };
    Q_ENUM(AccelerometerState)

    // grant null: no button. viewModel given: its slap source is started again after a
    // grant. integration null: the trust row points to the help page instead.
    explicit WelcomeWindow(Permissions *permissions, std::shared_ptr<AccessGrant> grant = {},
                           AppViewModel *viewModel = nullptr,
                           std::shared_ptr<DesktopIntegration> integration = {},
                           QObject *parent = nullptr);
    ~WelcomeWindow() override;

    // Centred, 500 × 500, above ordinary windows, brought to the front.
    bool show();
    QQuickView *view() const { return m_view.get(); }

    // The application's own name and "version (build)", with the defaults for none.
    static QString applicationName();
    static QString versionText();
    static QString introText();
    static QString missingText();
    static QString footnoteText();

    Q_INVOKABLE bool canControlOtherWindows() const;
    Q_INVOKABLE int accelerometerState() const;
    // The help page we ship: which sessions allow window control.
    Q_INVOKABLE void openAccessibilitySettings() const;
    Q_INVOKABLE void close();

    bool windowControl() const { return m_windowControl; }
    int accelerometerAccess() const { return m_accelerometerAccess; }
    bool watched() const { return m_poll.isActive(); }
    void setWatched(bool watched);

    bool canGrantAccess() const { return bool(m_grant); }
    bool grantRunning() const { return m_grantRunning; }
    QString grantOutcome() const { return m_grantOutcome; }
    // Installs the udev rule through the platform's grant (the administrator's password),
    // then starts the slap source. One grant at a time.
    Q_INVOKABLE void grantAccelerometerAccess();
    // The end of a grant: its outcome for the row, and the slap source on success.
    void finishGrant(const AccessGrantResult &result);

    bool hasIntegration() const { return bool(m_integration); }
    QString integrationNeededText() const;
    QString integrationTitle() const;
    // In place of the footnote that points to another session.
    QString integrationFootnote() const;
    QString integrationOutcome() const { return m_integrationOutcome; }
    Q_INVOKABLE void enableIntegration();

Q_SIGNALS:
    void grantChanged();
    void stateChanged();
    void watchedChanged();
    void integrationChanged();

private:
    // Asks the session again; notifies when an answer changed.
    void refreshState();

    Permissions *m_permissions;
    std::shared_ptr<AccessGrant> m_grant;
    AppViewModel *m_viewModel;
    std::shared_ptr<DesktopIntegration> m_integration;
    bool m_grantRunning = false;
    QString m_grantOutcome;
    bool m_windowControl = false;
    int m_accelerometerAccess = Unknown;
    QTimer m_poll;
    QString m_integrationOutcome;
    std::unique_ptr<QQuickView> m_view;
};
