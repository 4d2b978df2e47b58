#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString applicationSupportDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("Joltmate"));
    QDir().mkpath(folder);
    return folder;
}

QString desktopDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::home().filePath(QStringLiteral("Desktop")) : desktop;
}

QString settingsFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Joltmate/Joltmate.conf"));
}

QString resourcesDirectory()
{
    if (const QByteArray overridden = qgetenv("JOLTMATE_DATA_DIR"); !overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    return QDir(appDir).filePath(QStringLiteral("../" JOLTMATE_DATA_SUBDIR));
}

QString instanceLockFile()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString()
                             : QDir(runtime).filePath(QStringLiteral("com.joltmate.Joltmate.lock"));
}

QString autostartFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("autostart/com.joltmate.Joltmate.desktop"));
}

} // namespace Paths
