#pragma once

#include <QProcessEnvironment>

#include <string_view>

// The environment variables Joltmate sets for itself (its media backend, its headless
// display). They are set while the process still has one thread, since glibc's setenv is
// not safe beside a getenv on another thread, and never changed afterwards. Programs we
// start get the user's environment without them.
namespace OwnVariables {

// Only before any thread starts: from main() or a static initialiser.
void set(const char *name, const char *value);
// Whether an environ entry ("NAME=value") is one of ours.
bool isOwn(std::string_view entry);
void removeFrom(QProcessEnvironment &environment);
// The process environment as a child should see it.
QProcessEnvironment forChildren();

} // namespace OwnVariables
