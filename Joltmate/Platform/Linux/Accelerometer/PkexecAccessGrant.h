#pragma once

#include "Platform/AccessGrant.h"

#include <memory>

class ProcessLauncher;

// Runs Joltmate's helper (libexec/joltmate/joltmate-grant-accelerometer) as root through
// pkexec, whose polkit agent asks for the administrator's password; the helper installs
// the udev rule and re-triggers the devices.
class PkexecAccessGrant : public AccessGrant {
public:
    // helperPath empty: the helper installed beside the program.
    explicit PkexecAccessGrant(std::shared_ptr<ProcessLauncher> launcher,
                               QString helperPath = QString());

    QCoro::Task<AccessGrantResult> grantAccelerometerAccess() override;

    // ../libexec/joltmate/joltmate-grant-accelerometer from the program's folder (or the
    // folder given), absolute: the path polkit's action names.
    static QString installedHelperPath(const QString &programDir = {});

private:
    std::shared_ptr<ProcessLauncher> m_launcher;
    QString m_helperPath;
};
