#pragma once

#include <QBitArray>
#include <QHash>

// The memory a closed window leaves behind, given back to the system.
namespace MappedPages {

// For each read-only file mapping (library code and constants, fonts), by its start: the
// file pages we have mapped.
using Resident = QHash<quintptr, QBitArray>;
Resident residentFilePages();

// Gives back the heap glibc keeps after frees, and our mappings of the library and font
// pages read in since residentBefore was taken (those not mapped then). The pages are the
// files' own and stay in the page cache, where nothing maps them any more and the kernel
// reclaims them first; the next use maps them again with minor faults. Pages of our own (a
// private mapping's relocated pages) are never dropped: that would revert them to the
// file's bytes.
void releaseSince(const Resident &residentBefore);

} // namespace MappedPages
