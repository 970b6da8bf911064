#pragma once

// What a Buttons value means, field by field, as Win32 reads it, in VBA's own constants; and the
// one table of those constants, which the evaluator reads them with and the words name them by.

#include "statement/statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace tarnwell {

enum class StyleField : std::uint8_t { Set, Icon, DefaultButton, Modality, Flag };

struct StyleConstant {
    const char *name; // as VBA spells it
    std::uint32_t value;
    StyleField field;
    const char *words; // what it does, for what a statement keeps or leaves out; null for the plain ones
};
// Every VbMsgBoxStyle constant, each once, field by field in the order of their values.
std::span<const StyleConstant> styleConstants();

struct ButtonsMeaning {
    QStringList parts; // the icon constant (none for 0), the set, the default button, the modality, the flags
    QStringList odd;   // what no VBA constant names: "the icon value 80 is no icon"
    std::optional<IconStyle> icon;
    std::optional<ButtonSet> buttons;
    bool help = false;
    QStringList beyondRecipes; // what none of the recipes writes: vbDefaultButton2, vbSystemModal, flags
};
ButtonsMeaning meaningOf(std::int64_t buttons);

// Tarnwell's own choice for the box a Buttons value shows, where one of the recipes shows it:
// the style option to select and the button set to press (IncludeHelp: the test button).
struct BoxChoice {
    StyleChoice style;
    ButtonSet buttons;
    StatementRecipe recipe;
};
std::optional<BoxChoice> choiceFor(const ButtonsMeaning &meaning);

// Plain words for an item of CallReading::dropped: "vbDefaultButton2 — the second button is the default".
QString droppedInWords(const QString &item);

} // namespace tarnwell
