#pragma once

#include "mainwindow/controls.h"
#include "statement/statement.h"

#include <QString>

#include <cstdint>

namespace tarnwell {

// A Windows colour word, 0x00BBGGRR.
using Colour = std::uint32_t;

inline constexpr Colour kStartBlue = 0x00C00000;  // the copy button before anything touched it
inline constexpr Colour kIdleColour = 11322559;   // 0x00ACC4BF
inline constexpr Colour kReadyColour = 49344;     // 0x0000C0C0
inline constexpr Colour kLinkNormal = 0x00FF0000;
inline constexpr Colour kLinkHighlight = 0x00FFFF00;

// The eight options of the style group, in the order the window lists them.
enum class StyleOption { OptNoIcon, OptCritc, OptQuest, OptExlam, OptInfo, OptCaptImage, OptCaptNoImage, OptHelp };
inline constexpr StyleOption kStyleOptions[] = { StyleOption::OptNoIcon, StyleOption::OptCritc, StyleOption::OptQuest,
    StyleOption::OptExlam, StyleOption::OptInfo, StyleOption::OptCaptImage, StyleOption::OptCaptNoImage,
    StyleOption::OptHelp };

StyleOption optionFor(IconStyle icon);
StyleOption optionFor(SpecialStyle special);
Control controlFor(StyleOption option);

// Everything the running program knows, field by field named after the control that shows it.
// The window only mirrors this record; the commands are the only code that changes it, apart
// from what the user types, selects and focuses.
struct MainWindowState {
    QString Text1;                       // message text
    QString Text3;                       // title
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

// The reaction of the code box to any change of its text.
void onCodeChanged(MainWindowState &state);

} // namespace tarnwell
