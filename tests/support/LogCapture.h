#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects diagnostics of the "com.joltmate." categories while alive; others pass through.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    // Messages of one category ("com.joltmate.X" or just "X").
    QStringList messages(const QString &category) const;
    void clear();
};
