#pragma once

// What a Buttons value means, field by field, as Win32 reads it, in VBA's own constants (the one
// table of them, styleConstants, is the statement's: the code written names its extras by it too).

#include "statement/statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tarnwell {

struct ButtonsMeaning {
    QStringList parts; // the icon constant (none for 0), the set, the default button, the modality, the flags
    QStringList odd;   // what no VBA constant names: "the icon value 80 is no icon"
    std::optional<IconStyle> icon;
    std::optional<ButtonSet> buttons;
    bool help = false;
    QStringList beyondRecipes; // what none of the recipes writes: vbDefaultButton2, vbSystemModal, flags
    BoxExtras extras;          // the default button and the flags, as a statement keeps them
};
ButtonsMeaning meaningOf(std::int64_t buttons);

// The constants people write for the value: its parts without the defaults VBA assumes anyway
// (vbDefaultButton1, vbApplicationModal, and vbOKOnly beside anything else), joined by " + ":
// 36 is "vbQuestion + vbYesNo", 16 "vbCritical", 0 "vbOKOnly".
QString constantsOf(const ButtonsMeaning &meaning);

// Tarnwell's own choice for the box a Buttons value shows, where one of the recipes with its extras
// shows it: the style option to select and the button set to press (IncludeHelp: the test button),
// and what the statement keeps beyond the recipe (a Help button on another set among them).
struct BoxChoice {
    StyleChoice style;
    ButtonSet buttons;
    StatementRecipe recipe;
    BoxExtras extras;
};
std::optional<BoxChoice> choiceFor(const ButtonsMeaning &meaning);

// Plain words for an item of CallReading::dropped: "vbDefaultButton2 — the second button is the default".
QString droppedInWords(const QString &item);

} // namespace tarnwell
