#pragma once

// Tarnwell without its window: `tarnwell --write` prints the code the window writes, for editors
// and scripts. It runs on a QCoreApplication and needs no display.

namespace tarnwell {

// Whether these arguments are for the command line rather than the window: the window takes
// none, or only the toolkit's own (-platform ...). Ours written with one dash come here, to be
// refused with their right spelling.
bool wantsCommandLine(int argc, char *argv[]);

// Runs the command line to its end and gives the exit status: 0 done; 2 the arguments were
// wrong, or the input or the output failed (one line on standard error, nothing on standard
// output); of --read, 1 a call with unknown parts, 3 no call or code it cannot read.
int runCommandLine(int argc, char *argv[]);

} // namespace tarnwell
