/*
 * Turns a fixed list of rows into the one shared description of the window's controls, measured in
 * twips and Windows colour values, and supplies the conversions to Qt pixels and colours that a
 * reader of those rows needs. The rows are assembled through small local helpers that fill in what
 * controls of one kind have in common. Some texts and one colour come from a freshly made window
 * state, so they are starting values and do not follow later changes. Assembly happens once, at
 * the first request, and later requests get the same rows.
 */
#include "ui/layout.h"

#include "mainwindow/contact.h"

#include <QtGlobal>

namespace tarnwell::layout {

// Divides as a double so that qRound sees the fraction; an integer division would cut it off. 975
// twips give exactly 65 pixels, while 200 give 13.33 and so 13.
int pixels(int twips) { return qRound(twips / double(kTwipsPerPixel)); }

QRect pixels(int left, int top, int width, int height)
{
    // Each of the four values is rounded by itself, so equal widths in twips stay equal in pixels
    // wherever the control stands. The right edge is therefore not always the rounded sum of left
    // and width.
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

// The lowest byte is red and the third is blue, the reverse of Qt's usual RGB number. 0x0000D7FF
// thus becomes red 255, green 215, blue 0; the top byte is ignored.
QColor colour(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace {

constexpr Colour kCyan = 0x00FFFF80; // face words of the button-set buttons
constexpr Colour kLime = 0x0000FF40;
constexpr Colour kPaleYellow = 0x0099FFFF;
constexpr Colour kGold = 0x0000D7FF;
constexpr Colour kGreenLine = 0x0080FF80;

using K = Kind;
using C = Control;

// The rows are filled by position, so a new member in the middle of ControlLayout would shift the
// values after it, here and in the helpers.
std::vector<ControlLayout> build()
{
    // Default state, read for the first texts and the link colour; the rows keep their own values,
    // so it may end with this function.
    const MainWindowState start;
    // The text stays empty because the caption is a separate label to the right: OptHelp ends at
    // 6120 + 200 = 6320 and Label2_7 starts at 6360.
    const auto option = [](C c, int l, int t, int w, int h, int tab) {
        return ControlLayout { c, K::OptionButton, l, t, w, h, kBlue, kCaptionYellow, {}, kSmall, tab };
    };
    const auto button = [](C c, int l, int t, int w, int h, const char *face, Colour words, int tab) {
        return ControlLayout { c, K::PictureButton, l, t, w, h, kBlue, words, QString::fromLatin1(face), kSmallBold,
            tab };
    };
    const auto image = [](C c, int l, int t, int w, int h, Art art) {
        return ControlLayout { c, K::Picture, l, t, w, h, {}, {}, {}, kSmall, -1, art };
    };
    // A shape has no text, so the fore slot carries its border colour.
    const auto shape = [](C c, int l, int t, int w, int h, Colour border) {
        return ControlLayout { c, K::Shape, l, t, w, h, {}, border, {}, kSmall, -1 };
    };
    const auto label
        = [](C c, int l, int t, int w, int h, const QString &text, Colour fore, Font font, int tab, bool hand = false) {
              return ControlLayout { c, K::Label, l, t, w, h, {}, fore, text, font, tab, Art::None, hand };
          };
    // Unlike the special captions below, these get the hand cursor.
    const auto iconCaption = [&](C c, int l, int t, int w, IconStyle s, int tab) {
        return label(c, l, t, w, 195, iconOptionCaption(s), kCaptionYellow, kCaption, tab, true);
    };
    const auto specialCaption = [&](C c, int l, int t, int w, SpecialStyle s, int tab) {
        return label(c, l, t, w, 195, specialOptionCaption(s), kCaptionYellow, kCaption, tab);
    };

    // Order here is stacking, not focus. CmdTesta precedes Image7, so it covers the picture down
    // to 1935 and leaves the last 105 twips, 7 pixels, below it. Focus order comes from the tab
    // numbers, which run from 0 to 39 without gap or repeat; keep them so when adding a row.
    return {
        option(C::OptHelp, 6120, 2280, 200, 255, 36),
        option(C::OptCaptNoImage, 4320, 2280, 200, 255, 34),
        option(C::OptCaptImage, 2640, 2280, 200, 255, 32),
        button(C::CmdClear, 6480, 1080, 975, 375, "Reset", kLime, 31),
        button(C::CmdCopia, 6480, 600, 975, 375, "Copia", kPaleYellow, 30),
        button(C::CmdRetryCancel, 4440, 600, 1695, 375, "Retry Cancel", kCyan, 29),
        button(C::CmdYesNo, 4440, 1080, 1695, 375, "Yes No", kCyan, 28),
        button(C::CmdYesNoCanc, 2640, 1560, 1695, 375, "Yes No Cancel", kCyan, 27),
        button(C::CmdAbortRetryIgnore, 4440, 1560, 1695, 375, "Abort Retry Ignore", kCyan, 26),
        button(C::CmdOkCanc, 2640, 1080, 1695, 375, "Ok Cancel", kCyan, 25),
        button(C::CmdOk, 2640, 600, 1695, 375, "Ok", kCyan, 24),
        option(C::OptInfo, 840, 3360, 200, 195, 18),
        option(C::OptExlam, 840, 2760, 200, 195, 17),
        option(C::OptQuest, 840, 2160, 200, 195, 16),
        option(C::OptCritc, 840, 1560, 200, 195, 15),
        ControlLayout { C::Picture1, K::PictureBox, 240, 720, 495, 495, kBlue, {}, {}, kSmall, 14 },
        option(C::OptNoIcon, 840, 960, 210, 195, 13),
        ControlLayout { C::Text3, K::TextBox, 2520, 3240, 5175, 285, {}, {}, start.Text3, kSmall, 12 },
        button(C::CmdTesta, 6480, 1560, 975, 375, "Test", kWhite, 11),
        button(C::Command2, 3600, 2760, 1575, 375, "Pulisci Testi", kWhite, 10),
        button(C::Command1, 6120, 2760, 1455, 375, "CHIUDI", kGold, 9),
        ControlLayout {
            C::Text2, K::TextBox, 7440, 4680, 255, 285, {}, {}, start.Text2, kSmall, 7, Art::None, false, false },
        ControlLayout { C::Text1, K::TextBox, 2520, 3840, 5175, 285, {}, {}, start.Text1, kSmall, 6 },
        ControlLayout { C::TxtCodice, K::TextBox, 120, 4440, 7575, 285, 0x00E0E0E0, kBlue, {}, kSmallBold, 2 },
        // Option3 lies inside Frame1, so it is drawn above it.
        ControlLayout { C::Option3, K::OptionButton, 360, 120, 1215, 255, kBlue, {}, QStringLiteral("I"), kSmallBold, 1,
            Art::None, false, true, C::Frame1 },
        ControlLayout { C::Frame1, K::Frame, 7080, 2760, 495, 255, kBlue, kCaptionYellow, {}, kSmallBold, 0 },
        ControlLayout { C::Label3, K::Label, 3360, 4920, 1455, 255, {}, start.Label3ForeColor, contactAddress(), kLink,
            39, Art::None, true },
        image(C::Image7, 6720, 1560, 480, 480, Art::ProgramIcon),
        image(C::Image5, 5040, 4800, 2700, 525, Art::LogoStrip),
        label(C::Label1_1, 2520, 3000, 765, 240, QStringLiteral("TITLE :"), kWhite, kLargeBold, 38),
        shape(C::Shape4, 2520, 2160, 5055, 495, kGreenLine),
        shape(C::Shape3, 120, 480, 2055, 3495, kGreenLine),
        shape(C::Shape2, 6360, 480, 1215, 1575, 0x00C0C0FF),
        shape(C::Shape1, 2520, 480, 3735, 1575, 0x0000FF00),
        specialCaption(C::Label2_7, 6360, 2280, 1035, SpecialStyle::IncludeHelp, 37),
        specialCaption(C::Label2_6, 4560, 2280, 1395, SpecialStyle::CaptionNoIcon, 35),
        specialCaption(C::Label2_5, 2880, 2280, 1260, SpecialStyle::CaptionIcon, 33),
        iconCaption(C::Label2_4, 1080, 3360, 960, IconStyle::Information, 23),
        iconCaption(C::Label2_3, 1080, 2760, 930, IconStyle::Exclamation, 22),
        iconCaption(C::Label2_2, 1080, 2160, 765, IconStyle::Question, 21),
        iconCaption(C::Label2_1, 1080, 1560, 600, IconStyle::Critical, 20),
        iconCaption(C::Label2_0, 1080, 960, 690, IconStyle::NoIcon, 19),
        image(C::Image4, 240, 3240, 480, 480, Art::Information),
        image(C::Image2, 240, 2640, 480, 480, Art::Exclamation),
        image(C::Image3, 240, 2040, 480, 480, Art::Question),
        image(C::Image1, 240, 1440, 480, 480, Art::Critical),
        ControlLayout { C::Image6, K::Picture, 240, 4920, 2115, 375, {}, 0x00000000, {}, kSmall, -1, Art::NameStrip },
        label(C::Label1_0, 2520, 3600, 4815, 240, QStringLiteral("Inserire il testo da visualizzare nel messaggio."),
            kWhite, kLargeBold, 8),
        label(C::LblInfo, 120, 4200, 1650, 240, start.LblInfo, kWhite, kLargeBold, 5),
        label(C::LblSel, 240, 240, 1260, 240, start.LblSel, kWhite, kLargeBold, 4),
        label(C::LblBut, 2640, 240, 1380, 240, start.LblBut, kWhite, kLargeBold, 3),
    };
}

} // namespace

const std::vector<ControlLayout> &table()
{
    // A local static is built on the first call, even if several threads arrive together, and the
    // returned reference stays valid until the program ends.
    static const std::vector<ControlLayout> rows = build();
    return rows;
}

} // namespace tarnwell::layout
