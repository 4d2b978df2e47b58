#pragma once

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

class LoginItem;

// The scalar settings, each written through to the settings file at assignment. The
// registered defaults live here in code and are never written.
class AppConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(double sensitivity READ sensitivity WRITE setSensitivity NOTIFY sensitivityChanged)
    Q_PROPERTY(bool detectionEnabled READ detectionEnabled WRITE setDetectionEnabled NOTIFY
                   detectionEnabledChanged)
    Q_PROPERTY(
        double slapCooldown READ slapCooldown WRITE setSlapCooldown NOTIFY slapCooldownChanged)
    Q_PROPERTY(
        QString soundFilePath READ soundFilePath WRITE setSoundFilePath NOTIFY soundFilePathChanged)
    Q_PROPERTY(QString shellScriptPath READ shellScriptPath WRITE setShellScriptPath NOTIFY
                   shellScriptPathChanged)
    Q_PROPERTY(QString appleScriptFilePath READ appleScriptFilePath WRITE setAppleScriptFilePath
                   NOTIFY appleScriptFilePathChanged)
    Q_PROPERTY(QString appleScriptInlineText READ appleScriptInlineText WRITE
                   setAppleScriptInlineText NOTIFY appleScriptInlineTextChanged)
    Q_PROPERTY(bool appleScriptSourceIsFile READ appleScriptSourceIsFile WRITE
                   setAppleScriptSourceIsFile NOTIFY appleScriptSourceIsFileChanged)
    Q_PROPERTY(QString openAppPath READ openAppPath WRITE setOpenAppPath NOTIFY openAppPathChanged)
    Q_PROPERTY(QString openAppBundleID READ openAppBundleID WRITE setOpenAppBundleID NOTIFY
                   openAppBundleIDChanged)
    // The built-in sound picked on the Actions tab, by file name ("chime.mp3"); empty: the
    // default sound.
    Q_PROPERTY(
        QString bundledSound READ bundledSound WRITE setBundledSound NOTIFY bundledSoundChanged)
    // While detection is paused for a while (the tray menu's hour), when the pause ends;
    // invalid when it is not. Kept so a restart in between stays paused until then.
    Q_PROPERTY(QDateTime detectionPausedUntil READ detectionPausedUntil WRITE
                   setDetectionPausedUntil NOTIFY detectionPausedUntilChanged)
    // A desktop notification for each failed action run.
    Q_PROPERTY(bool notifyOnFailure READ notifyOnFailure WRITE setNotifyOnFailure NOTIFY
                   notifyOnFailureChanged)
    // The desktop's autostart entry, not a key of the settings file: it reads back what the
    // desktop will do, also after the entry was removed by hand.
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)

public:
    static constexpr double defaultSensitivity = 0.2;
    static constexpr bool defaultDetectionEnabled = true;
    static constexpr double defaultSlapCooldown = 0.5;
    static constexpr bool defaultAppleScriptSourceIsFile = true;
    static constexpr bool defaultNotifyOnFailure = true;

    // Without a login item, "start at login" stays off: there is no facility behind it.
    explicit AppConfig(std::shared_ptr<LoginItem> loginItem = nullptr, QObject *parent = nullptr);
    ~AppConfig() override;

    double sensitivity() const { return m_sensitivity; }
    bool detectionEnabled() const { return m_detectionEnabled; }
    double slapCooldown() const { return m_slapCooldown; }
    QString soundFilePath() const { return m_soundFilePath; }
    QString shellScriptPath() const { return m_shellScriptPath; }
    QString appleScriptFilePath() const { return m_appleScriptFilePath; }
    QString appleScriptInlineText() const { return m_appleScriptInlineText; }
    bool appleScriptSourceIsFile() const { return m_appleScriptSourceIsFile; }
    QString openAppPath() const { return m_openAppPath; }
    QString openAppBundleID() const { return m_openAppBundleID; }
    bool startAtLogin() const { return m_startAtLogin; }
    bool notifyOnFailure() const { return m_notifyOnFailure; }
    QString bundledSound() const { return m_bundledSound; }
    QDateTime detectionPausedUntil() const { return m_detectionPausedUntil; }

    void setSensitivity(double value);
    void setDetectionEnabled(bool value);
    void setSlapCooldown(double value);
    void setSoundFilePath(const QString &value);
    void setShellScriptPath(const QString &value);
    void setAppleScriptFilePath(const QString &value);
    void setAppleScriptInlineText(const QString &value);
    void setAppleScriptSourceIsFile(bool value);
    void setOpenAppPath(const QString &value);
    void setOpenAppBundleID(const QString &value);
    void setNotifyOnFailure(bool value);
    void setBundledSound(const QString &value);
    // Stored in UTC as ISO 8601 text; an invalid time removes the key.
    void setDetectionPausedUntil(const QDateTime &value);
    // A failed write is logged and keeps the old state; the change signal still fires so a
    // switch that was flipped shows the state again.
    void setStartAtLogin(bool value);

Q_SIGNALS:
    void sensitivityChanged();
    void detectionEnabledChanged();
    void slapCooldownChanged();
    void soundFilePathChanged();
    void shellScriptPathChanged();
    void appleScriptFilePathChanged();
    void appleScriptInlineTextChanged();
    void appleScriptSourceIsFileChanged();
    void openAppPathChanged();
    void openAppBundleIDChanged();
    void startAtLoginChanged();
    void notifyOnFailureChanged();
    void bundledSoundChanged();
    void detectionPausedUntilChanged();

private:
    void refreshStartAtLogin();
    // T is deduced from both member and value, so the two must have exactly the same type:
    // m_sensitivity with a double gives T = double, while an int value would not compile. The body
    // is not in this header, so only the source file that defines the template can instantiate it.
    template <typename T>
    void assign(T &member, const T &value, const char *key, void (AppConfig::*changed)());

    std::unique_ptr<QSettings> m_settings;
    double m_sensitivity;
    bool m_detectionEnabled;
    double m_slapCooldown;
    QString m_soundFilePath;
    QString m_shellScriptPath;
    QString m_appleScriptFilePath;
    QString m_appleScriptInlineText;
    bool m_appleScriptSourceIsFile;
    QString m_openAppPath;
    QString m_openAppBundleID;
    bool m_notifyOnFailure;
    QString m_bundledSound;
    QDateTime m_detectionPausedUntil;
    std::shared_ptr<LoginItem> m_loginItem;
    bool m_startAtLogin;
};
