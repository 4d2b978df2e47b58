#pragma once

class QCoreApplication;

namespace QuitSignals {

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void install(QCoreApplication &app);

// Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, which ends the process
// by default. Caught, the write fails with EFBIG instead and is reported like a full disk.
void failWritesPastFileSizeLimit();

} // namespace QuitSignals
