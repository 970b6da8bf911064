// Drives the state and commands with a long run of random user events and checks, after every
// event, the rules that must always hold. The seed is printed; set TARNWELL_SEED to replay a run.
// A failure is cut down to the shortest run of events that still shows it.

#include "mainwindow/commands.h"
#include "recordingservices.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <optional>
#include <vector>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// randomEvent draws a number below 11 and casts it to this type, so a new kind needs that bound
// raised, and a changed order makes an old seed give a different run.
enum class Kind {
    ClickOption,
    FocusOption,
    FocusOption3,
    FocusOther,
    Press,
    Type,
    Select,
    Tip,
    LinkOver,
    WindowOver,
    Contact
};

// Buttons a user can press; which are there to press depends on the state at that moment.
enum class Button { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel, Test, Clear, NewText, Copy };
// Must match the number of Button values, as randomEvent casts any number below it. The values
// from OkCancel to RetryCancel, 1 to 5, also serve as indexes into kButtonSets in apply, so their
// order has to follow that table.
constexpr int kButtons = 10;

// Plain values with no reference to the state they were drawn from, so a run can be stored,
// thinned out and applied again to a new state. Which fields count depends on the kind.
struct Event {
    Kind kind = Kind::Press;
    int which = 0;   // option, button, or text box (0 message, 1 title)
    // For FocusOption this is a flag instead: 1 when the focus comes back to the option, 0 when
    // the user moves it there.
    qsizetype a = 0; // selection start, or edit position
    qsizetype b = 0; // selection length, or how many characters an edit replaces
    QString text;

    QString describe() const
    {
        switch (kind) {
        case Kind::ClickOption: return QStringLiteral("click %1").arg(controlName(controlFor(StyleOption(which))));
        case Kind::FocusOption:
            return QStringLiteral("focus %1 %2")
                .arg(a ? u"coming back to"_s : u"moved by the user to"_s, controlName(controlFor(StyleOption(which))));
        case Kind::FocusOption3: return QStringLiteral("focus Option3");
        case Kind::FocusOther: return QStringLiteral("focus control %1").arg(which);
        case Kind::Press: return QStringLiteral("press button %1").arg(which);
        case Kind::Type:
            // Percent encoding keeps control characters and invisible marks readable in the
            // report: "é" prints as %C3%A9. The text goes in last, because a later arg() could
            // take a sequence such as %22 for a place marker. A lone surrogate has no UTF-8 form,
            // so it cannot be shown exactly.
            return QStringLiteral("type into %1 at %2 over %3: %4")
                .arg(which ? u"Text3"_s : u"Text1"_s)
                .arg(a)
                .arg(b)
                .arg(QString::fromLatin1(text.toUtf8().toPercentEncoding()));
        case Kind::Select: return QStringLiteral("select %1+%2 of the statement").arg(a).arg(b);
        case Kind::Tip: return QStringLiteral("click caption %1").arg(which);
        case Kind::LinkOver: return QStringLiteral("pointer over the link");
        case Kind::WindowOver: return QStringLiteral("pointer over the window");
        case Kind::Contact: return QStringLiteral("click the link");
        }
        return {};
    }
};

// Text of every kind a user can paste: quotes, emoji, right-to-left script, control characters,
// combining marks, and long runs.
QString randomText(QRandomGenerator &rng)
{
    static const QStringList pieces = { u"a"_s, u"Z"_s, u" "_s, u"\""_s, u"\"\""_s, u"'"_s, u","_s, u"+"_s, u"Hello"_s,
        QString::fromUtf8("é"), QString::fromUtf8("😀"), QString::fromUtf8("👍🏽"), QString::fromUtf8("שלום"),
        QString::fromUtf8("مرحبا"), QString::fromUtf8("\u200f"), QString::fromUtf8("e\u0301"), u"\t"_s,
        QString(QChar(1)), QString(QChar(0x7f)), QString::fromUtf8("\u2028"),
        QString(QChar(0xD83D)) /* a lone half of a surrogate pair */, u"vbOKOnly"_s };
    QString text;
    // The upper bound is exclusive, so this joins 0 to 5 pieces. No pieces gives an empty text,
    // which turns an edit into a plain deletion.
    const int n = rng.bounded(0, 6);
    for (int i = 0; i < n; ++i)
        text += pieces.at(rng.bounded(int(pieces.size())));
    // About one text in fifty gets a tail of 1 to 299 letters.
    if (rng.bounded(50) == 0)
        text += QString(rng.bounded(1, 300), QChar(u'x'));
    return text;
}

// Draws until the event is one the user could make in state s. A refused draw starts over with a
// new kind and still uses up random numbers, so the run depends on the state as well as on the
// seed. The loop ends because several kinds, such as LinkOver, are accepted in any state.
Event randomEvent(QRandomGenerator &rng, const MainWindowState &s)
{
    for (;;) {
        const Kind kind = Kind(rng.bounded(11));
        Event e;
        e.kind = kind;
        switch (kind) {
        case Kind::ClickOption:
        case Kind::FocusOption:
            e.which = rng.bounded(8);
            if (!s.enabled(StyleOption(e.which)))
                continue; // a disabled option takes neither clicks nor the focus
            e.a = kind == Kind::FocusOption ? rng.bounded(2) : 0;
            return e;
        case Kind::Press:
            e.which = rng.bounded(kButtons);
            if (Button(e.which) == Button::Test && !s.CmdTestaVisible)
                continue;
            if (Button(e.which) == Button::Copy && !s.CmdCopiaEnabled)
                continue;
            return e;
        case Kind::Type: {
            e.which = rng.bounded(2);
            const QString &box = e.which ? s.Text3 : s.Text1;
            // The position may equal the length, which appends, and the count never passes the
            // end: with 5 characters and position 3 it is 0 to 2. Both count UTF-16 units, so an
            // edit can split an emoji in two.
            e.a = rng.bounded(int(box.size()) + 1);
            e.b = rng.bounded(int(box.size() - e.a) + 1);
            e.text = randomText(rng);
            return e;
        }
        case Kind::Select: {
            // An empty statement leaves 0 as the one possible start and length.
            const int size = int(s.TxtCodice().size());
            e.a = rng.bounded(size + 1);
            e.b = rng.bounded(size - int(e.a) + 1);
            return e;
        }
        // The bound is the length of the others table in apply.
        case Kind::FocusOther: e.which = rng.bounded(6); return e;
        // The number appears only in the report; apply runs the same command for each caption.
        case Kind::Tip: e.which = rng.bounded(8); return e;
        default: return e;
        }
    }
}

// The statement each preview style value must produce, worked out from the recipes.
const QHash<std::uint32_t, QString> &fragmentForStyle()
{
    // Built on the first call and kept, since the lookup happens after each event that leaves a
    // statement showing.
    static const QHash<std::uint32_t, QString> map = [] {
        QHash<std::uint32_t, QString> m;
        for (ButtonSet b : kButtonSets)
            for (IconStyle i : kIconStyles)
                m.insert(recipeFor(b, i).previewStyle, recipeFor(b, i).fragment.toString());
        // Shares the map with the pairs above. insert() replaces an equal key, so the statement
        // check counts on no two recipes with different fragments having the same preview style.
        for (SpecialStyle p : kSpecialStyles)
            m.insert(recipeFor(p).previewStyle, recipeFor(p).fragment.toString());
        return m;
    }();
    return map;
}

// Keeps the prompt, title and style of the latest preview, so that firstViolation can work out the
// statement from what was really shown.
class Recorder : public testing::RecordingServices {
public:
    struct Preview {
        QString prompt, title;
        std::uint32_t style;
    };
    std::optional<Preview> lastPreview;
    MessageBoxResult showMessageBox(
        const QString &prompt, std::uint32_t style, const std::optional<QString> &title = std::nullopt) override
    {
        if (title) // the program's own messages have no title; previews always pass one
            lastPreview = Preview { prompt, *title, style };
        // The answer still comes from the base class, so recording changes nothing for the command
        // that asked.
        return testing::RecordingServices::showMessageBox(prompt, style, title);
    }
};

// The one place where an event becomes a call or a change of state. The run is generated and
// replayed through it, so both treat an event alike.
void apply(const Event &e, MainWindowState &s, DesktopServices &d)
{
    static constexpr Control others[]
        = { Control::TxtCodice, Control::Text1, Control::Text3, Control::Command1, Control::CmdOk, Control::Picture1 };
    switch (e.kind) {
    case Kind::ClickOption: styleOptionClicked(s, StyleOption(e.which)); break;
    case Kind::FocusOption:
        styleOptionFocused(s, StyleOption(e.which), e.a ? FocusArrival::CameBack : FocusArrival::ByUser);
        break;
    case Kind::FocusOption3: option3Focused(s, d); break;
    // Other controls just receive the focus, with no command behind it.
    case Kind::FocusOther: s.focus = others[e.which]; break;
    case Kind::Press:
        switch (Button(e.which)) {
        case Button::Ok: okCommand(s, d); break;
        case Button::Test: testCommand(s, d); break;
        case Button::Clear: clearCommand(s); break;
        case Button::NewText: newTextCommand(s, d); break;
        case Button::Copy: copyCommand(s, d); break;
        // Reached for OkCancel to RetryCancel, whose numbers are the indexes of their sets.
        default: buttonSetCommand(s, d, kButtonSets[e.which]); break;
        }
        break;
    case Kind::Type: {
        QString &box = e.which ? s.Text3 : s.Text1;
        // The position was drawn for the text of that moment. When earlier events have been cut
        // from the run the box may be shorter, so both numbers are limited: position 8 over 3
        // characters in a text of 5 becomes an insertion at the end.
        const qsizetype at = qMin(e.a, box.size());
        box.replace(at, qMin(e.b, box.size() - at), e.text);
        break;
    }
    case Kind::Select:
        s.TxtCodiceSelStart = e.a;
        s.TxtCodiceSelLength = e.b;
        break;
    case Kind::Tip: tipCommand(d); break;
    case Kind::LinkOver: linkHighlightCommand(s); break;
    case Kind::WindowOver: linkNormalCommand(s); break;
    case Kind::Contact: contactCommand(d); break;
    }
}

// Runs the events from a fresh start; gives the first broken rule, with the event it broke at.
std::optional<QString> firstViolation(const std::vector<Event> &events)
{
    MainWindowState s;
    Recorder d;
    // Once true it stays true, even if the statement is emptied later; the copy button rule at the
    // end of the loop asks about the whole run so far.
    bool statementChanged = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Taken before the event is applied, as some rules compare the state on both sides of it.
        const QString before = s.TxtCodice();
        const StyleChoice choiceBefore = s.styleChoice();
        const QString styleLabelBefore = s.LblSel;
        apply(events[i], s, d);
        statementChanged = statementChanged || s.TxtCodice() != before;
        const auto broken = [&](const QString &rule) {
            // Events are counted from 1 in the text. Description and rule go in through one arg()
            // call, so percent codes in the description are not taken for markers.
            return QStringLiteral("after event %1 (%2): %3").arg(i + 1).arg(events[i].describe(), rule);
        };

        const bool cameBack = events[i].kind == Kind::FocusOption && events[i].a;
        if (cameBack && (s.styleChoice() != choiceBefore || s.TxtCodice() != before || s.LblSel != styleLabelBefore))
            return broken(u"the focus coming back to an option changed the choice or the statement"_s);

        // No selected option is allowed; two or more are not.
        int selected = 0;
        for (StyleOption o : kStyleOptions)
            selected += s.value(o);
        if (selected > 1)
            return broken(QStringLiteral("%1 style options selected").arg(selected));

        // Between them the two rules below exclude a mixture: with the test button shown every
        // icon option must be disabled and off, without it every one must be enabled. A single odd
        // option breaks a rule in either mode.
        bool allIconsOff = true, allIconsDisabled = true, allIconsEnabled = true;
        for (IconStyle icon : kIconStyles) {
            allIconsOff = allIconsOff && !s.value(optionFor(icon));
            allIconsDisabled = allIconsDisabled && !s.enabled(optionFor(icon));
            allIconsEnabled = allIconsEnabled && s.enabled(optionFor(icon));
        }
        // Equal values mean both or neither, and exactly one of the two has to be visible.
        if (s.CmdTestaVisible == s.Image7Visible)
            return broken(u"the test button and the placeholder are both shown, or both hidden"_s);
        if (s.CmdTestaVisible && !(allIconsDisabled && allIconsOff))
            return broken(u"test button shown while an icon option is enabled or selected"_s);
        if (!s.CmdTestaVisible && !allIconsEnabled)
            return broken(u"an icon option is disabled outside special-style mode"_s);

        if (!s.TxtCodice().isEmpty()) {
            if (!d.lastPreview)
                return broken(u"a statement is shown without any preview"_s);
            const auto fragment = fragmentForStyle().find(d.lastPreview->style);
            // Has to come before the iterator is used below, since the end of a hash cannot be
            // read.
            if (fragment == fragmentForStyle().end())
                return broken(QStringLiteral("preview with unknown style %1").arg(d.lastPreview->style));
            // Built from the recorded preview and not from Text1 and Text3, which the user may
            // have edited since. The statement must keep matching the box last shown.
            const QString expected
                = buildStatement(*fragment, d.lastPreview->prompt, d.lastPreview->title, QStringLiteral("\""));
            if (s.TxtCodice() != expected)
                return broken(QStringLiteral("statement %1 is not %2").arg(s.TxtCodice(), expected));
        }
        if (s.CmdCopiaEnabled && !statementChanged)
            return broken(u"copy button enabled before the statement ever changed"_s);
    }
    return std::nullopt;
}

// Cuts a failing run down: drops ever smaller chunks of events for as long as the run still fails.
std::vector<Event> shortestFailing(std::vector<Event> events)
{
    // The run held in events fails at every step, starting with the one the caller passes in.
    // Chunks halve down to single events: 10 events are tried in chunks of 5, 2 and 1, and then 1
    // / 2 = 0 ends the loop.
    for (std::size_t chunk = events.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at < events.size();) {
            std::vector<Event> without = events;
            // The last chunk may be short: with 5 events left, chunk 2 and at 4, the end is min(5,
            // 6) = 5 and one event goes.
            without.erase(without.begin() + at, without.begin() + std::min(events.size(), at + chunk));
            // Any broken rule counts, not just the one first found. After a successful cut at
            // stays put, because the following events have moved into its place; otherwise the
            // chunk is kept and passed over.
            if (firstViolation(without))
                events = std::move(without);
            else
                at += chunk;
        }
    }
    return events;
}

} // namespace

class TestRandomEvents : public QObject {
    Q_OBJECT
private slots:
    void rulesHoldAfterEveryEvent();
};

// Works in two passes: the first only draws events against a live state, the second replays them
// from the start and checks the rules. Checking a stored run is what makes it possible to cut it
// down.
void TestRandomEvents::rulesHoldAfterEveryEvent()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariableIntValue("TARNWELL_SEED", &given);
    // A variable that is missing or does not parse as an int leaves given false, and the fixed
    // seed makes such runs repeat each other.
    const quint32 used = given ? seed : 20261221u;
    qInfo("seed %u (set TARNWELL_SEED=%u to replay)", used, used);
    QRandomGenerator rng(used);

    constexpr int kEvents = 10000;
    std::vector<Event> events;
    events.reserve(kEvents);
    MainWindowState s;
    Recorder d;
    for (int i = 0; i < kEvents; ++i) {
        events.push_back(randomEvent(rng, s));
        // Applied at once, so that the next draw sees which controls this event enabled or hid.
        apply(events.back(), s, d);
    }
    QCOMPARE(int(events.size()), kEvents);

    if (const std::optional<QString> violation = firstViolation(events)) {
        const std::vector<Event> shortest = shortestFailing(events);
        QString report = *violation + QStringLiteral("\nshortest run that shows it (%1 events):").arg(shortest.size());
        for (const Event &e : shortest)
            report += u"\n  "_s + e.describe();
        // Asked again for the short run, which may break a different rule, and at a different
        // event, than the full run did.
        report += u"\n  -> "_s + firstViolation(shortest).value_or(QStringLiteral("?"));
        QFAIL(qPrintable(report));
    }
}

// Events are applied straight to the state, with no widgets, so an application object without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestRandomEvents)
#include "tst_randomevents.moc"
