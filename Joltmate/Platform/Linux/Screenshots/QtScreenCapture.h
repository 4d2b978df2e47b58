#pragma once

#include "Platform/ScreenCapture.h"

// Grabs each QScreen of the running QGuiApplication on the main thread (the grab itself
// is a quick copy) and encodes and writes the PNG files on a worker thread. X11 needs no
// permission; without a display the capture cannot start.
class QtScreenCapture : public ScreenCapture {
public:
    bool hasPermission() override { return true; }
    void requestPermission() override {}
    int screenCount() override;
    QCoro::Task<CaptureResult> capture(QStringList paths) override;
};
