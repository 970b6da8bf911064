#pragma once

// On X a copied text lives in the program that copied it: it is gone once that program ends,
// unless a clipboard manager takes it over, as the toolkit lets one do at exit. Where none runs,
// the statement is handed at exit to a small process of ours without a window that serves it until
// another program copies something, and then ends. On Wayland wl-copy does the same. Windows keeps
// the clipboard itself.

#include <QString>

namespace tarnwell {

// The argument that starts the program as that process; it reads the text from its standard input.
inline constexpr char kKeepClipboardArgument[] = "--keep-clipboard";

// Call as the program ends, with the application still standing. Does nothing unless this
// program owns the clipboard. On X, where no clipboard manager is there to take it, starts the
// keeper and waits (a second at most) until it has the clipboard; on Wayland hands the text to
// wl-copy, or says on standard error that wl-copy is missing.
void keepClipboardAfterExit();

// The keeper's own main, with a QGuiApplication standing: serves the text from standard input
// as the clipboard until another program takes it. Returns the exit status.
int serveClipboard();

} // namespace tarnwell
