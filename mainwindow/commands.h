#pragma once

// How a click travels through Tarnwell:
//
//   widget event, bound in MainWindow::bind (ui/mainwindow.cpp)
//     -> a command here, run by MainWindow::run, one at a time and each to its end
//     -> MainWindowState fields (mainwindowstate.h) and DesktopServices calls (desktopservices.h;
//        the real ones in ui/qtdesktopservices.cpp, a recorder in the tests)
//     -> MainWindow::render redraws every widget from the state
//
// Each command is a fixed sequence of field writes and service calls; the order matters, since
// writing the statement runs onCodeChanged at that very step, and later steps may overwrite what
// it did. A command that shows a message box waits inside showMessageBox until it is dismissed;
// the real services first let the window render what the command has done so far.

#include "mainwindow/calltable.h"
#include "mainwindow/contact.h"
#include "mainwindow/desktopservices.h"
#include "mainwindow/mainwindowstate.h"
#include "reader/readback.h"
#include "statement/codeforms.h"

namespace tarnwell {

void okCommand(MainWindowState &state, DesktopServices &services);
void buttonSetCommand(MainWindowState &state, DesktopServices &services, ButtonSet buttons); // all but Ok
void testCommand(MainWindowState &state, DesktopServices &services);

void iconStyleCommand(MainWindowState &state, IconStyle icon);
void specialStyleCommand(MainWindowState &state, SpecialStyle special);
void clearCommand(MainWindowState &state);
void newTextCommand(MainWindowState &state, DesktopServices &services);
void titleFocusCommand(MainWindowState &state, DesktopServices &services);

void copyCommand(MainWindowState &state, DesktopServices &services);
void tipCommand(DesktopServices &services);
void linkHighlightCommand(MainWindowState &state);
void linkNormalCommand(MainWindowState &state);
void contactCommand(DesktopServices &services);
// When no program takes the mail link: the address in a box, to be copied by hand.
void noMailProgramCommand(DesktopServices &services);
void exitCommand(DesktopServices &services);

// Why the keyboard focus arrived on a control: the user moved it there (Tab, an arrow key, the
// pointer), or it came back by itself, as it does when a box or a menu closes or the window is
// activated again. Only the first is a choice of the user's.
enum class FocusArrival { ByUser, CameBack };

// What the user does to the style options, as the window reports it: a click selects the option
// and runs its command; the user moving the focus onto an option that is off does the same. The
// focus coming back to an option selects nothing and clears nothing. Clicking the option already
// selected runs nothing again.
void styleOptionClicked(MainWindowState &state, StyleOption option);
void styleOptionFocused(MainWindowState &state, StyleOption option, FocusArrival why);
// Option3 sits hidden under the CHIUDI button. The first time it gets the focus it is selected
// and hands the focus to the title box; later it runs nothing (the window moves the focus past it).
void option3Focused(MainWindowState &state, DesktopServices &services);

// The code box's own menu: the statement as it stands, the same call in If ... Then (testing the
// answer given in the preview) and in Select Case (one Case an answer), and the ChrW switch. The
// copies read the state and change nothing in it. Multi-line code goes out with CR LF line ends.
// The submenu Default button and the item System modal set what the statement carries beyond its
// recipe (MainWindowState::extras), and write the statement shown again with it.
struct CodeMenu {
    bool copyStatement = false, copyIfThen = false, copySelectCase = false;
    bool writeChrW = false; // the check mark
    int defaultButton = 1;  // the radio item checked, First to Fourth
    int defaultButtons = 0; // how many of them are enabled: the buttons of the box shown, Help counted
    bool systemModal = false;
};
CodeMenu codeMenu(const MainWindowState &state);
// What a copy of that form puts on the clipboard; empty where the menu has it disabled.
QString codeOf(const MainWindowState &state, CodeForm form);
void copyCodeCommand(const MainWindowState &state, DesktopServices &services, CodeForm form);
void selectAllCodeCommand(MainWindowState &state);
void writeChrWCommand(MainWindowState &state, DesktopServices &services, bool on);
// The most of the clipboard a read takes: a read runs on the window's thread, and this much reads
// in a few tens of milliseconds.
inline constexpr qsizetype kLongestClipboardRead = 1 << 20;
// The n-th button the default (1 to 4, no further than the box shown has buttons).
void defaultButtonCommand(MainWindowState &state, int button);
void systemModalCommand(MainWindowState &state, bool on);
// Reads a MsgBox call of the code and sets the window to show the same box: its style option
// selected, what it has beyond the recipe kept, every text it gives written and a title it leaves
// out or only the running program knows emptied, as the statement writes it; a box that lists its
// Buttons constants, what the statement keeps, leaves out or cannot know, where anything; then the
// button set pressed, so that the preview shows the box and the statement is written. An unknown
// prompt, or an empty one with OK alone, gets no preview and no statement: the box says why, and
// the focus waits in the message box. A call that cannot be read, or a box no recipe shows, gets
// one box that says why (and where, in the code), and nothing changes.
void readCallCommand(MainWindowState &state, DesktopServices &services, QStringView code, const MsgBoxCall &call);
// The same for the clipboard's one call. A clipboard of several calls is read no further: their
// rows come back, for the list of calls to show. With no call, or a clipboard longer than
// kLongestClipboardRead, one box says why and nothing changes.
QList<CallRow> readCallCommand(MainWindowState &state, DesktopServices &services);

// At start: the settings kept from the last run.
void restoreSettingsCommand(MainWindowState &state, DesktopServices &services);
inline const QString kWriteChrWSetting = QStringLiteral("code/writeChrW");

// The link that writes a new e-mail to the address: mailto: and the address, percent-encoded.
QString mailtoLink(const QString &address);
// The program that opens a link on this desktop: start.exe where it exists, else xdg-open; on
// Windows, else none: the desktop's own URL handler (see DesktopServices::runCommand).
QString linkOpener();

} // namespace tarnwell
