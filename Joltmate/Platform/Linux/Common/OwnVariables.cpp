/*
 * Keeps a process-wide list of the names of environment variables the program sets for itself, so
 * that they can be recognised and left out of what child processes inherit.
 */
#include "Platform/Linux/Common/OwnVariables.h"

#include "Platform/Linux/Audio/MediaBackendDecoder.h"
#include "Platform/Paths.h"
#include "Platform/Platform.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Written before threads exist and only read afterwards.
std::vector<std::string> &names()
{
    static std::vector<std::string> list;
    return list;
}

} // namespace

void OwnVariables::set(const char *name, const char *value)
{
    ::setenv(name, value, 1);
    // Setting a name again replaces its value but lists it once.
    for (const std::string &known : names())
        if (known == name)
            return;
    names().emplace_back(name);
}

bool OwnVariables::isOwn(std::string_view entry)
{
    // With FOO listed, "FOO=1" matches; "FOOBAR=1" has 'B' at index 3, and a bare "FOO" fails the
    // size check that keeps that index in range.
    for (const std::string &name : names())
        if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
            return true;
    return false;
}

void OwnVariables::removeFrom(QProcessEnvironment &environment)
{
    for (const std::string &name : names())
        environment.remove(QString::fromStdString(name));
}

QProcessEnvironment OwnVariables::forChildren()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Edits a copy: this process keeps its variables.
    removeFrom(environment);
    return environment;
}

void Platform::setOwnVariables()
{
    Paths::ensureHome();
    MediaBackendDecoder::chooseBackend();
}
