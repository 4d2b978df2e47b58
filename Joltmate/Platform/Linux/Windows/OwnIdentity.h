#pragma once

#include <QGuiApplication>
#include <QString>

namespace OwnIdentity {

// This program's application id as every workspace sees it: its desktop-file id, which its
// windows carry (WM_CLASS, app_id).
inline QString desktopFileId()
{
    const QString desktopFile = QGuiApplication::desktopFileName();
    return desktopFile.isEmpty() ? QStringLiteral("joltmate") : desktopFile;
}

} // namespace OwnIdentity
