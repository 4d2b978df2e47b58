#pragma once

// Routes the "com.joltmate.*" diagnostics to the system log: the journal (with SUBSYSTEM
// and CATEGORY fields) when running under systemd, standard error otherwise.
namespace SystemLog {
void install();
}
