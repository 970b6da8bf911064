#include "reader/fixes.h"

#include "reader/lexer.h"
#include "reader/meaning.h"
#include "statement/statement.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

const auto kMagicNumber = "magic-number"_L1;
const auto kNonAsciiText = "non-ascii-text"_L1;

void addMended(CallFix &fix, const QString &rule)
{
    if (!fix.mended.contains(rule))
        fix.mended.append(rule);
}

bool sameReading(const MsgBoxCall &a, const MsgBoxCall &b, QString *why)
{
    if (!b.error.isEmpty()) {
        *why = u"the edited call no longer reads: %1"_s.arg(b.error.message);
        return false;
    }
    if (a.prompt.value != b.prompt.value || a.prompt.known() != b.prompt.known())
        *why = u"the edited call reads back with another prompt"_s;
    else if (a.buttons.value != b.buttons.value || a.buttons.known() != b.buttons.known())
        *why = u"the edited call reads back with another Buttons value"_s;
    else if (a.title.value != b.title.value || a.title.known() != b.title.known() || a.titleGiven != b.titleGiven)
        *why = u"the edited call reads back with another title"_s;
    else
        return true;
    return false;
}

void refuse(CallFix &fix, const QString &why)
{
    for (const QString &rule : std::as_const(fix.mended))
        fix.notes.append({ rule, u"not mended: "_s + why });
    fix.edits.clear();
    fix.mended.clear();
}

// Every edit of the fixes, in the order of the code: a call inside another's arguments
// (MsgBox(MsgBox("a", 36), 16)) has its edits among the other's.
QList<CodeEdit> allEdits(const QList<CallFix> &fixes)
{
    QList<CodeEdit> all;
    for (const CallFix &f : fixes)
        all.append(f.edits);
    std::stable_sort(all.begin(), all.end(), [](const CodeEdit &a, const CodeEdit &b) { return a.start < b.start; });
    return all;
}

// Fixes whose edits overlap those of a call before them (a literal of the outer call holding the
// inner call's Buttons) are left out: one of the two is enough to mend, and the other comes next time.
void dropOverlapping(QList<CallFix> &fixes)
{
    QList<std::pair<CodeEdit, qsizetype>> owned;
    for (qsizetype i = 0; i < fixes.size(); ++i)
        for (const CodeEdit &e : std::as_const(fixes[i].edits))
            owned.append({ e, i });
    std::stable_sort(
        owned.begin(), owned.end(), [](const auto &a, const auto &b) { return a.first.start < b.first.start; });
    qsizetype end = -1, owner = -1;
    for (const auto &[e, i] : std::as_const(owned)) {
        if (e.start < end && i != owner && !fixes[i].edits.isEmpty())
            refuse(fixes[std::max(i, owner)], u"it overlaps the fix of the call around it or in it"_s);
        if (e.end > end) {
            end = e.end;
            owner = i;
        }
    }
}

// The lines a fix stands on: from the start of the line of the call or its first edit to the end of
// the line of its last, the call's continued lines among them. What is read back is read there.
Span linesOf(QStringView code, const MsgBoxCall &call, const QList<CodeEdit> &edits)
{
    qsizetype start = call.offset, end = std::max(call.offset, call.end);
    for (const CodeEdit &e : edits) {
        start = std::min(start, e.start);
        end = std::max(end, e.end);
    }
    while (start > 0 && code[start - 1] != u'\n' && code[start - 1] != u'\r')
        --start;
    while (end < code.size() && code[end] != u'\n' && code[end] != u'\r')
        ++end;
    return { start, end };
}

// Why the fix does not read back: its lines read again with its edits made must hold the same
// calls, each reading as before. Empty when it does.
QString whyNot(QStringView code, const MsgBoxCall &call, const CallFix &fix)
{
    const Span lines = linesOf(code, call, fix.edits);
    const QStringView before = code.sliced(lines.start, lines.end - lines.start);
    QList<CodeEdit> edits = fix.edits;
    for (CodeEdit &e : edits) {
        e.start -= lines.start;
        e.end -= lines.start;
    }
    const QString after = withEdits(before, edits);
    const CallsOfCode was = callsIn(before), is = callsIn(after);
    if (was.calls.size() != is.calls.size())
        return u"the edited code holds another number of calls"_s;
    const qsizetype own = call.offset - lines.start;
    for (qsizetype k = 0; k < was.calls.size(); ++k) {
        if (!was.calls[k].error.isEmpty())
            continue;
        QString why;
        if (!sameReading(was.calls[k], is.calls[k], &why))
            return was.calls[k].offset == own ? why : u"the edited call changes how another call of the code reads"_s;
    }
    return {};
}

// The VBA and VB6 editors refuse a module with a line over 1,023 characters, so that ChrW(n) for
// every letter of a long prompt can make code that no longer loads. A line already longer (the
// script hosts take any length) may grow.
constexpr qsizetype kLongestLine = 1023;

bool lineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

qsizetype lineLength(QStringView text, qsizetype from, qsizetype to)
{
    while (from > 0 && !lineEnd(text[from - 1]))
        --from;
    while (to < text.size() && !lineEnd(text[to]))
        ++to;
    return to - from;
}

// A rewritten literal ("a" & ChrW(1078) & …) continued on as many lines as it needs, each within
// what the editors take: broken with " _" after a join, the next line indented past the statement's
// own, the file's line end kept. Nothing where it has no joins, or would need more continuations
// than VBA allows a statement (24).
std::optional<QString> continuedAcrossLines(QStringView code, const CodeEdit &edit)
{
    constexpr qsizetype kMostContinuations = 24, kRoom = kLongestLine - 40;
    // The joins outside the quotes (a literal may hold " & " itself).
    QStringList pieces;
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < edit.replacement.size(); ++i) {
        if (edit.replacement[i] == u'"')
            quoted = !quoted;
        else if (!quoted && QStringView(edit.replacement).sliced(i).startsWith(u" & "_s)) {
            pieces << edit.replacement.mid(from, i - from);
            from = i + 3;
            i += 2;
        }
    }
    pieces << edit.replacement.mid(from);
    if (pieces.size() < 2)
        return std::nullopt;
    qsizetype lineStart = edit.start;
    while (lineStart > 0 && !lineEnd(code[lineStart - 1]))
        --lineStart;
    qsizetype indent = lineStart;
    while (indent < code.size() && (code[indent] == u' ' || code[indent] == u'\t'))
        ++indent;
    const QString eol = code.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s;
    const QString nextIndent = code.sliced(lineStart, indent - lineStart).toString() + u"    "_s;
    QString out = pieces.first();
    qsizetype column = edit.start - lineStart + pieces.first().size(), breaks = 0;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (column + 3 + pieces[i].size() > kRoom) {
            if (++breaks > kMostContinuations)
                return std::nullopt;
            out += u" & _"_s + eol + nextIndent + pieces[i];
            column = nextIndent.size() + pieces[i].size();
        } else {
            out += u" & "_s + pieces[i];
            column += 3 + pieces[i].size();
        }
    }
    if (breaks == 0)
        return std::nullopt;
    return out;
}

// The first fix that leaves a line longer than the editors take, with all the fixes made.
std::optional<qsizetype> overlongLine(QStringView code, const QList<CallFix> &fixes)
{
    const QList<CodeEdit> all = allEdits(fixes);
    if (all.isEmpty())
        return std::nullopt;
    const QString edited = withEdits(code, all);
    // Where an offset stands once the edits are made: the growth of the edits before it, summed once.
    QList<qsizetype> ends, grown { 0 };
    for (const CodeEdit &e : all) {
        ends.append(e.end);
        grown.append(grown.last() + e.replacement.size() - (e.end - e.start));
    }
    const auto shiftedTo = [&](qsizetype offset) {
        return offset + grown[std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin()];
    };
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        for (const CodeEdit &e : fixes[i].edits) {
            if (lineLength(code, e.start, e.end) > kLongestLine)
                continue;
            // Each line the replacement stands on, continued lines apart.
            const qsizetype start = shiftedTo(e.start), end = start + e.replacement.size();
            for (qsizetype at = start; at <= end;) {
                qsizetype lineFinish = at;
                while (lineFinish < edited.size() && !lineEnd(edited[lineFinish]))
                    ++lineFinish;
                if (lineLength(edited, at, at) > kLongestLine)
                    return i;
                at = lineFinish + 1;
                if (lineFinish >= end)
                    break;
            }
        }
    }
    return std::nullopt;
}

} // namespace

bool hasFix(QStringView rule, const FixOptions &options)
{
    const Rule *row = ruleNamed(rule);
    return row && (row->fix == Rule::Fix::Always || (row->fix == Rule::Fix::WithAscii && options.ascii));
}

CallFix proposedFix(const MsgBoxCall &call, const QList<Finding> &findings, const FixOptions &options)
{
    CallFix fix;
    if (!call.error.isEmpty())
        return fix;
    const std::optional<Span> buttons = call.arguments[std::size_t(Slot::Buttons)];
    bool buttonsRewritten = false;
    for (const Finding &f : findings)
        buttonsRewritten = buttonsRewritten || (f.rule == kMagicNumber && !f.fix.isEmpty());
    QList<std::pair<CodeEdit, QString>> edits;
    for (const Finding &f : findings) {
        if (!hasFix(f.rule, options))
            continue;
        if (!f.unfixable.isEmpty())
            fix.notes.append({ f.rule, f.unfixable });
        for (const CodeEdit &e : f.fix) {
            // The Buttons argument, when it is rewritten whole, takes its literals with it.
            if (f.rule != kMagicNumber && buttonsRewritten && buttons && e.start >= buttons->start
                && e.end <= buttons->end)
                continue;
            // A literal rewritten for two rules is written once: in ASCII when that is asked.
            const auto same = std::find_if(edits.begin(), edits.end(),
                [&e](const auto &k) { return k.first.start == e.start && k.first.end == e.end; });
            if (same != edits.end()) {
                if (f.rule == kNonAsciiText)
                    *same = { e, f.rule };
                continue;
            }
            edits.append({ e, f.rule });
        }
    }
    std::sort(edits.begin(), edits.end(), [](const auto &a, const auto &b) { return a.first.start < b.first.start; });
    for (const auto &[e, rule] : std::as_const(edits)) {
        fix.edits.append(e);
        addMended(fix, rule);
    }
    // A literal's rewriting in ASCII mends the hidden characters it holds too.
    for (const Finding &f : findings)
        if (hasFix(f.rule, options) && f.rule != kMagicNumber && !f.fix.isEmpty() && !fix.mended.contains(f.rule)
            && std::any_of(fix.edits.begin(), fix.edits.end(),
                [&f](const CodeEdit &e) { return e.start == f.fix.first().start && e.end == f.fix.first().end; }))
            addMended(fix, f.rule);
    // Buttons first, then the literals, as the rules' table orders them.
    const auto rank = [](const QString &rule) {
        if (rule == kMagicNumber)
            return -1;
        const auto all = rules();
        return int(std::find_if(all.begin(), all.end(), [&rule](const Rule &r) {
            return rule == QLatin1StringView(r.id);
        }) - all.begin());
    };
    std::stable_sort(fix.mended.begin(), fix.mended.end(),
        [&rank](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return fix;
}

QList<CallFix> fixesOf(
    QStringView code, const QList<MsgBoxCall> &calls, const QList<QList<Finding>> &findings, const FixOptions &options)
{
    QList<CallFix> fixes;
    fixes.reserve(calls.size());
    for (qsizetype i = 0; i < calls.size(); ++i)
        fixes.append(proposedFix(calls[i], findings.value(i), options));
    fixes = readBack(code, calls, std::move(fixes));
    if (!options.lineLimit)
        return fixes;
    // A line a fix leaves longer than the editors take is continued on more lines, at the & joins
    // of its rewritten literals; where that cannot be done, the fix is lost. The others are read
    // back again.
    QList<bool> continued(fixes.size(), false);
    while (const std::optional<qsizetype> tooLong = overlongLine(code, fixes)) {
        const QString why = u"the line would be longer than the 1,023 characters the VB editors take"_s;
        CallFix &fix = fixes[*tooLong];
        if (!continued[*tooLong]) {
            continued[*tooLong] = true;
            bool broken = false;
            for (CodeEdit &e : fix.edits)
                if (const std::optional<QString> lines = continuedAcrossLines(code, e)) {
                    e.replacement = *lines;
                    broken = true;
                }
            if (broken) {
                fixes = readBack(code, calls, std::move(fixes));
                continue;
            }
        }
        const std::optional<Span> buttons = calls[*tooLong].arguments[std::size_t(Slot::Buttons)];
        const auto ofButtons
            = [&buttons](const CodeEdit &e) { return buttons && e.start == buttons->start && e.end == buttons->end; };
        if (std::any_of(fix.edits.begin(), fix.edits.end(), ofButtons) && fix.edits.size() > 1) {
            // The constants are short: only the literals' ChrW spelling is left out.
            fix.edits.removeIf([&ofButtons](const CodeEdit &e) { return !ofButtons(e); });
            for (const QString &rule : std::as_const(fix.mended))
                if (rule != kMagicNumber)
                    fix.notes.append({ rule, u"not mended: "_s + why });
            fix.mended = QStringList { kMagicNumber };
        } else {
            refuse(fix, why);
        }
        fixes = readBack(code, calls, std::move(fixes));
    }
    return fixes;
}

QList<CallFix> fixesOf(
    QStringView code, const QList<MsgBoxCall> &calls, const QList<QStringList> &rules, const FixOptions &options)
{
    QList<QList<Finding>> findings;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        RuleContext context;
        for (const QString &rule : rules.value(i))
            context.only.insert(rule);
        findings.append(rules.value(i).isEmpty() ? QList<Finding>() : findingsOf(calls[i], code, context));
    }
    return fixesOf(code, calls, findings, options);
}

QList<CallFix> readBack(QStringView code, const QList<MsgBoxCall> &calls, QList<CallFix> fixes)
{
    dropOverlapping(fixes);
    // Each fix read back on its own lines: the cost of the lines it stands on, and a character
    // that cannot be read costs only the calls beside it.
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        if (fixes[i].edits.isEmpty() || i >= calls.size())
            continue;
        const QString why = whyNot(code, calls[i], fixes[i]);
        if (!why.isEmpty())
            refuse(fixes[i], why);
    }
    return fixes;
}

QString withEdits(QStringView code, const QList<CodeEdit> &edits)
{
    QString out;
    qsizetype at = 0;
    for (const CodeEdit &e : edits) {
        out += code.sliced(at, e.start - at);
        out += e.replacement;
        at = e.end;
    }
    out += code.sliced(at);
    return out;
}

} // namespace tarnwell
