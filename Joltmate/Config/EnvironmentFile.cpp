#include "Config/EnvironmentFile.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QFile>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Spaces and tabs only: other white space is part of the value.
QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace

namespace EnvironmentFile {

Values parse(const QString &text)
{
    Values values;
    // A file saved with CRLF endings reads the same as one with LF.
    const QStringList lines =
        QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = trimmed(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // "=" at the very start belongs to no key; the separator is the first "=" after it.
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line[keyStart] == QLatin1Char('='))
            ++keyStart;
        const qsizetype equals = line.indexOf(QLatin1Char('='), keyStart);
        if (equals < 0)
            continue;
        const QStringView key = QStringView(line).sliced(keyStart, equals - keyStart);
        const QStringView rest = QStringView(line).sliced(equals + 1);
        if (key.isEmpty() || rest.isEmpty())
            continue;
        values.insert(trimmed(key), trimmed(rest));
    }
    return values;
}

Values read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

const Values &environmentValues()
{
    static const Values values =
        read(QDir(Paths::resourcesDirectory()).filePath(QStringLiteral(".env")));
    return values;
}

std::optional<QUrl> contactURL(const Values &values)
{
    const auto found = values.constFind(QStringLiteral("CONTACT_URL"));
    if (found == values.cend())
        return std::nullopt;
    const QUrl url(*found, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace EnvironmentFile
