#pragma once

#include "Platform/ProcessLauncher.h"

// Starts children with posix_spawn: glibc's vfork-style clone shares our memory instead of
// copying the page tables of a large Qt process, which fork() and so QProcess do.
class PosixSpawnLauncher : public ProcessLauncher {
public:
    std::unique_ptr<ChildProcess> start(const ChildProcessRequest &request,
                                        QString *error) override;
};
