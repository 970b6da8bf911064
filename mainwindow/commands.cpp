#include "mainwindow/commands.h"

#include <QStandardPaths>
#include <QUrl>

namespace tarnwell {
namespace {

void moveFocus(MainWindowState &state, DesktopServices &services, Control control)
{
    state.focus = control;
    services.setFocus(control);
}

void previewAndWrite(MainWindowState &state, DesktopServices &services, const StatementRecipe &recipe,
    const std::optional<QString> &caption)
{
    if (caption)
        state.LblBut = *caption;
    // A set with fewer buttons than the place of the default puts the default back on the first.
    if (state.extras.defaultButton > buttonCount(styleWithExtras(recipe, state.extras)))
        state.extras.defaultButton = 1;
    const MessageBoxResult answer
        = services.showMessageBox(state.Text1, styleWithExtras(recipe, state.extras), state.Text3);
    // Read the texts again: they are the ones of the moment the preview closed.
    state.setTxtCodice(buildStatement(fragmentWithExtras(recipe, state.extras), state.Text1, state.Text3, state.Text2));
    state.lastPreview = MainWindowState::Preview { recipe, state.Text1, state.Text3, answer, state.extras };
}

// Steps 1 to 3 of every button-set button; gives the icon style that was previewed, if any.
std::optional<IconStyle> previewButtonSet(MainWindowState &state, DesktopServices &services, ButtonSet buttons)
{
    state.setTxtCodice(QString());
    state.CmdCopiaBackColor = kIdleColour;
    std::optional<IconStyle> previewed;
    for (IconStyle icon : kIconStyles) {
        if (state.value(optionFor(icon))) {
            previewAndWrite(state, services, recipeFor(buttons, icon), buttonSetCaption(buttons));
            previewed = icon;
        }
    }
    return previewed;
}

} // namespace

void okCommand(MainWindowState &state, DesktopServices &services)
{
    state.LblBut = QStringLiteral("OK !");
    if (state.Text1.isEmpty()) {
        services.showMessageBox(QStringLiteral("Inserire il Titolo e Testo da visualizzare!"), 0);
        moveFocus(state, services, Control::Text3);
        return;
    }
    if (previewButtonSet(state, services, ButtonSet::Ok) == IconStyle::NoIcon)
        moveFocus(state, services, Control::TxtCodice);
}

void buttonSetCommand(MainWindowState &state, DesktopServices &services, ButtonSet buttons)
{
    previewButtonSet(state, services, buttons);
}

void testCommand(MainWindowState &state, DesktopServices &services)
{
    state.setTxtCodice(QString());
    for (SpecialStyle special : kSpecialStyles)
        if (state.value(optionFor(special)))
            previewAndWrite(state, services, recipeFor(special), std::nullopt);
}

void iconStyleCommand(MainWindowState &state, IconStyle icon)
{
    state.CmdCopiaBackColor = kIdleColour;
    state.LblSel = iconStyleCaption(icon);
    state.setTxtCodice(QString());
    state.LblInfo.clear();
    state.CmdCopiaEnabled = false;
}

void specialStyleCommand(MainWindowState &state, SpecialStyle special)
{
    const auto labels = [&] {
        state.LblBut = specialStyleCaption(special);
        state.LblSel.clear();
    };
    const auto swapInTestButton = [&] {
        state.Image7Visible = false;
        state.CmdTestaVisible = true;
    };
    // The two orders end in the same state; they are kept as the buttons have always run them.
    if (special == SpecialStyle::CaptionIcon) {
        labels();
        swapInTestButton();
    } else {
        swapInTestButton();
        labels();
    }
    for (IconStyle icon : kIconStyles)
        state.value(optionFor(icon)) = false;
    for (IconStyle icon : kIconStyles)
        state.setEnabled(icon, false);
}

void clearCommand(MainWindowState &state)
{
    state.Image7Visible = true;
    state.CmdTestaVisible = false;
    state.CmdCopiaBackColor = kIdleColour;
    for (IconStyle icon : kIconStyles)
        state.value(optionFor(icon)) = false;
    state.LblInfo.clear();
    state.LblBut.clear();
    state.LblSel.clear();
    state.setTxtCodice(QString());
    for (IconStyle icon : kIconStyles)
        state.setEnabled(icon, true);
    for (SpecialStyle special : kSpecialStyles)
        state.value(optionFor(special)) = false;
    state.LblSel = QStringLiteral("No Select");
    state.LblBut = QStringLiteral("No Select");
    state.extras = {};
}

void newTextCommand(MainWindowState &state, DesktopServices &services)
{
    state.setTxtCodice(QString());
    state.Text1.clear();
    state.Text3.clear();
    state.LblInfo.clear();
    moveFocus(state, services, Control::Text1);
}

void titleFocusCommand(MainWindowState &state, DesktopServices &services)
{
    moveFocus(state, services, Control::Text3);
}

void copyCommand(MainWindowState &state, DesktopServices &services)
{
    if (state.TxtCodiceSelLength != 0) {
        // The whole statement goes out in lines the VBA editor takes; a part exactly as selected.
        const bool whole = state.selectedStatement() == state.TxtCodice();
        services.setClipboardText(whole ? withContinuations(state.TxtCodice(), u"\r\n") : state.selectedStatement());
        state.setTxtCodice(QString());
        state.CmdCopiaEnabled = false;
        state.LblInfo.clear();
    } else {
        services.beep();
        services.showMessageBox(QStringLiteral("Selezionare il testo prima di copiarlo!"), 0);
    }
}

CodeMenu codeMenu(const MainWindowState &state)
{
    CodeMenu menu;
    menu.writeChrW = state.writeChrW;
    menu.defaultButton = state.extras.defaultButton;
    menu.systemModal = (state.extras.flags & mb::SystemModal) != 0;
    if (state.TxtCodice().isEmpty() || !state.lastPreview)
        return menu;
    const ButtonSet buttons = buttonSetOf(state.lastPreview->recipe.previewStyle);
    menu.defaultButtons = buttonCount(styleWithExtras(state.lastPreview->recipe, state.extras));
    menu.copyStatement = true;
    menu.copyIfThen = formFits(CodeForm::IfThen, buttons);
    menu.copySelectCase = formFits(CodeForm::SelectCase, buttons);
    return menu;
}

QString codeOf(const MainWindowState &state, CodeForm form)
{
    const CodeMenu menu = codeMenu(state);
    const bool enabled = form == CodeForm::Statement ? menu.copyStatement
        : form == CodeForm::IfThen                   ? menu.copyIfThen
                                                     : menu.copySelectCase;
    if (!enabled)
        return {};
    // Written again from the preview the box's statement came from: the same text, spelt as chosen
    // and continued where longer than the VBA editor takes.
    const MainWindowState::Preview &preview = *state.lastPreview;
    const CodeRequest request { preview.recipe, preview.message, preview.title, state.Text2,
        state.writeChrW ? Spelling::AsciiChrW : Spelling::AsTyped, preview.answer, preview.extras };
    // Visual Basic sources and the Windows clipboard end their lines with CR LF.
    return writeCode(form, request, u"\r\n");
}

void copyCodeCommand(const MainWindowState &state, DesktopServices &services, CodeForm form)
{
    const QString code = codeOf(state, form);
    if (!code.isEmpty())
        services.setClipboardText(code);
}

void selectAllCodeCommand(MainWindowState &state)
{
    state.TxtCodiceSelStart = 0;
    state.TxtCodiceSelLength = state.TxtCodice().size();
}

namespace {
// The statement in the code box written again with the extras as they now are, from the preview
// it came from.
void rewriteWithExtras(MainWindowState &state)
{
    if (state.TxtCodice().isEmpty() || !state.lastPreview)
        return;
    MainWindowState::Preview &preview = *state.lastPreview;
    preview.extras = state.extras;
    state.setTxtCodice(buildStatement(
        fragmentWithExtras(preview.recipe, preview.extras), preview.message, preview.title, state.Text2));
}
} // namespace

void defaultButtonCommand(MainWindowState &state, int button)
{
    if (button < 1 || button > std::max(1, codeMenu(state).defaultButtons))
        return;
    state.extras.defaultButton = button;
    rewriteWithExtras(state);
}

void systemModalCommand(MainWindowState &state, bool on)
{
    state.extras.flags = on ? state.extras.flags | mb::SystemModal : state.extras.flags & ~mb::SystemModal;
    rewriteWithExtras(state);
}

void writeChrWCommand(MainWindowState &state, DesktopServices &services, bool on)
{
    state.writeChrW = on;
    services.storeFlag(kWriteChrWSetting, on);
}

QList<CallRow> readCallCommand(MainWindowState &state, DesktopServices &services)
{
    const QString clipboard = services.clipboardText();
    // Read on the window's own thread, so never so much that the window would stall: a call and its
    // surroundings fit many times over, and a whole project goes to Open VB code or --check.
    if (clipboard.size() > kLongestClipboardRead) {
        services.showMessageBox(QStringLiteral("The clipboard holds %L1 characters: Tarnwell reads a MsgBox call from "
                                               "at most %L2. To read whole files, use tarnwell --check.")
                                    .arg(clipboard.size())
                                    .arg(kLongestClipboardRead),
            0);
        return {};
    }
    const auto source = std::make_shared<const CallSource>(CallSource { QString(), clipboard });
    const QList<MsgBoxCall> calls = callsIn(source->code).calls;
    if (calls.isEmpty()) {
        services.showMessageBox(
            QStringLiteral(
                "Tarnwell finds no MsgBox call to read on the clipboard: there is no MsgBox call in the code."),
            0);
        return {};
    }
    if (calls.size() > 1)
        return rowsOf(source, calls);
    readCallCommand(state, services, source->code, calls.first());
    return {};
}

void readCallCommand(MainWindowState &state, DesktopServices &services, QStringView code, const MsgBoxCall &call)
{
    const CallReading reading = readBack(call);
    if (!reading.error.isEmpty()) {
        // The reader's words name the place where they can; where they do not, the call's place is added.
        QString why = reading.error.message;
        if (reading.error.offset >= 0) {
            const QString place = where(LineIndex(code), reading.error.offset);
            if (!why.contains(place))
                why += QStringLiteral(" (") + place + u')';
        }
        services.showMessageBox(QStringLiteral("Tarnwell cannot read this MsgBox call: ") + why + u'.', 0);
        return;
    }
    if (!reading.choice) {
        QString why = reading.noStatement;
        if (!reading.call.buttons.unknown.isEmpty())
            why += QStringLiteral(": ") + reading.call.buttons.unknown;
        services.showMessageBox(QStringLiteral("Tarnwell cannot show the box of this call: ") + why + u'.', 0);
        return;
    }
    const BoxChoice &choice = *reading.choice;
    const auto *icon = std::get_if<IconStyle>(&choice.style);
    const StyleOption option = icon ? optionFor(*icon) : optionFor(std::get<SpecialStyle>(choice.style));
    // No preview and no statement from texts the call does not give: an unknown prompt, or an
    // empty one where the OK button would refuse it.
    const bool emptyForOk
        = call.prompt.value && call.prompt.value->isEmpty() && icon && choice.buttons == ButtonSet::Ok;
    const bool previewed = call.prompt.value && !emptyForOk;
    // In the special-style mode the icon options are locked; Reset opens them again first.
    if (!state.enabled(option))
        clearCommand(state);
    styleOptionClicked(state, option);
    state.extras = choice.extras; // what the call has beyond the recipe, and nothing of an earlier read
    // Where the user's own clicks would leave it: on the button that previews the box, or in the
    // message box where the prompt is still to be typed. Moved before any box opens, so that the
    // focus coming back when one closes lands there, not on an option.
    moveFocus(state, services, !previewed ? Control::Text1 : icon ? buttonFor(choice.buttons) : Control::CmdTesta);
    // Every text the call gives; a title it leaves out or only the running program knows is empty,
    // as the statement writes it.
    if (call.prompt.value)
        state.Text1 = *call.prompt.value;
    state.Text3 = call.title.value.value_or(QString());
    if (!previewed) {
        // Nothing of an earlier statement stays to be copied.
        state.setTxtCodice(QString());
        state.LblInfo.clear();
        state.CmdCopiaEnabled = false;
    }

    QStringList said;
    const auto inWords = [&call](const QStringList &items) {
        QStringList words;
        for (const QString &item : items) {
            QString word = droppedInWords(item);
            if (item == u"HelpFile")
                word += call.helpFile.value ? QStringLiteral(" \"%1\"").arg(*call.helpFile.value)
                                            : QStringLiteral(" (%1)").arg(call.helpFile.unknown);
            else if (item == u"Context")
                word += call.context.value ? QStringLiteral(" %1").arg(*call.context.value)
                                           : QStringLiteral(" (%1)").arg(call.context.unknown);
            words << word;
        }
        return words.join(QStringLiteral("; "));
    };
    if (!reading.kept.isEmpty())
        said << QStringLiteral("Kept in the statement and the preview: ") + inWords(reading.kept) + u'.';
    if (!reading.dropped.isEmpty())
        said << QStringLiteral("Tarnwell's statement leaves out: ") + inWords(reading.dropped) + u'.';
    if (!call.titleGiven)
        said << QStringLiteral("The call gives no title, so VBA shows the application's name as the title; the "
                               "title box is left empty, and Tarnwell's statement writes an empty title.");
    if (!call.prompt.unknown.isEmpty())
        said << QStringLiteral("Not known before the program runs: ") + call.prompt.unknown
                + QStringLiteral("; the message box keeps what it had. Tarnwell neither previews nor writes a "
                                 "statement from it: type the prompt, then press the button of the set.");
    if (!call.title.unknown.isEmpty())
        said << QStringLiteral("Not known before the program runs: ") + call.title.unknown
                + QStringLiteral("; the title box is left empty.");
    if (emptyForOk)
        said << QStringLiteral("The call has an empty prompt, which Tarnwell does not write for a box with OK "
                               "alone: type a prompt, then press Ok.");
    for (const QString &odd : reading.odd)
        said << QStringLiteral("Odd but it runs: ") + odd + u'.';
    if (!said.isEmpty()) {
        // What the call's Buttons value is made of, as the code names it.
        said.prepend(QStringLiteral("Buttons is %1: %2.")
                         .arg(*call.buttons.value)
                         .arg(reading.meaning->parts.join(QStringLiteral(" + "))));
        services.showMessageBox(said.join(u'\n'), 0);
    }
    if (!previewed)
        return;
    if (icon && choice.buttons == ButtonSet::Ok)
        okCommand(state, services);
    else if (icon)
        buttonSetCommand(state, services, choice.buttons);
    else
        testCommand(state, services);
}

void restoreSettingsCommand(MainWindowState &state, DesktopServices &services)
{
    state.writeChrW = services.storedFlag(kWriteChrWSetting).value_or(false);
}

void tipCommand(DesktopServices &services)
{
    services.showMessageBox(
        QStringLiteral("Selezionando l'opzione al fianco si crea un messaggio con la rispettiva icona "), 0);
}

void linkHighlightCommand(MainWindowState &state) { state.Label3ForeColor = kLinkHighlight; }

void linkNormalCommand(MainWindowState &state) { state.Label3ForeColor = kLinkNormal; }

void contactCommand(DesktopServices &services)
{
    // One argument, handed straight to the opener: the address cannot become part of a command line.
    services.runCommand(
        linkOpener(), { mailtoLink(contactAddress()) }, [&services] { noMailProgramCommand(services); });
}

void noMailProgramCommand(DesktopServices &services)
{
    services.showNotice(QStringLiteral("No program on this computer opens mail links, so no e-mail could be "
                                       "started. Write to:\n\n")
        + contactAddress());
}

void exitCommand(DesktopServices &services) { services.endProgram(); }

void styleOptionClicked(MainWindowState &state, StyleOption option)
{
    if (state.value(option) || !state.select(option))
        return;
    const StyleChoice choice = state.styleChoice();
    if (const auto *icon = std::get_if<IconStyle>(&choice))
        iconStyleCommand(state, *icon);
    else if (const auto *special = std::get_if<SpecialStyle>(&choice))
        specialStyleCommand(state, *special);
}

void styleOptionFocused(MainWindowState &state, StyleOption option, FocusArrival why)
{
    state.focus = controlFor(option);
    if (why == FocusArrival::ByUser)
        styleOptionClicked(state, option);
}

void option3Focused(MainWindowState &state, DesktopServices &services)
{
    state.focus = Control::Option3;
    if (state.Option3)
        return;
    state.Option3 = true;
    titleFocusCommand(state, services);
}

QString mailtoLink(const QString &address)
{
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"));
}

QString linkOpener()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("start.exe")).isEmpty())
        return QStringLiteral("start.exe");
#if defined(Q_OS_WIN)
    // There start is a cmd built-in, not a program: the link goes to Windows' own URL handler.
    return QString();
#else
    return QStringLiteral("xdg-open");
#endif
}

} // namespace tarnwell
