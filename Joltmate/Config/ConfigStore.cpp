/*
 * Loads and saves the trigger settings through one JsonFile, which has to be the same object for
 * both because it remembers undecodable bytes until the next save.
 */
#include "Config/ConfigStore.h"

#include "Platform/Paths.h"

#include <QDir>

ConfigStore::ConfigStore() : ConfigStore(Paths::applicationSupportDirectory()) {}

ConfigStore::ConfigStore(const QString &folder)
    : m_file(QDir(folder).filePath(QStringLiteral("triggers.json")))
{
    JsonFile::createFolder(folder);
    m_file.removeStaleTemporaries();
}

TriggerSettings ConfigStore::load()
{
    const auto bytes = m_file.read();
    if (!bytes)
        return TriggerSettings::defaults();
    if (const auto settings = TriggerSettings::decode(*bytes))
        return *settings;
    // Blank content is not remembered, so the next save simply replaces it.
    m_file.markUnreadable(*bytes);
    return TriggerSettings::defaults();
}

void ConfigStore::save(const TriggerSettings &settings)
{
    m_file.write(settings.encode());
}
