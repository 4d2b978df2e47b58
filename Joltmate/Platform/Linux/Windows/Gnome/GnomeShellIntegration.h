#pragma once

#include "Platform/DesktopIntegration.h"

#include <QStringList>

#include <memory>
#include <optional>

class GnomeShellExtension;

// Turns on Joltmate's GNOME Shell extension: where GNOME Shell does not know it (no
// package copy in share/gnome-shell/extensions), the form that matches the Shell's version
// is copied from Joltmate's data folder into the user's extensions folder; then the Shell
// is asked to enable it, or, for a copy it has not found yet, it is added to the
// org.gnome.shell enabled-extensions setting, which the Shell reads at the next login.
class GnomeShellIntegration : public DesktopIntegration {
public:
    // The Shell's extension states (GNOME's ExtensionState) that matter here.
    enum ShellState { enabledState = 1, disabledState = 2, errorState = 3 };

    GnomeShellIntegration(std::shared_ptr<GnomeShellExtension> extension, QString formsDirectory,
                          QString userExtensionsDirectory);

    QString neededText() const override { return neededSentence(); }
    QString enableTitle() const override { return buttonTitle(); }
    static QString neededSentence();
    static QString buttonTitle();
    Outcome enable() override;

    // "legacy" for GNOME 43-44, "module" for 45 and later.
    static QString formFor(const QString &shellVersion);

private:
    // Nullopt when the Shell does not answer; empty when it does not know the extension.
    std::optional<QVariantMap> extensionInfo(QString *error);
    std::optional<QString> shellVersion(QString *error);
    std::optional<QString> install(QString *error);
    bool addToEnabledSetting(QString *error);
    bool waitUntilAnswering();

    std::shared_ptr<GnomeShellExtension> m_extension;
    QString m_formsDirectory;
    QString m_userExtensionsDirectory;
};
