#include "Core/JsonFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcJsonFile, "com.joltmate.JsonFile")

JsonFile::JsonFile(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> JsonFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void JsonFile::markUnreadable(QByteArray content)
{
    // An empty file holds nothing worth keeping.
    if (!content.trimmed().isEmpty())
        m_unreadable = std::move(content);
}

bool JsonFile::keepUnreadableAside()
{
    QString target = m_path + QStringLiteral(".unreadable");
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".unreadable.%1").arg(n);
    QSaveFile aside(target);
    if (!aside.open(QIODevice::WriteOnly) || aside.write(*m_unreadable) != m_unreadable->size() ||
        !aside.commit()) {
        qCCritical(lcJsonFile).noquote()
            << QFileInfo(m_path).fileName() << "could not be read and its content could not be"
            << "kept aside; it is left in place";
        return false;
    }
    qCCritical(lcJsonFile).noquote()
        << QFileInfo(m_path).fileName() << "could not be read; its content is kept as" << target;
    m_unreadable.reset();
    return true;
}

bool JsonFile::write(const QByteArray &bytes)
{
    // Never overwrite content we could not keep aside.
    if (m_unreadable && !keepUnreadableAside())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
