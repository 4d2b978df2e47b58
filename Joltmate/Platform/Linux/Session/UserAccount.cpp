/*
 * Reads the home folder from the user database for the real user id, not from $HOME, and gives an
 * empty string when there is none.
 */
#include "Platform/UserAccount.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

QString UserAccount::homeFolder()
{
    const struct passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}
