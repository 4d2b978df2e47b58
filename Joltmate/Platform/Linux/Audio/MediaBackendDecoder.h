#pragma once

#include <QString>

#include <memory>

struct SoundFile;

// Decodes, through Qt Multimedia's ffmpeg backend, the sound files only it reads (AAC in
// .m4a ...) into memory, so they play like every other sound. The backend is loaded at the
// first call: its libraries cost several megabytes the tray program otherwise does without.
// It is chosen for this process alone (QT_MEDIA_BACKEND, unless the user set it) and its
// own chatter on standard error is silenced.
namespace MediaBackendDecoder {

// Names the backend for the first decode. Only while the process has one thread (main()):
// the variable cannot be changed later without racing other threads' getenv.
void chooseBackend();

// The decoded sound, or nullptr with the backend's failure description.
std::shared_ptr<const SoundFile> decode(const QString &path, QString *error);

} // namespace MediaBackendDecoder
