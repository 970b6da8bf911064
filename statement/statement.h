#pragma once

// The vocabulary of the program and the one piece of text it writes: a Visual Basic
// Msgbox statement. Constant tables and pure functions; nothing here knows of windows.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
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
inline constexpr std::uint32_t Help = 0x4000;
} // namespace mb

struct StatementRecipe {
    std::uint32_t previewStyle; // Win32 MessageBox flags of the live preview
    QStringView fragment;       // the same choice in Visual Basic constants, between the two quoted texts
};

StatementRecipe recipeFor(ButtonSet buttons, IconStyle icon);
StatementRecipe recipeFor(SpecialStyle special);

// A text as a Visual Basic expression on one line: quoted, with a quote inside doubled, and with
// each line end or other control character (not the tab) named outside the quotes and joined
// with " & ": "a" & vbCrLf & "b", vbLf & "x", "c" & Chr(1). An empty text is "".
QString textExpression(QStringView text, QStringView quote);

// "Msgbox " message fragment title, each text written by textExpression.
QString buildStatement(QStringView fragment, QStringView message, QStringView title, QStringView quote);

QString buttonSetCaption(ButtonSet buttons);        // what the button label shows, "YES + NO"
QString iconStyleCaption(IconStyle icon);           // what the style label shows, "Qestion"
QString iconOptionCaption(IconStyle icon);          // the fixed text beside the option, "Question"
QString specialStyleCaption(SpecialStyle special);  // "CAPTION + ICON"
QString specialOptionCaption(SpecialStyle special); // "Caption + Icon"

} // namespace tarnwell
