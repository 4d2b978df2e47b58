#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// What the user is asked to choose: a file to open, or where to save one.
struct FileChoiceRequest {
    bool save = false;
    QString title;
    QString acceptLabel;
    // Save only: the name offered.
    QString suggestedName;
    // An existing folder to start in; empty: the chooser's own choice.
    QString folder;
    // Each a readable name and its glob patterns ("*.mp3").
    QList<std::pair<QString, QStringList>> filters;
    // The window the chooser belongs to, as the desktop names it ("x11:1e00004"); may be empty.
    QString parentWindow;
};

struct FileChoice {
    enum class Outcome { chosen, cancelled, unavailable };
    Outcome outcome = Outcome::cancelled;
    QString path;
    // unavailable: why the desktop's chooser could not be asked.
    QString reason;
};

// The desktop's own file chooser.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Completes when the user has chosen or cancelled, or at once when there is no chooser.
    virtual QCoro::Task<FileChoice> choose(FileChoiceRequest request) = 0;
};
