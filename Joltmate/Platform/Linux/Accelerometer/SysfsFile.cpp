/*
 * Reads and writes small files with plain system calls, opening and closing the descriptor within
 * each call. Failures come back as an empty result or false, so readers returning bytes or text do
 * not tell an empty file from an unreadable one.
 */
#include "Platform/Linux/Accelerometer/SysfsFile.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace SysfsFile {

std::vector<unsigned char> read(const QByteArray &path, std::size_t limit)
{
    std::vector<unsigned char> bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    unsigned char chunk[4096];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a negative count an error; either way the bytes gathered
        // so far are returned.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

QByteArray readText(const QByteArray &path)
{
    const std::vector<unsigned char> bytes = read(path, 256);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))
        .trimmed();
}

bool readNumber(const QByteArray &path, double *value)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[64];
    ssize_t n;
    do {
        n = ::read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    // from_chars ignores the process locale, which Qt sets from the environment.
    const char *begin = text;
    const char *end = text + n;
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped first.
    while (begin < end && (*begin == ' ' || *begin == '+'))
        ++begin;
    while (end > begin && (end[-1] == '\n' || end[-1] == ' ' || end[-1] == '\t'))
        --end;
    double parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    // The whole text must be the number: "12abc" is refused, and the caller's value stays
    // untouched.
    if (error != std::errc() || stop != end)
        return false;
    *value = parsed;
    return true;
}

bool write(const QByteArray &path, const QByteArray &value)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A sysfs attribute takes its value in a single write, so a short write counts as failure and
    // is not continued.
    const bool ok = ::write(fd, value.constData(), size_t(value.size())) == value.size();
    ::close(fd);
    return ok;
}

} // namespace SysfsFile
