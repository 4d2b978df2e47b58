#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

// Small sysfs files: attributes, report descriptors.
namespace SysfsFile {

// The file whole, up to limit bytes; empty on failure.
std::vector<unsigned char> read(const QByteArray &path, std::size_t limit = 65536);
// The file's text without surrounding white space; empty on failure.
QByteArray readText(const QByteArray &path);
// One number, parsed without the process locale; reads into the stack so polling allocates
// nothing.
bool readNumber(const QByteArray &path, double *value);
bool write(const QByteArray &path, const QByteArray &value);

} // namespace SysfsFile
