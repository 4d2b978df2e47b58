#include "Platform/SystemLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace {

constexpr const char subsystem[] = "com.joltmate";

int priority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_INFO;
}

// "com.joltmate.USBTrigger" -> "USBTrigger"; other categories keep their full name.
const char *shortCategory(const char *category)
{
    const size_t prefix = sizeof(subsystem) - 1;
    if (category && std::strncmp(category, subsystem, prefix) == 0 && category[prefix] == '.')
        return category + prefix + 1;
    return category ? category : "default";
}

// Libraries' own debug chatter (Qt plugins use the default category) stays out of the log.
bool isChatter(QtMsgType type, const QMessageLogContext &context)
{
    return type == QtDebugMsg && (!context.category || std::strncmp(context.category, subsystem,
                                                                    sizeof(subsystem) - 1) != 0);
}

void toJournal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isChatter(type, context))
        return;
    const QByteArray text = message.toUtf8();
    sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", priority(type), "SUBSYSTEM=%s",
                    subsystem, "CATEGORY=%s", shortCategory(context.category), nullptr);
}

void toStderr(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isChatter(type, context))
        return;
    const QByteArray text = message.toUtf8();
    std::fprintf(stderr, "[%s] %s\n", shortCategory(context.category), text.constData());
    std::fflush(stderr);
}

} // namespace

namespace SystemLog {

void install()
{
    // systemd sets JOURNAL_STREAM for services whose output goes to the journal.
    qInstallMessageHandler(qEnvironmentVariableIsEmpty("JOURNAL_STREAM") ? toStderr : toJournal);
}

} // namespace SystemLog
