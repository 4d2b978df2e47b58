#pragma once

#include "Platform/WindowList.h"

// The program's Qt top-level windows; a close event on any of them is a window closing.
class QtWindowList : public WindowList {
    Q_OBJECT

public:
    // Watches every window of the running QGuiApplication.
    explicit QtWindowList(QObject *parent = nullptr);

    QList<Window> windows() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
