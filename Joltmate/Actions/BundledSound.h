#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// One file of the built-in sound folder ("Sounds" in the installed resources).
struct BundledSound {
    QString id;       // the file name without its last extension
    QString fileName; // with extension
    QUrl url;

    BundledSound(QString fileName, QUrl url);

    friend bool operator==(const BundledSound &, const BundledSound &) = default;

    // "camera_shutter" reads "Camera Shutter".
    QString displayName() const;

    // Read afresh from the folder on every call: accepted extensions only, sorted by file
    // name with plain code-point comparison.
    static QList<BundledSound> loadAll();
    // The sound named "alert", else the first listed one, else none.
    static std::optional<BundledSound> defaultSound();
    static QString folder();

    QJsonObject toJson() const;
    // Looks the file up in the built-in folder; a file that is not there gets /dev/null.
    static std::optional<BundledSound> fromJson(const QJsonValue &value);
};

size_t qHash(const BundledSound &sound, size_t seed = 0) noexcept;

// What the sound action loads its player from.
class SoundSource {
public:
    static SoundSource bundled(BundledSound sound) { return SoundSource(std::move(sound)); }
    // An absolute path; "" means no file.
    static SoundSource custom(QString path) { return SoundSource(std::move(path)); }

    const BundledSound *bundledSound() const { return std::get_if<BundledSound>(&m_value); }
    const QString *customPath() const { return std::get_if<QString>(&m_value); }

    friend bool operator==(const SoundSource &, const SoundSource &) = default;

    // {"bundled":{"_0":{"fileName":...}}} or {"custom":{"_0":"/path"}}.
    QJsonObject toJson() const;
    // The decoded source, or the decoding error's message in *error.
    static std::optional<SoundSource> fromJson(const QJsonValue &value, QString *error = nullptr);

private:
    explicit SoundSource(BundledSound sound) : m_value(std::move(sound)) {}
    explicit SoundSource(QString path) : m_value(std::move(path)) {}

    std::variant<BundledSound, QString> m_value;
};
