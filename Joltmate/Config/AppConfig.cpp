#include "Config/AppConfig.h"

#include "Platform/LoginItem.h"
#include "Platform/Paths.h"

#include <QLoggingCategory>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcAppConfig, "com.joltmate.AppConfig")

double readDouble(const QSettings &settings, const char *key, double fallback)
{
    // A missing key and text that is not a number both leave ok false, so either one gives the
    // fallback; a stored "0.5" gives 0.5.
    bool ok = false;
    const double value = settings.value(QLatin1String(key)).toDouble(&ok);
    return ok ? value : fallback;
}

// A threshold or a time: a hand-edited nan, inf or negative value would make detection
// never fire or fire without end, so it gives the default, once with a warning. Any other
// value is used as it is, far outside the sliders' ranges too.
double readMeasure(const QSettings &settings, const char *key, double fallback)
{
    const double value = readDouble(settings, key, fallback);
    if (std::isfinite(value) && value >= 0)
        return value;
    qCWarning(lcAppConfig).noquote()
        << QStringLiteral("The setting %1 in %2 is %3, not a finite number of zero or more: "
                          "the default %4 is used")
               .arg(QLatin1String(key), settings.fileName(),
                    settings.value(QLatin1String(key)).toString(), QString::number(fallback));
    return fallback;
}

bool readBool(const QSettings &settings, const char *key, bool fallback)
{
    // Only a missing key gives the fallback. A stored value is converted as it is, so "false" and
    // "0" read as false even when the fallback is true.
    const QVariant value = settings.value(QLatin1String(key));
    return value.isValid() ? value.toBool() : fallback;
}

QString readString(const QSettings &settings, const char *key)
{
    return settings.value(QLatin1String(key)).toString();
}

// The end of a timed pause. Text that is no time (a hand edit) counts as an end long
// passed, with a warning: the key is only there because detection was paused for a while,
// and a pause that never ends would leave detection off for good.
QDateTime readPauseEnd(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return {};
    const QDateTime end = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (end.isValid())
        return end.toUTC();
    qCWarning(lcAppConfig).noquote()
        << QStringLiteral("The setting %1 in %2 is %3, not a time: the pause counts as over")
               .arg(QLatin1String(key), settings.fileName(), value.toString());
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

AppConfig::AppConfig(std::shared_ptr<LoginItem> loginItem, QObject *parent)
    : QObject(parent),
      m_settings(std::make_unique<QSettings>(Paths::settingsFile(), QSettings::NativeFormat)),
      m_sensitivity(readMeasure(*m_settings, "sensitivity", defaultSensitivity)),
      m_detectionEnabled(readBool(*m_settings, "detectionEnabled", defaultDetectionEnabled)),
      m_slapCooldown(readMeasure(*m_settings, "slapCooldown", defaultSlapCooldown)),
      m_soundFilePath(readString(*m_settings, "soundFilePath")),
      m_shellScriptPath(readString(*m_settings, "shellScriptPath")),
      m_appleScriptFilePath(readString(*m_settings, "appleScriptFilePath")),
      m_appleScriptInlineText(readString(*m_settings, "appleScriptInlineText")),
      m_appleScriptSourceIsFile(
          readBool(*m_settings, "appleScriptSourceIsFile", defaultAppleScriptSourceIsFile)),
      m_openAppPath(readString(*m_settings, "openAppPath")),
      m_openAppBundleID(readString(*m_settings, "openAppBundleID")),
      m_notifyOnFailure(readBool(*m_settings, "notifyOnFailure", defaultNotifyOnFailure)),
      m_bundledSound(readString(*m_settings, "bundledSound")),
      m_detectionPausedUntil(readPauseEnd(*m_settings, "detectionPausedUntil")),
      m_loginItem(std::move(loginItem)), m_startAtLogin(m_loginItem && m_loginItem->isEnabled())
{
    if (m_loginItem)
        connect(m_loginItem.get(), &LoginItem::changed, this, &AppConfig::refreshStartAtLogin);
}

AppConfig::~AppConfig() = default;

template <typename T>
void AppConfig::assign(T &member, const T &value, const char *key, void (AppConfig::*changed)())
{
    // Compared before the assignment, since afterwards the two would be equal and no change could
    // be seen.
    const bool differs = !(member == value);
    member = value;
    // Written again even when equal; only a change notifies.
    m_settings->setValue(QLatin1String(key), value);
    // Writes the value out at once instead of waiting for QSettings to do so later. The signal
    // follows, so its slots find both the member and the file updated.
    m_settings->sync();
    if (differs)
        Q_EMIT(this->*changed)();
}

void AppConfig::setSensitivity(double value)
{
    assign(m_sensitivity, value, "sensitivity", &AppConfig::sensitivityChanged);
}

void AppConfig::setDetectionEnabled(bool value)
{
    assign(m_detectionEnabled, value, "detectionEnabled", &AppConfig::detectionEnabledChanged);
}

void AppConfig::setSlapCooldown(double value)
{
    assign(m_slapCooldown, value, "slapCooldown", &AppConfig::slapCooldownChanged);
}

void AppConfig::setSoundFilePath(const QString &value)
{
    assign(m_soundFilePath, value, "soundFilePath", &AppConfig::soundFilePathChanged);
}

void AppConfig::setShellScriptPath(const QString &value)
{
    assign(m_shellScriptPath, value, "shellScriptPath", &AppConfig::shellScriptPathChanged);
}

void AppConfig::setAppleScriptFilePath(const QString &value)
{
    assign(m_appleScriptFilePath, value, "appleScriptFilePath",
           &AppConfig::appleScriptFilePathChanged);
}

void AppConfig::setAppleScriptInlineText(const QString &value)
{
    assign(m_appleScriptInlineText, value, "appleScriptInlineText",
           &AppConfig::appleScriptInlineTextChanged);
}

void AppConfig::setAppleScriptSourceIsFile(bool value)
{
    assign(m_appleScriptSourceIsFile, value, "appleScriptSourceIsFile",
           &AppConfig::appleScriptSourceIsFileChanged);
}

void AppConfig::setOpenAppPath(const QString &value)
{
    assign(m_openAppPath, value, "openAppPath", &AppConfig::openAppPathChanged);
}

void AppConfig::setOpenAppBundleID(const QString &value)
{
    assign(m_openAppBundleID, value, "openAppBundleID", &AppConfig::openAppBundleIDChanged);
}

void AppConfig::setNotifyOnFailure(bool value)
{
    assign(m_notifyOnFailure, value, "notifyOnFailure", &AppConfig::notifyOnFailureChanged);
}

void AppConfig::setBundledSound(const QString &value)
{
    assign(m_bundledSound, value, "bundledSound", &AppConfig::bundledSoundChanged);
}

void AppConfig::setDetectionPausedUntil(const QDateTime &value)
{
    const QDateTime end = value.isValid() ? value.toUTC() : QDateTime();
    const QLatin1String key("detectionPausedUntil");
    // Absent means not paused, as in files written before the key existed.
    if (end.isValid())
        m_settings->setValue(key, end.toString(Qt::ISODateWithMs));
    else
        m_settings->remove(key);
    m_settings->sync();
    if (end == m_detectionPausedUntil && end.isValid() == m_detectionPausedUntil.isValid())
        return;
    m_detectionPausedUntil = end;
    Q_EMIT detectionPausedUntilChanged();
}

void AppConfig::setStartAtLogin(bool value)
{
    if (!m_loginItem) {
        qCWarning(lcAppConfig) << "Start at login: this system offers no autostart";
        Q_EMIT startAtLoginChanged();
        return;
    }
    if (const std::optional<QString> error = m_loginItem->setEnabled(value)) {
        qCWarning(lcAppConfig).noquote() << "Start at login:" << *error;
        m_startAtLogin = m_loginItem->isEnabled();
        Q_EMIT startAtLoginChanged();
        return;
    }
    refreshStartAtLogin();
}

void AppConfig::refreshStartAtLogin()
{
    const bool enabled = m_loginItem && m_loginItem->isEnabled();
    if (enabled == m_startAtLogin)
        return;
    m_startAtLogin = enabled;
    Q_EMIT startAtLoginChanged();
}
