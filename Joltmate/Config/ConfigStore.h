#pragma once

#include "Core/JsonFile.h"
#include "Core/TriggerSettings.h"

#include <QString>

// triggers.json: forgiving reads (anything unreadable gives the defaults, and is kept aside
// at the next save); saves are synchronous and whole-or-nothing, a failure is logged.
class ConfigStore {
public:
    ConfigStore();
    explicit ConfigStore(const QString &folder);

    QString fileURL() const { return m_file.path(); }

    TriggerSettings load();
    void save(const TriggerSettings &settings);

private:
    JsonFile m_file;
};
