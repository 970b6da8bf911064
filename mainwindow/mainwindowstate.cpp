#include "mainwindow/mainwindowstate.h"

#include <algorithm>

namespace tarnwell {
namespace {

constexpr bool MainWindowState::*kValues[] = { &MainWindowState::OptNoIcon, &MainWindowState::OptCritc,
    &MainWindowState::OptQuest, &MainWindowState::OptExlam, &MainWindowState::OptInfo,
    &MainWindowState::OptCaptImage, &MainWindowState::OptCaptNoImage, &MainWindowState::OptHelp };

constexpr bool MainWindowState::*kEnabled[] = { &MainWindowState::OptNoIconEnabled, &MainWindowState::OptCritcEnabled,
    &MainWindowState::OptQuestEnabled, &MainWindowState::OptExlamEnabled, &MainWindowState::OptInfoEnabled };

constexpr std::size_t index(StyleOption option) { return static_cast<std::size_t>(option); }

} // namespace

StyleOption optionFor(IconStyle icon) { return static_cast<StyleOption>(static_cast<int>(icon)); }

StyleOption optionFor(SpecialStyle special) { return static_cast<StyleOption>(5 + static_cast<int>(special)); }

Control controlFor(StyleOption option)
{
    static constexpr Control controls[] = { Control::OptNoIcon, Control::OptCritc, Control::OptQuest,
        Control::OptExlam, Control::OptInfo, Control::OptCaptImage, Control::OptCaptNoImage, Control::OptHelp };
    return controls[index(option)];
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
    const qsizetype start = std::clamp<qsizetype>(TxtCodiceSelStart, 0, m_TxtCodice.size());
    const qsizetype length = std::clamp<qsizetype>(TxtCodiceSelLength, 0, m_TxtCodice.size() - start);
    return m_TxtCodice.mid(start, length);
}

bool &MainWindowState::value(StyleOption option) { return this->*kValues[index(option)]; }

bool MainWindowState::value(StyleOption option) const { return this->*kValues[index(option)]; }

bool MainWindowState::enabled(StyleOption option) const
{
    return index(option) >= std::size(kEnabled) || this->*kEnabled[index(option)];
}

void MainWindowState::setEnabled(IconStyle icon, bool enabled) { this->*kEnabled[static_cast<std::size_t>(icon)] = enabled; }

bool MainWindowState::select(StyleOption option)
{
    if (!enabled(option))
        return false;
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
