/*
 * Holds the rules of the window's state: which style option is chosen, which may be chosen, and
 * what follows when the statement changes. The options' behaviour comes from kRows, whose member
 * pointers lead from an option to its fields in MainWindowState, so value, enabled and select need
 * no case for each option. setTxtCodice is the way to change the statement, because it also drops
 * the selection and runs onCodeChanged.
 */
#include "mainwindow/mainwindowstate.h"

#include <algorithm>

namespace tarnwell {
namespace {

struct StyleOptionRow {
    StyleOption option;
    Control control, caption;
    StyleChoice choice;
    bool MainWindowState::*value;
    bool MainWindowState::*enabled; // null: always enabled
};

#define TARNWELL_STYLE_OPTION_ROW(name, caption, choice, enabled) \
    StyleOptionRow { StyleOption::name, Control::name, Control::caption, choice, &MainWindowState::name, enabled },
// Row and enumerator order agree because both are expanded from one list; rowOf depends on that to
// index by the option's value.
constexpr StyleOptionRow kRows[] = { TARNWELL_STYLE_OPTIONS(TARNWELL_STYLE_OPTION_ROW) };
#undef TARNWELL_STYLE_OPTION_ROW

constexpr const StyleOptionRow &rowOf(StyleOption option) { return kRows[static_cast<std::size_t>(option)]; }

template <class Style> StyleOption optionChoosing(Style style)
{
    // get_if passes over rows holding the other style type, so an IconStyle cannot match a
    // SpecialStyle with the same number.
    for (const StyleOptionRow &row : kRows)
        if (const Style *chosen = std::get_if<Style>(&row.choice); chosen && *chosen == style)
            return row.option;
    Q_UNREACHABLE();
}

} // namespace

StyleOption optionFor(IconStyle icon) { return optionChoosing(icon); }

StyleOption optionFor(SpecialStyle special) { return optionChoosing(special); }

Control controlFor(StyleOption option) { return rowOf(option).control; }

Control captionFor(StyleOption option) { return rowOf(option).caption; }

Control buttonFor(ButtonSet buttons)
{
    switch (buttons) {
    case ButtonSet::Ok: return Control::CmdOk;
    case ButtonSet::OkCancel: return Control::CmdOkCanc;
    case ButtonSet::AbortRetryIgnore: return Control::CmdAbortRetryIgnore;
    case ButtonSet::YesNoCancel: return Control::CmdYesNoCanc;
    case ButtonSet::YesNo: return Control::CmdYesNo;
    case ButtonSet::RetryCancel: return Control::CmdRetryCancel;
    }
    Q_UNREACHABLE();
}

Selection clampedSelection(qsizetype start, qsizetype length, qsizetype textSize)
{
    const qsizetype from = std::clamp<qsizetype>(start, 0, textSize);
    // The length is cut to what remains after the start: start 8 and length 5 in a text of 10 give
    // 8 and 2.
    return { from, std::clamp<qsizetype>(length, 0, textSize - from) };
}

void MainWindowState::setTxtCodice(const QString &statement)
{
    if (statement == m_TxtCodice)
        return;
    m_TxtCodice = statement;
    // A text box drops its selection when its text is replaced.
    TxtCodiceSelStart = 0;
    TxtCodiceSelLength = 0;
    onCodeChanged(*this);
}

QString MainWindowState::selectedStatement() const
{
    const Selection selection = clampedSelection(TxtCodiceSelStart, TxtCodiceSelLength, m_TxtCodice.size());
    return m_TxtCodice.mid(selection.start, selection.length);
}

bool &MainWindowState::value(StyleOption option) { return this->*rowOf(option).value; }

bool MainWindowState::value(StyleOption option) const { return this->*rowOf(option).value; }

bool MainWindowState::enabled(StyleOption option) const
{
    const auto enabledField = rowOf(option).enabled;
    return !enabledField || this->*enabledField;
}

// Takes an IconStyle because the special options' rows hold a null pointer here, which cannot be
// written through.
void MainWindowState::setEnabled(IconStyle icon, bool enabled) { this->*rowOf(optionFor(icon)).enabled = enabled; }

bool MainWindowState::select(StyleOption option)
{
    if (!enabled(option))
        return false;
    // Setting the chosen option and clearing the others in one pass keeps a single one on; a
    // refusal above leaves the earlier choice as it was.
    for (StyleOption other : kStyleOptions)
        value(other) = other == option;
    return true;
}

StyleChoice MainWindowState::styleChoice() const
{
    for (IconStyle icon : kIconStyles)
        if (value(optionFor(icon)))
            return icon;
    for (SpecialStyle special : kSpecialStyles)
        if (value(optionFor(special)))
            return special;
    return std::monostate {};
}

void onCodeChanged(MainWindowState &state)
{
    state.CmdCopiaEnabled = true;
    state.CmdCopiaBackColor = kReadyColour;
    state.LblInfo = QStringLiteral("Copiare la stringa di codice.");
}

} // namespace tarnwell
