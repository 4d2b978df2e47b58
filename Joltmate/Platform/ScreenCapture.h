#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// How one capture ended: launchError when it could not start at all, writeError when a
// picture was taken but a file could not be written (that file is then not there),
// otherwise the exit status (0 on success) with a description of what went wrong.
// denied: the user or the desktop refused the capture; nothing was written.
struct CaptureResult {
    std::optional<QString> launchError;
    int status = 0;
    QString description;
    std::optional<QString> writeError = std::nullopt;
    bool denied = false;
};

// Writes one PNG picture per screen.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    virtual bool hasPermission() = 0;
    // May show the system's prompt; the answer counts from the next capture on.
    virtual void requestPermission() = 0;
    virtual int screenCount() = 0;
    // paths[i] receives screen i; completes once every file is written or the capture
    // failed. Never blocks the calling thread while encoding and writing.
    virtual QCoro::Task<CaptureResult> capture(QStringList paths) = 0;
};
