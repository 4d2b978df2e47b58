#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// How one capture ended: launchError when it could not start at all, otherwise the exit
// status (0 on success) with a description of what went wrong.
struct CaptureResult {
    std::optional<QString> launchError;
    int status = 0;
    QString description;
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
