#include "reader/meaning.h"

#include <QLatin1StringView>

#include <array>

namespace tarnwell {
namespace {

using F = StyleField;
constexpr std::array<StyleConstant, 20> kStyleConstants = { {
    { "vbOKOnly", 0, F::Set, nullptr },
    { "vbOKCancel", 1, F::Set, nullptr },
    { "vbAbortRetryIgnore", 2, F::Set, nullptr },
    { "vbYesNoCancel", 3, F::Set, nullptr },
    { "vbYesNo", 4, F::Set, nullptr },
    { "vbRetryCancel", 5, F::Set, nullptr },
    { "vbCritical", mb::IconError, F::Icon, nullptr },
    { "vbQuestion", mb::IconQuestion, F::Icon, nullptr },
    { "vbExclamation", mb::IconWarning, F::Icon, nullptr },
    { "vbInformation", mb::IconInformation, F::Icon, nullptr },
    { "vbDefaultButton1", 0, F::DefaultButton, nullptr },
    { "vbDefaultButton2", mb::DefaultButtonStep, F::DefaultButton, "the second button is the default" },
    { "vbDefaultButton3", 2 * mb::DefaultButtonStep, F::DefaultButton, "the third button is the default" },
    { "vbDefaultButton4", 3 * mb::DefaultButtonStep, F::DefaultButton, "the fourth button is the default" },
    { "vbApplicationModal", 0, F::Modality, nullptr },
    { "vbSystemModal", mb::SystemModal, F::Modality, "the box stays above every other window" },
    { "vbMsgBoxHelpButton", mb::Help, F::Flag, "the box has a Help button" },
    { "vbMsgBoxSetForeground", mb::SetForeground, F::Flag, "the box comes to the foreground" },
    { "vbMsgBoxRight", mb::Right, F::Flag, "the text is aligned to the right" },
    { "vbMsgBoxRtlReading", mb::RtlReading, F::Flag, "the text reads from right to left" },
} };

// The constant of a field's value, or none.
const StyleConstant *named(StyleField field, std::uint32_t value)
{
    for (const StyleConstant &c : kStyleConstants)
        if (c.field == field && c.value == value)
            return &c;
    return nullptr;
}

} // namespace

std::span<const StyleConstant> styleConstants() { return kStyleConstants; }

ButtonsMeaning meaningOf(std::int64_t value)
{
    ButtonsMeaning m;
    const std::uint32_t v = std::uint32_t(std::int32_t(value));
    const std::uint32_t icon = v & mb::IconMask;
    if (icon == 0) {
        m.icon = IconStyle::NoIcon;
    } else if (const StyleConstant *c = named(F::Icon, icon)) {
        m.parts << QLatin1StringView(c->name);
        m.icon = kIconStyles[icon / mb::IconError];
    } else {
        m.odd << QStringLiteral("the icon value %1 is no icon").arg(icon);
    }
    const std::uint32_t set = v & mb::ButtonMask;
    if (const StyleConstant *c = named(F::Set, set)) {
        m.parts << QLatin1StringView(c->name);
        m.buttons = kButtonSets[set];
    } else {
        m.odd << QStringLiteral("the button-set value %1 is above 5, and VBA names no such set").arg(set);
    }
    // The default button and the modality: named, beyond the recipes where not the default.
    const auto field = [&](StyleField f, std::uint32_t mask, const char *odd) {
        const std::uint32_t value = v & mask;
        if (const StyleConstant *c = named(f, value)) {
            m.parts << QLatin1StringView(c->name);
            if (c->words)
                m.beyondRecipes << QLatin1StringView(c->name);
        } else {
            m.odd << QString::fromLatin1(odd).arg(value);
        }
    };
    field(F::DefaultButton, mb::DefaultButtonMask, "the default-button value %1 is no default button");
    field(F::Modality, mb::ModalityMask, "the modality value %1 has no VBA name");
    std::uint32_t rest = v & ~mb::FieldsMask;
    for (const StyleConstant &c : kStyleConstants) {
        if (c.field != F::Flag || !(v & c.value))
            continue;
        m.parts << QLatin1StringView(c.name);
        rest &= ~c.value;
        if (c.value == mb::Help)
            m.help = true;
        else
            m.beyondRecipes << QLatin1StringView(c.name);
    }
    for (std::uint32_t bit = mb::Help; bit; bit <<= 1)
        if (rest & bit)
            m.odd << QStringLiteral("the bit %1 has no VBA name").arg(bit);
    return m;
}

std::optional<BoxChoice> choiceFor(const ButtonsMeaning &m)
{
    if (!m.icon || !m.buttons)
        return std::nullopt;
    if (m.help) {
        // Only one recipe shows a Help button.
        if (*m.icon != IconStyle::Critical || *m.buttons != ButtonSet::RetryCancel)
            return std::nullopt;
        return BoxChoice { SpecialStyle::IncludeHelp, ButtonSet::RetryCancel, recipeFor(SpecialStyle::IncludeHelp) };
    }
    return BoxChoice { *m.icon, *m.buttons, recipeFor(*m.buttons, *m.icon) };
}

QString droppedInWords(const QString &item)
{
    QString said;
    for (const StyleConstant &c : kStyleConstants)
        if (c.words && item == QLatin1StringView(c.name))
            said = QLatin1StringView(c.words);
    if (item == u"Title")
        said = QStringLiteral("written as an empty title");
    else if (item == u"HelpFile")
        said = QStringLiteral("the help file");
    else if (item == u"Context")
        said = QStringLiteral("the help context");
    return said.isEmpty() ? item : item + QStringLiteral(" \u2014 ") + said;
}

} // namespace tarnwell
