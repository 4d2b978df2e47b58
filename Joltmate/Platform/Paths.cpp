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

} // namespace Paths
