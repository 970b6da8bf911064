#pragma once

// The window as one table: every control's place and size in twips, its colours, font,
// picture and tab index, topmost first. The window is built by reading it; nothing else
// places a control.

#include "mainwindow/controls.h"
#include "mainwindow/mainwindowstate.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace tarnwell::layout {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 7920, kClientHeight = 5370;
inline constexpr int kWindowLeft = 345, kWindowTop = 330;
inline constexpr Colour kFormBack = 0x00AAB1D2;
inline constexpr Colour kBlue = 0x00C00000;
inline constexpr Colour kCaptionYellow = 0x0080FFFF;
inline constexpr Colour kWhite = 0x00FFFFFF;

int pixels(int twips);
QRect pixels(int left, int top, int width, int height);
QColor colour(Colour windowsColour);

enum class Kind { OptionButton, PictureButton, TextBox, Label, Picture, PictureBox, Shape, Frame };

// MS Sans Serif at 96 DPI: 8.25 pt is 11 pixels, 9.75 pt is 13.
struct Font {
    int pixelSize = 11;
    bool bold = false, italic = false, underline = false;
};
inline constexpr Font kSmall {};
inline constexpr Font kSmallBold { 11, true };
inline constexpr Font kLargeBold { 13, true };
inline constexpr Font kCaption { 11, true, false, true };
inline constexpr Font kLink { 13, true, true, true };

enum class Art { None, ProgramIcon, LogoStrip, NameStrip, Critical, Question, Exclamation, Information };

struct ControlLayout {
    Control control;
    Kind kind;
    int left, top, width, height; // twips, within the parent
    std::optional<Colour> back;   // none: the toolkit's own, or transparent for labels
    std::optional<Colour> fore;   // text colour, face-word colour or border colour
    QString text;                 // caption, or the words on a button's face
    Font font = kSmall;
    int tab = -1; // -1: none; labels that run no command never take the focus
    Art art = Art::None;
    bool handCursor = false;
    bool visible = true;
    Control parent = Control::Form1;
};

const std::vector<ControlLayout> &table();

} // namespace tarnwell::layout
