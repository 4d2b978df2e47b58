// Qt Multimedia and its ffmpeg backend live in joltmate-media.so, loaded at the first sound
// only they read: a program sitting in the tray maps none of them.
#include "Platform/Linux/Audio/MediaBackendDecoder.h"
#include "Platform/Linux/Audio/SoundFile.h"
#include "Platform/Linux/Common/OwnVariables.h"
#include "Platform/Paths.h"

#include <QLibrary>

// Defined where the decoder is linked in whole (the tests); otherwise the library has it.
extern "C" void joltmate_decode_with_media_backend(const QString &path,
                                                   std::shared_ptr<const SoundFile> *sound,
                                                   QString *error) __attribute__((weak));

namespace {

using Decode = void (*)(const QString &, std::shared_ptr<const SoundFile> *, QString *);

} // namespace

void MediaBackendDecoder::chooseBackend()
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        OwnVariables::set("QT_MEDIA_BACKEND", "ffmpeg");
}

std::shared_ptr<const SoundFile> MediaBackendDecoder::decode(const QString &path, QString *error)
{
    static QString failure;
    static const Decode decode = []() -> Decode {
        if (joltmate_decode_with_media_backend)
            return joltmate_decode_with_media_backend;
        // Kept loaded: the backend it brings is kept loaded too.
        QLibrary library(Paths::privateLibrary(QStringLiteral("joltmate-media.so")));
        const auto entry =
            reinterpret_cast<Decode>(library.resolve("joltmate_decode_with_media_backend"));
        if (!entry)
            failure = library.errorString();
        return entry;
    }();
    if (!decode) {
        *error = QStringLiteral("The media backend cannot be loaded (%1): \"%2\" cannot be played.")
                     .arg(failure, path);
        return nullptr;
    }
    std::shared_ptr<const SoundFile> sound;
    decode(path, &sound, error);
    return sound;
}
