#pragma once

#include "mainwindow/controls.h"
#include "statement/statement.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarnwell {

// A Windows colour word, 0x00BBGGRR.
using Colour = std::uint32_t;

inline constexpr Colour kStartBlue = 0x00C00000; // the copy button before anything touched it
inline constexpr Colour kIdleColour = 11322559;  // 0x00ACC4BF
inline constexpr Colour kReadyColour = 49344;    // 0x0000C0C0
inline constexpr Colour kLinkNormal = 0x00FF0000;
inline constexpr Colour kLinkHighlight = 0x00FFFF00;

// The eight options of the style group, in the order the window lists them: the option (its
// control and its fields in MainWindowState share its name), the caption beside it, the style it
// chooses, and the field that enables it (the special options are always enabled). The one list
// everything about the options is made from.
#define TARNWELL_STYLE_OPTIONS(X) \
    X(OptNoIcon, Label2_0, IconStyle::NoIcon, &MainWindowState::OptNoIconEnabled) \
    X(OptCritc, Label2_1, IconStyle::Critical, &MainWindowState::OptCritcEnabled) \
    X(OptQuest, Label2_2, IconStyle::Question, &MainWindowState::OptQuestEnabled) \
    X(OptExlam, Label2_3, IconStyle::Exclamation, &MainWindowState::OptExlamEnabled) \
    X(OptInfo, Label2_4, IconStyle::Information, &MainWindowState::OptInfoEnabled) \
    X(OptCaptImage, Label2_5, SpecialStyle::CaptionIcon, nullptr) \
    X(OptCaptNoImage, Label2_6, SpecialStyle::CaptionNoIcon, nullptr) \
    X(OptHelp, Label2_7, SpecialStyle::IncludeHelp, nullptr)

#define TARNWELL_STYLE_OPTION_ENUMERATOR(name, caption, choice, enabled) name,
enum class StyleOption { TARNWELL_STYLE_OPTIONS(TARNWELL_STYLE_OPTION_ENUMERATOR) };
#undef TARNWELL_STYLE_OPTION_ENUMERATOR
#define TARNWELL_STYLE_OPTION_VALUE(name, caption, choice, enabled) StyleOption::name,
inline constexpr StyleOption kStyleOptions[] = { TARNWELL_STYLE_OPTIONS(TARNWELL_STYLE_OPTION_VALUE) };
#undef TARNWELL_STYLE_OPTION_VALUE

StyleOption optionFor(IconStyle icon);
StyleOption optionFor(SpecialStyle special);
Control controlFor(StyleOption option);
Control captionFor(StyleOption option); // the label beside the option, which shows its tip
Control buttonFor(ButtonSet buttons);   // the button that previews the set

// Everything the running program knows, field by field named after the control that shows it.
// The window only mirrors this record; the commands are the only code that changes it, apart
// from what the user types, selects and focuses.
struct MainWindowState {
    QString Text1;                        // message text
    QString Text3;                        // title
    QString Text2 = QStringLiteral("\""); // the quote, hidden

    // Selection in the code box, in the UTF-16 code units of the text box showing it.
    qsizetype TxtCodiceSelStart = 0;
    qsizetype TxtCodiceSelLength = 0;

    bool OptNoIcon = false, OptCritc = false, OptQuest = false, OptExlam = false, OptInfo = false;
    bool OptCaptImage = false, OptCaptNoImage = false, OptHelp = false;
    bool OptNoIconEnabled = true, OptCritcEnabled = true, OptQuestEnabled = true, OptExlamEnabled = true,
         OptInfoEnabled = true;
    bool Option3 = false;

    QString LblSel = QStringLiteral("Select Style");
    QString LblBut = QStringLiteral("Select Button");
    QString LblInfo = QStringLiteral("Striga di codice");

    bool CmdCopiaEnabled = false;
    Colour CmdCopiaBackColor = kStartBlue;
    bool CmdTestaVisible = false;
    bool Image7Visible = true;
    Colour Label3ForeColor = kLinkNormal;

    Control focus = Control::Option3;

    // The preview behind the statement in the code box, as it closed: the code menu writes the
    // other forms of the same call from it.
    struct Preview {
        StatementRecipe recipe;
        QString message, title;
        MessageBoxResult answer;
        BoxExtras extras;
    };
    std::optional<Preview> lastPreview;
    // What every preview and statement carries beyond its recipe: kept from the call last read, or
    // chosen in the code box's menu. Reset and the next read clear it.
    BoxExtras extras;
    // The code menu's "Write non-ASCII as ChrW", remembered between runs.
    bool writeChrW = false;

    const QString &TxtCodice() const { return m_TxtCodice; }
    // Writes the statement; a real change runs onCodeChanged before this returns, as a text
    // box's change event does. Writing the text it already holds changes nothing.
    void setTxtCodice(const QString &statement);
    QString selectedStatement() const;

    bool &value(StyleOption option);
    bool value(StyleOption option) const;
    bool enabled(StyleOption option) const; // the three special options are always enabled
    void setEnabled(IconStyle icon, bool enabled);

    // The user picks an option: it becomes the only one selected. Refused (false) when disabled.
    bool select(StyleOption option);
    StyleChoice styleChoice() const;

private:
    QString m_TxtCodice;
};

// A selection of a text box's text, kept within the text as the box keeps it.
struct Selection {
    qsizetype start = 0, length = 0;
};
Selection clampedSelection(qsizetype start, qsizetype length, qsizetype textSize);

// The reaction of the code box to any change of its text.
void onCodeChanged(MainWindowState &state);

} // namespace tarnwell
