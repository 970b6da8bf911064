#pragma once

// The window's own main: the application object, the window and its event loop, and on X the
// clipboard keeper. On Linux it lives in a module of its own that tarnwell loads only when it
// opens a window, so that the command line starts with QtCore alone.

extern "C" int tarnwellWindowMain(int argc, char *argv[]);
