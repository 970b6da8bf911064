/*
 * Takes a Buttons number apart with the mb masks, one field at a time, and names each field from
 * styleConstants. meaningOf fills a ButtonsMeaning, and constantsOf and choiceFor work from that
 * alone, never from the number again. A field value the table does not name goes into odd. If that
 * field is the icon or the button set, its optional stays empty as well, and choiceFor takes this
 * to mean that no recipe fits.
 */
#include "reader/meaning.h"

#include <QLatin1StringView>

namespace tarnwell {
namespace {

using F = StyleField;
// The constant of a field's value, or none.
const StyleConstant *named(StyleField field, std::uint32_t value)
{
    for (const StyleConstant &c : styleConstants())
        if (c.field == field && c.value == value)
            return &c;
    return nullptr;
}

} // namespace

QString constantsOf(const ButtonsMeaning &meaning)
{
    QStringList parts;
    for (const QString &part : meaning.parts)
        if (part != u"vbDefaultButton1" && part != u"vbApplicationModal")
            parts << part;
    // For 0 the loop leaves vbOKOnly alone, and it has to stay or the text would be empty. For 16
    // it stands beside vbCritical and goes.
    if (parts.size() > 1)
        parts.removeAll(QStringLiteral("vbOKOnly"));
    return parts.join(QStringLiteral(" + "));
}

ButtonsMeaning meaningOf(std::int64_t value)
{
    ButtonsMeaning m;
    // Through the signed 32-bit type a negative value keeps its two's complement bits, so -1 has
    // every bit set; anything above 32 bits is cut off.
    const std::uint32_t v = std::uint32_t(std::int32_t(value));
    const std::uint32_t icon = v & mb::IconMask;
    if (icon == 0) {
        m.icon = IconStyle::NoIcon;
    } else if (const StyleConstant *c = named(F::Icon, icon)) {
        m.parts << QLatin1StringView(c->name);
        // The icon constants are multiples of mb::IconError, so the division gives an index:
        // vbQuestion, 32, takes entry 2.
        m.icon = kIconStyles[icon / mb::IconError];
    } else {
        m.odd << QStringLiteral("the icon value %1 is no icon").arg(icon);
    }
    const std::uint32_t set = v & mb::ButtonMask;
    if (const StyleConstant *c = named(F::Set, set)) {
        m.parts << QLatin1StringView(c->name);
        // The set serves as an index only because named() has just found it in the table.
        m.buttons = kButtonSets[set];
    } else {
        m.odd << QStringLiteral("the button-set value %1 is above 5, and VBA names no such set").arg(set);
    }
    // The default button and the modality: named, beyond the recipes where not the default.
    const auto field = [&](StyleField f, std::uint32_t mask, const char *odd) {
        // A value without a name leaves extras as it was. vbDefaultButton2 is one step of the
        // mask, so 1 + 1 gives button 2.
        const std::uint32_t value = v & mask;
        if (const StyleConstant *c = named(f, value)) {
            m.parts << QLatin1StringView(c->name);
            if (f == F::DefaultButton)
                m.extras.defaultButton = int(value / mb::DefaultButtonStep) + 1;
            else
                m.extras.flags |= value;
            if (c->words)
                m.beyondRecipes << QLatin1StringView(c->name);
        } else {
            m.odd << QString::fromLatin1(odd).arg(value);
        }
    };
    field(F::DefaultButton, mb::DefaultButtonMask, "the default-button value %1 is no default button");
    field(F::Modality, mb::ModalityMask, "the modality value %1 has no VBA name");
    // What the fields do not cover. Each flag with a name clears its bit below, and the bits still
    // set after that are reported one by one.
    std::uint32_t rest = v & ~mb::FieldsMask;
    for (const StyleConstant &c : styleConstants()) {
        if (c.field != F::Flag || !(v & c.value))
            continue;
        m.parts << QLatin1StringView(c.name);
        rest &= ~c.value;
        m.extras.flags |= c.value;
        if (c.value == mb::Help)
            m.help = true;
        else
            m.beyondRecipes << QLatin1StringView(c.name);
    }
    // The shift pushes the bit out of the 32-bit value after the highest one, which makes it 0 and
    // ends the loop.
    for (std::uint32_t bit = mb::Help; bit; bit <<= 1)
        if (rest & bit)
            m.odd << QStringLiteral("the bit %1 has no VBA name").arg(bit);
    return m;
}

std::optional<BoxChoice> choiceFor(const ButtonsMeaning &m)
{
    // Only an unnamed icon or set rules out a choice; an unnamed modality or a stray bit does not.
    if (!m.icon || !m.buttons)
        return std::nullopt;
    // The one recipe with a Help button; on any other set the Help button is an extra.
    if (m.help && *m.icon == IconStyle::Critical && *m.buttons == ButtonSet::RetryCancel)
        return BoxChoice { SpecialStyle::IncludeHelp, ButtonSet::RetryCancel, recipeFor(SpecialStyle::IncludeHelp),
            m.extras };
    return BoxChoice { *m.icon, *m.buttons, recipeFor(*m.buttons, *m.icon), m.extras };
}

QString droppedInWords(const QString &item)
{
    QString said;
    for (const StyleConstant &c : styleConstants())
        if (c.words && item == QLatin1StringView(c.name))
            said = QLatin1StringView(c.words);
    if (item == u"Title")
        said = QStringLiteral("written as an empty title");
    else if (item == u"HelpFile")
        said = QStringLiteral("the help file");
    else if (item == u"Context")
        said = QStringLiteral("the help context");
    // An item with no words comes back as it is.
    return said.isEmpty() ? item : item + QStringLiteral(" \u2014 ") + said;
}

} // namespace tarnwell
