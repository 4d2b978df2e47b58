/*
 * Lists the built-in sounds and converts sound choices to and from JSON. Only the file name of a
 * built-in sound is saved; decoding looks it up again in the current sound folder, so the URL
 * follows the installation. A choice is either such a sound or a custom path, written as an object
 * with one key naming the case. Decoding fails on a wrong shape but not on a missing file.
 */
#include "Actions/BundledSound.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonValue>

#include <algorithm>

namespace {

const QStringList acceptedExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"),
                                     QStringLiteral("wav"), QStringLiteral("aiff"),
                                     QStringLiteral("caf")};

// Only a dot after the first character counts: "alert.mp3" gives "alert" and "a.b.wav" gives
// "a.b", while ".mp3" stays whole.
QString withoutLastExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Uses the same dot rule as withoutLastExtension, so ".mp3" has no extension and loadAll leaves it
// out.
QString lastExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

const QString wrongKeyCount = QStringLiteral("Invalid number of keys found, expected one.");

} // namespace

BundledSound::BundledSound(QString fileName, QUrl url)
    : id(withoutLastExtension(fileName)), fileName(std::move(fileName)), url(std::move(url))
{}

QString BundledSound::displayName() const
{
    QString name = id;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words = name.split(QLatin1Char(' '));
    // The rest of each word is lowered, so "BIG_bell" reads "Big Bell". Doubled underscores yield
    // an empty word, which is skipped but keeps its space in the join.
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString BundledSound::folder()
{
    const QString resources = Paths::resourcesDirectory();
    return resources.isEmpty() ? QString() : QDir(resources).filePath(QStringLiteral("Sounds"));
}

QList<BundledSound> BundledSound::loadAll()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    const QDir sounds(dir);
    if (!sounds.exists() || !sounds.isReadable())
        return {};
    // Hidden files and subfolders are judged by their extension alone.
    QStringList names = sounds.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([](const QString &name) {
        // The extension is lowered before the lookup because the list holds lower-case entries and
        // contains() is case-sensitive; "Ding.MP3" passes.
        return !acceptedExtensions.contains(lastExtension(name).toLower());
    });
    std::sort(names.begin(), names.end()); // QString's operator< compares code points
    QList<BundledSound> result;
    result.reserve(names.size());
    for (const QString &name : std::as_const(names))
        result.append(BundledSound(name, QUrl::fromLocalFile(sounds.filePath(name))));
    return result;
}

std::optional<BundledSound> BundledSound::defaultSound()
{
    const QList<BundledSound> all = loadAll();
    for (const BundledSound &sound : all) {
        // The id carries no extension, so "alert.caf" and "alert.mp3" both match and the sorted
        // order picks the first. Case matters: "Alert.mp3" does not match.
        if (sound.id == QLatin1String("alert"))
            return sound;
    }
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QJsonObject BundledSound::toJson() const
{
    return {{QStringLiteral("fileName"), fileName}};
}

std::optional<BundledSound> BundledSound::fromJson(const QJsonValue &value)
{
    const QJsonValue name = value.toObject().value(QLatin1String("fileName"));
    if (!value.isObject() || !name.isString())
        return std::nullopt;
    const QString fileName = name.toString();
    // Stands in until a real file is found, so a sound whose file is gone still decodes and keeps
    // its name for the next save.
    QUrl url = QUrl::fromLocalFile(QStringLiteral("/dev/null"));
    // A name with a folder part would reach outside the built-in folder.
    if (const QString dir = folder(); !dir.isEmpty() && !fileName.contains(QLatin1Char('/'))) {
        const QFileInfo candidate(QDir(dir).filePath(fileName));
        // An empty name or ".." contains no slash but resolves to a folder, so this test leaves it
        // at /dev/null.
        if (candidate.isFile())
            url = QUrl::fromLocalFile(candidate.filePath());
    }
    return BundledSound(fileName, url);
}

size_t qHash(const BundledSound &sound, size_t seed) noexcept
{
    // Covers the same three fields as the defaulted operator==, so equal sounds hash alike; a
    // field added to the struct takes part in equality automatically but not here.
    return qHashMulti(seed, sound.id, sound.fileName, sound.url);
}

QJsonObject SoundSource::toJson() const
{
    if (const BundledSound *sound = bundledSound())
        return {{QStringLiteral("bundled"), QJsonObject{{QStringLiteral("_0"), sound->toJson()}}}};
    // The variant has just two alternatives, so when it holds no bundled sound the path pointer is
    // set.
    return {{QStringLiteral("custom"), QJsonObject{{QStringLiteral("_0"), *customPath()}}}};
}

std::optional<SoundSource> SoundSource::fromJson(const QJsonValue &value, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<SoundSource> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("Expected an object."));
    const QJsonObject object = value.toObject();
    if (object.size() != 1)
        return fail(wrongKeyCount);
    const QString key = object.begin().key();
    const QJsonValue payload = object.begin().value().toObject().value(QLatin1String("_0"));
    if (key == QLatin1String("custom")) {
        if (!payload.isString())
            return fail(QStringLiteral("Expected a string under \"_0\"."));
        return custom(payload.toString());
    }
    if (key == QLatin1String("bundled")) {
        auto sound = BundledSound::fromJson(payload);
        // Reached when the payload is no object or has no string "fileName"; a name without a
        // matching file does not end here.
        if (!sound)
            return fail(QStringLiteral("Expected a sound object under \"_0\"."));
        return bundled(std::move(*sound));
    }
    return fail(QStringLiteral("Unknown case \"%1\".").arg(key));
}
