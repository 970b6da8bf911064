#pragma once

// Tarnwell without its window: `tarnwell --write` prints the code the window writes, for editors
// and scripts. It runs on a QCoreApplication and needs no display.

namespace tarnwell {

// Whether these arguments are for the command line rather than the window: the window takes
// none, or only the toolkit's own (-platform ...).
bool wantsCommandLine(int argc, char *argv[]);

// Runs the command line to its end and gives the exit status: 0 done, 1 nothing readable was
// found, 2 the arguments were wrong (one line on standard error, nothing on standard output).
int runCommandLine(int argc, char *argv[]);

} // namespace tarnwell
