#include "Platform/MappedPages.h"

#include <QFile>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

struct FileMapping {
    quintptr start = 0, end = 0;
};

// The process's read-only mappings of files: library code and constants, fonts. Devices
// are left out: their pages are no file's.
QList<FileMapping> readOnlyFileMappings()
{
    QList<FileMapping> mappings;
    QFile file(QStringLiteral("/proc/self/maps"));
    if (!file.open(QIODevice::ReadOnly))
        return mappings;
    bool lineStart = true;
    char line[4096];
    for (qint64 length; (length = file.readLine(line, sizeof line)) > 0;) {
        // The rest of an overlong line is no line of its own.
        if (!std::exchange(lineStart, line[length - 1] == '\n'))
            continue;
        // "start-end perms offset dev inode path"
        unsigned long long start = 0, end = 0;
        char perms[5] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %4s %*s %*s %*s %n", &start, &end, perms, &pathAt) == 3 &&
            pathAt > 0 && line[pathAt] == '/' && std::strncmp(line + pathAt, "/dev/", 5) != 0 &&
            perms[0] == 'r' && perms[1] == '-')
            mappings.append({quintptr(start), quintptr(end)});
    }
    return mappings;
}

// Which pages of a mapping we have mapped that are the file's own, not our private copy
// of one (relocations), from the kernel's page map. Empty when it cannot be read.
QBitArray residentPagesOf(int pagemap, const FileMapping &mapping, quintptr pageSize)
{
    constexpr quint64 present = 1ULL << 63, fileOrShared = 1ULL << 61;
    const qsizetype pages = qsizetype((mapping.end - mapping.start) / pageSize);
    QBitArray resident(pages);
    quint64 entries[512];
    for (qsizetype first = 0; first < pages;) {
        const qsizetype count = std::min<qsizetype>(pages - first, std::size(entries));
        const off_t at = off_t((mapping.start / pageSize + quintptr(first)) * sizeof(quint64));
        if (pread(pagemap, entries, size_t(count) * sizeof(quint64), at) !=
            ssize_t(count * qsizetype(sizeof(quint64))))
            return {};
        for (qsizetype i = 0; i < count; ++i) {
            if ((entries[i] & (present | fileOrShared)) == (present | fileOrShared))
                resident.setBit(first + i);
        }
        first += count;
    }
    return resident;
}

} // namespace

MappedPages::Resident MappedPages::residentFilePages()
{
    Resident resident;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return resident;
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    for (const FileMapping &m : readOnlyFileMappings())
        resident.insert(m.start, residentPagesOf(pagemap, m, pageSize));
    ::close(pagemap);
    return resident;
}

void MappedPages::releaseSince(const Resident &residentBefore)
{
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const Resident now = residentFilePages();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const QBitArray &resident = it.value();
        QBitArray before = residentBefore.value(it.key());
        if (before.size() != resident.size()) // not mapped then, or another mapping
            before = QBitArray(resident.size());
        const auto drop = [&](qsizetype from, qsizetype to) {
            if (from < to)
                madvise(reinterpret_cast<void *>(it.key() + quintptr(from) * pageSize),
                        size_t(to - from) * pageSize, MADV_DONTNEED);
        };
        qsizetype runStart = 0;
        for (qsizetype page = 0; page < resident.size(); ++page) {
            if (!resident.testBit(page) || before.testBit(page)) {
                drop(runStart, page);
                runStart = page + 1;
            }
        }
        drop(runStart, resident.size());
    }
    malloc_trim(0);
}
