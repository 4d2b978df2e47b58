#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// The deployment's environment file (.env in the installed data folder): KEY = value lines
// that name the contact page and the update feed.
namespace EnvironmentFile {

using Values = QHash<QString, QString>;

// One KEY = value a line; blank lines, "#" comments and lines without a usable "=" are
// skipped, quotes are kept, a later key replaces an earlier one.
Values parse(const QString &text);
// The file's values; empty when it cannot be read.
Values read(const QString &path);

// The installed file's values, read once per process on first use.
const Values &environmentValues();

// CONTACT_URL as an address that can be opened: absent when missing or not a valid
// absolute URL.
std::optional<QUrl> contactURL(const Values &values = environmentValues());

} // namespace EnvironmentFile
