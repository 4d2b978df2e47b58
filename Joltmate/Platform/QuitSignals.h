#pragma once

class QCoreApplication;

namespace QuitSignals {

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void install(QCoreApplication &app);

} // namespace QuitSignals
