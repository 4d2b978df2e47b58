#pragma once

#include <QString>

// Redirects the process's standard output into a file while alive; text() reads what
// was written so far.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QString text();

private:
    int m_savedFd = -1;
    QString m_path;
};
