#include "Views/SettingsWindow.h"

#include "AppViewModel.h"
#include "Logging/LogStore.h"
#include "Views/QuickRenderer.h"

#include <QBitArray>
#include <QFile>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

Q_IMPORT_QML_PLUGIN(Joltmate_ViewsPlugin)

Q_LOGGING_CATEGORY(lcSettingsWindow, "com.joltmate.SettingsWindow")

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
QBitArray residentFilePages(int pagemap, const FileMapping &mapping, quintptr pageSize)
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

// For each read-only file mapping, by its start: the file pages we have mapped.
QHash<quintptr, QBitArray> residentFilePages()
{
    QHash<quintptr, QBitArray> resident;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return resident;
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    for (const FileMapping &m : readOnlyFileMappings())
        resident.insert(m.start, residentFilePages(pagemap, m, pageSize));
    ::close(pagemap);
    return resident;
}

// Gives back what the window left behind once it and its engine are gone: the heap glibc
// keeps after frees, and our mappings of the library and font pages the window read in
// (those that were not mapped before it first opened). The pages are the files' own and
// stay in the page cache, where nothing maps them any more and the kernel reclaims them
// first; the next opening maps them again with minor faults. Pages of our own (a private
// mapping's relocated pages) are never dropped: that would revert them to the file's bytes.
void releaseWhatTheWindowLeft(const QHash<quintptr, QBitArray> &residentBefore)
{
    const auto pageSize = quintptr(sysconf(_SC_PAGESIZE));
    const QHash<quintptr, QBitArray> now = residentFilePages();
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

} // namespace

SettingsWindow::SettingsWindow(AppViewModel *viewModel, LogStore *logStore, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_logStore(logStore)
{}

SettingsWindow::~SettingsWindow()
{
    // A window destroyed while shown hides itself on the way: that is no closing.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        delete m_window;
    }
}

bool SettingsWindow::open()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return true;
    }
    // The library pages mapped before the window first opened: on closing, the others are
    // what the window read in. Taken once, before the first opening.
    if (m_residentBeforeOpen.isEmpty())
        m_residentBeforeOpen = residentFilePages();
    if (!m_engine) {
        QuickRenderer::chooseBeforeFirstWindow();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    QQmlComponent component(m_engine.get(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Joltmate/Views/SettingsView.qml")));
    // Qt 6.4 crashes when asked to create a component that failed to load.
    if (!component.isReady()) {
        qCCritical(lcSettingsWindow, "Cannot load the settings window: %s",
                   qPrintable(component.errorString()));
        return false;
    }
    QObject *object = component.createWithInitialProperties({
        {QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(m_viewModel)},
        {QStringLiteral("logStore"), QVariant::fromValue<QObject *>(m_logStore)},
        {QStringLiteral("hasTray"), m_hasTray},
    });
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCCritical(lcSettingsWindow, "Cannot create the settings window: %s",
                   qPrintable(component.errorString()));
        delete object;
        return false;
    }
    m_window = window;
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible || window != m_window)
            return;
        m_window = nullptr;
        window->deleteLater();
        // The engine goes too, after the window (deletions run in posting order): its type
        // caches are most of what an opened window leaves behind, and building it again
        // costs little.
        m_engine.release()->deleteLater();
        // Deferred deletions run in posting order: this one runs when both are gone.
        auto *release = new QObject(this);
        connect(release, &QObject::destroyed,
                [before = m_residentBeforeOpen] { releaseWhatTheWindowLeft(before); });
        release->deleteLater();
        Q_EMIT closed();
    });
    window->show();
    window->raise();
    window->requestActivate();
    return true;
}

void SettingsWindow::setHasTray(bool hasTray)
{
    m_hasTray = hasTray;
    if (m_window)
        m_window->setProperty("hasTray", hasTray);
}

void SettingsWindow::close()
{
    if (m_window)
        m_window->close();
}
