#pragma once

// The vocabulary of the program and the one piece of text it writes: a Visual Basic
// Msgbox statement. Constant tables and pure functions; nothing here knows of windows.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>
#include <variant>

namespace tarnwell {

// Declared in the order of their Win32 MessageBox values (MB_OK = 0 ... MB_RETRYCANCEL = 5).
enum class ButtonSet { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
inline constexpr ButtonSet kButtonSets[] = { ButtonSet::Ok, ButtonSet::OkCancel, ButtonSet::AbortRetryIgnore,
    ButtonSet::YesNoCancel, ButtonSet::YesNo, ButtonSet::RetryCancel };

// In the order the window lists them, top to bottom; the commands test them in this order too.
enum class IconStyle { NoIcon, Critical, Question, Exclamation, Information };
inline constexpr IconStyle kIconStyles[]
    = { IconStyle::NoIcon, IconStyle::Critical, IconStyle::Question, IconStyle::Exclamation, IconStyle::Information };

enum class SpecialStyle { CaptionIcon, CaptionNoIcon, IncludeHelp };
inline constexpr SpecialStyle kSpecialStyles[]
    = { SpecialStyle::CaptionIcon, SpecialStyle::CaptionNoIcon, SpecialStyle::IncludeHelp };

// What the style option group has selected: nothing, an icon style or a special style.
using StyleChoice = std::variant<std::monostate, IconStyle, SpecialStyle>;

// Win32 MessageBox flags used by the previews.
namespace mb {
inline constexpr std::uint32_t ButtonMask = 0x0000000F;
inline constexpr std::uint32_t IconMask = 0x000000F0;
inline constexpr std::uint32_t IconError = 0x10;
inline constexpr std::uint32_t IconQuestion = 0x20;
inline constexpr std::uint32_t IconWarning = 0x30;
inline constexpr std::uint32_t IconInformation = 0x40;
inline constexpr std::uint32_t DefaultButtonMask = 0x00000F00;
inline constexpr std::uint32_t DefaultButtonStep = 0x100; // the second button is 0x100, the third 0x200
inline constexpr std::uint32_t ModalityMask = 0x00003000;
inline constexpr std::uint32_t SystemModal = 0x1000;
inline constexpr std::uint32_t FieldsMask = 0x00003FFF; // set, icon, default button, modality; flags above
inline constexpr std::uint32_t Help = 0x4000;
inline constexpr std::uint32_t SetForeground = 0x10000;
inline constexpr std::uint32_t DefaultDesktopOnly = 0x20000;
inline constexpr std::uint32_t Right = 0x80000;
inline constexpr std::uint32_t RtlReading = 0x100000;
} // namespace mb

// The VbMsgBoxStyle constants, field by field, each once in the order of their values: the code
// written names its extras with them, the reader evaluates and names a value's fields with them.
enum class StyleField : std::uint8_t { Set, Icon, DefaultButton, Modality, Flag };
struct StyleConstant {
    const char *name; // as VBA spells it
    std::uint32_t value;
    StyleField field;
    const char *words; // what it does, for what a statement keeps or leaves out; null for the plain ones
};
std::span<const StyleConstant> styleConstants();

// The button that closed a message box, numbered as Win32 numbers them (IDOK = 1 ... IDNO = 7),
// and as Visual Basic's vbOK ... vbNo constants number the answers of MsgBox.
enum class MessageBoxResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct StatementRecipe {
    std::uint32_t previewStyle; // Win32 MessageBox flags of the live preview
    QStringView fragment;       // the same choice in Visual Basic constants, between the two quoted texts
};

StatementRecipe recipeFor(ButtonSet buttons, IconStyle icon);
StatementRecipe recipeFor(SpecialStyle special);

// What a box can carry beyond the 33 recipes: another default button, vbSystemModal, and the flags
// of kFlagNames (the Help button on any set among them). A call read back keeps them; the code
// box's menu sets the first two.
struct BoxExtras {
    int defaultButton = 1;   // 1 to 4, Help counted as a button
    std::uint32_t flags = 0; // mb::SystemModal and the bits of kFlagNames
    bool operator==(const BoxExtras &) const = default;
};
inline constexpr std::uint32_t kExtraFlags
    = mb::SystemModal | mb::Help | mb::SetForeground | mb::DefaultDesktopOnly | mb::Right | mb::RtlReading;

// The constants the extras add to the recipe, in the order of their values: the default button
// unless the first, then the flags the recipe does not write itself.
QStringList extraConstants(const StatementRecipe &recipe, const BoxExtras &extras);
// The recipe's fragment carrying the extras: its vbDefaultButton1 replaced by the default button,
// the other constants appended after it: ",vbQuestion + vbYesNo + vbDefaultButton2 + vbSystemModal,".
// With no extras, the recipe's own fragment to the character.
QString fragmentWithExtras(const StatementRecipe &recipe, const BoxExtras &extras);
// The Win32 style value of that box: the recipe's preview value with the default button and the flags.
std::uint32_t styleWithExtras(const StatementRecipe &recipe, const BoxExtras &extras);

// How a text's characters are spelt in the code. AsTyped keeps every visible character inside the
// quotes. AsciiChrW writes every character outside printable ASCII (the tab aside) as ChrW of its
// UTF-16 code unit, for the VBA editor, which keeps only the characters of its ANSI code page.
enum class Spelling { AsTyped, AsciiChrW };

// A text as a Visual Basic expression on one line: quoted, with a quote inside doubled, and with
// each line end, control character or invisible formatting character (not the tab) named outside
// the quotes and joined with " & ": "a" & vbCrLf & "b", vbLf & "x", "c" & Chr(1), ChrW(8238) & "x".
// An empty text is "".
QString textExpression(QStringView text, QStringView quote, Spelling spelling = Spelling::AsTyped);

// Whether a character is written outside the quotes as ChrW(n) even when the text is spelt as typed:
// the line and paragraph separators and the characters that change how a line reads without being
// seen (C1 controls, direction marks, embeddings, overrides and isolates, zero-width spaces, the BOM).
bool writtenAsChrW(char16_t c);

// The text with each of those characters named as U+XXXX, for words that quote a piece of code.
QString namedInvisibles(QStringView text);

// The text with Windows line ends: each LF that no CR comes before becomes CR LF. A lone CR stays.
QString withCrLf(QStringView text);

// The longest line the VBA editor takes, and the most line continuations it allows in one statement.
inline constexpr qsizetype kLongestLine = 1023;
inline constexpr int kMostContinuations = 24;

// A line of code the VBA editor would refuse (longer than kLongestLine) broken into lines it takes:
// at the " & " joins outside the string literals, each line but the last ending in " _" and the
// next indented by four blanks; a literal too long for any line is first cut in two joined ones
// (never inside a doubled quote or a surrogate pair). At most kMostContinuations, as VBA allows:
// what is left stays on the last line. A line within the limit comes back as it is.
QString withContinuations(QStringView line, QStringView lineEnd);

// "Msgbox " message fragment title, each text written by textExpression.
QString buildStatement(QStringView fragment, QStringView message, QStringView title, QStringView quote,
    Spelling spelling = Spelling::AsTyped);

QString buttonSetCaption(ButtonSet buttons);        // what the button label shows, "YES + NO"
QString iconStyleCaption(IconStyle icon);           // what the style label shows, "Qestion"
QString iconOptionCaption(IconStyle icon);          // the fixed text beside the option, "Question"
QString specialStyleCaption(SpecialStyle special);  // "CAPTION + ICON"
QString specialOptionCaption(SpecialStyle special); // "Caption + Icon"

} // namespace tarnwell
