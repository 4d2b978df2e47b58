#pragma once

#include "Platform/LoginItem.h"

#include <QFileSystemWatcher>

// A desktop entry in $XDG_CONFIG_HOME/autostart, as freedesktop autostart has
// desktops start it at login. On = the entry exists and is not hidden or disabled.
class XdgAutostart : public LoginItem {
    Q_OBJECT

public:
    // entryPath: the autostart file; program: the absolute path the entry starts.
    XdgAutostart(QString entryPath, QString program, QObject *parent = nullptr);

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

    // The entry's text for `program`.
    static QByteArray entryText(const QString &program);

private:
    void watchFolder();

    QString m_entryPath;
    QString m_program;
    QFileSystemWatcher m_watcher;
};
