/*
 * Answers the editor's questions about one analysed text: which findings to underline, what a
 * MsgBox call shows on hover, which constants fit in its Buttons, and which edits to offer. Each
 * answer starts from an Analysis, which holds the text, its line table and the checker's report.
 * Positions from the client become offsets into that text, the work is done on offsets, and they
 * become positions again, in the client's encoding, only when the JSON is built. Nothing is
 * written to the document here: edits go back as JSON tied to the document's version. The one
 * thing kept between calls is the caller's SaidFindings.
 */
#include "lsp/features.h"

#include "cli/json.h"
#include "reader/meaning.h"
#include "reader/readback.h"
#include "statement/codeforms.h"
#include "statement/statement.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell::lsp {

namespace {

QJsonObject positionJson(Position p) { return { { u"line"_s, p.line }, { u"character"_s, p.character } }; }

QJsonObject rangeJson(const Analysis &a, qsizetype start, qsizetype end, Encoding encoding)
{
    return { { u"start"_s, positionJson(a.lines.position(a.text, start, encoding)) },
        { u"end"_s, positionJson(a.lines.position(a.text, end, encoding)) } };
}

// A missing or malformed position does not fail: Qt reads absent members as 0, so it means the
// very start of the text.
qsizetype offsetOf(const Analysis &a, const QJsonValue &position, Encoding encoding)
{
    const QJsonObject p = position.toObject();
    return a.lines.offset(a.text, { p.value(u"line"_s).toInt(), p.value(u"character"_s).toInt() }, encoding);
}

// Offsets of the checker's line and column (from 1, UTF-16 units).
qsizetype offsetOf(const Analysis &a, LineColumn at)
{
    return a.lines.offset(a.text, { at.line - 1, at.column - 1 }, Encoding::Utf16);
}

// Null when the checker could not read the document, since the report then holds nothing but its
// error. Callers test for this before they touch any call. The pointer is into the analysis and
// lives no longer than it.
const CheckedFile *fileOf(const Analysis &a) { return a.report.error.isEmpty() ? &a.report.file : nullptr; }

// The innermost call whose code holds the offset (its end included, where the cursor stands after
// typing the last character).
const CheckedCall *callAt(const Analysis &a, qsizetype offset, qsizetype *index = nullptr)
{
    const CheckedFile *file = fileOf(a);
    if (!file)
        return nullptr;
    const CheckedCall *best = nullptr;
    for (qsizetype i = 0; i < file->calls.size(); ++i) {
        const CheckedCall &c = file->calls[i];
        // A call that could not be read may end early, so at least the six letters of the name
        // MsgBox count as its code.
        const qsizetype end = std::max(c.call.end, c.call.offset + 6);
        // Among the calls that hold the offset, the one that starts last is the innermost. In
        // MsgBox(MsgBox("a")) a cursor on "a" lies in both, and the inner one wins by its greater
        // offset.
        if (c.call.offset <= offset && offset <= end && (!best || c.call.offset >= best->call.offset)) {
            best = &c;
            if (index)
                *index = i;
        }
    }
    return best;
}

QJsonObject diagnosticJson(const Analysis &a, const Finding &f, qsizetype start, qsizetype end, Encoding encoding)
{
    // Severity 2 is Warning in the protocol. diagnosticsOf writes the same fields as text, so a
    // change to one must be made in the other, or a code action's diagnostic will no longer match
    // the one published.
    return { { u"range"_s, rangeJson(a, start, end, encoding) }, { u"severity"_s, 2 }, { u"source"_s, u"tarnwell"_s },
        { u"code"_s, f.rule }, { u"codeDescription"_s, QJsonObject { { u"href"_s, ruleDocumentation(f.rule) } } },
        { u"message"_s, f.message } };
}

// The finding's own code; the MsgBox name where a finding names no span.
std::pair<qsizetype, qsizetype> spanOf(const Finding &f, qsizetype fallback)
{
    if (f.span.end > f.span.start)
        return { f.span.start, f.span.end };
    // Six is the length of the name MsgBox.
    return { fallback, fallback + 6 };
}

QString quoted(const QString &text, bool markdown)
{
    if (!markdown)
        return u'"' + text + u'"';
    // A backtick in the text would close the Markdown code span early, so it is shown as an
    // apostrophe.
    QString t = text;
    t.replace(u'`', u'\'');
    return u"`\""_s + t + u"\"`"_s;
}

QString code(const QString &text, bool markdown) { return markdown ? u'`' + text + u'`' : text; }

// What each constant does, in one line: the table's words, or for the plain ones what they show.
QString constantLine(const StyleConstant &c)
{
    if (c.words)
        return QLatin1StringView(c.words);
    const QLatin1StringView name(c.name);
    switch (c.field) {
    case StyleField::Set: {
        QStringList buttons;
        // The first two characters, the vb, are dropped, so that vbYes reads as Yes.
        for (MessageBoxResult r : answersOf(buttonSetOf(c.value)))
            buttons << answerConstant(r).mid(2);
        return u"the buttons "_s + buttons.join(u", "_s);
    }
    case StyleField::Icon:
        // The names are compared exactly, which works because they come from the constants table
        // itself. Any icon constant other than the three tested is described as the information
        // icon.
        if (name == u"vbCritical")
            return u"the critical (stop) icon"_s;
        if (name == u"vbQuestion")
            return u"the question-mark icon"_s;
        if (name == u"vbExclamation")
            return u"the exclamation-mark (warning) icon"_s;
        return u"the information icon"_s;
    case StyleField::DefaultButton: return u"the first button is the default"_s;
    case StyleField::Modality: return u"the box holds its application until it is answered"_s;
    case StyleField::Flag: break;
    }
    return {};
}

// Case is ignored, as Visual Basic does with names. Null means the word is no style constant,
// which callers treat as something to skip.
const StyleConstant *constantNamed(QStringView name)
{
    for (const StyleConstant &c : styleConstants())
        if (name.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A single CRLF anywhere makes the whole text count as CRLF; a text with no line end gets LF.
QString lineEndOf(const QString &text) { return text.contains(u"\r\n"_s) ? u"\r\n"_s : u"\n"_s; }

// Stops after either line end character, so CR, LF and CRLF all work. The offset must not lie
// beyond the end of the text, as the character before it is read.
qsizetype lineStart(const QString &text, qsizetype offset)
{
    while (offset > 0 && text[offset - 1] != u'\n' && text[offset - 1] != u'\r')
        --offset;
    return offset;
}

// Gives the place before the line end, and before the CR of a CRLF, so that text inserted there
// stays on the line. At the last line it gives the end of the text.
qsizetype lineEnd(const QString &text, qsizetype offset)
{
    while (offset < text.size() && text[offset] != u'\n' && text[offset] != u'\r')
        ++offset;
    return offset;
}

// Equal start and end make a pure insertion.
QJsonObject textEdit(const Analysis &a, qsizetype start, qsizetype end, const QString &with, Encoding encoding)
{
    return { { u"range"_s, rangeJson(a, start, end, encoding) }, { u"newText"_s, with } };
}

QJsonObject workspaceEdit(const QString &uri, int version, const QJsonArray &edits)
{
    // The version names the text the offsets were worked out on, so that a client whose document
    // has moved on can refuse the edits instead of applying them in the wrong places.
    const QJsonObject documentEdit {
        { u"textDocument"_s, QJsonObject { { u"uri"_s, uri }, { u"version"_s, version } } }, { u"edits"_s, edits }
    };
    return { { u"documentChanges"_s, QJsonArray { documentEdit } } };
}

} // namespace

QString ruleDocumentation(const QString &rule) { return QStringLiteral(TARNWELL_RULES_DOC) + u'#' + rule; }

// The array is written straight into bytes, with no JSON objects in between. said must not be
// null: it brings in the words made for the last text and takes away those of this one. When there
// is no report it is left as it was.
QByteArray diagnosticsOf(const Analysis &a, Encoding encoding, SaidFindings *said)
{
    const CheckedFile *file = fileOf(a);
    if (!file)
        return "[]";
    QByteArray out = "[";
    out.reserve(256 * file->calls.size() + 2);
    const auto position = [&](qsizetype offset) {
        const Position p = a.lines.position(a.text, offset, encoding);
        out += "{\"line\":";
        out += QByteArray::number(p.line);
        out += ",\"character\":";
        out += QByteArray::number(p.character);
        out += '}';
    };
    SaidFindings now;
    for (const FileFindingRef &f : findingsOfFile(*file)) {
        // A finding that belongs to no call has only its line and column to fall back on.
        const qsizetype fallback = f.call ? f.call->call.offset : offsetOf(a, f.at);
        const auto [start, end] = spanOf(*f.finding, fallback);
        // The key leaves out the position, since the cached words do not hold it: a finding that
        // merely moved reuses its words and gets a fresh range. The line break keeps rule and
        // message apart.
        const QString key = f.finding->rule + u'\n' + f.finding->message;
        QByteArray words = said->value(key);
        // The words start with a comma and end with the closing brace, because they are appended
        // right after the range, as in {"range":{…} followed by ,"severity":2,…}.
        if (words.isEmpty())
            words = (u",\"severity\":2,\"source\":\"tarnwell\",\"code\":"_s + jsonString(f.finding->rule)
                + u",\"codeDescription\":{\"href\":"_s + jsonString(ruleDocumentation(f.finding->rule))
                + u"},\"message\":"_s + jsonString(f.finding->message) + u'}')
                        .toUtf8();
        now.insert(key, words);
        // Anything beyond the opening bracket means an earlier finding was written, so a comma is
        // due.
        if (out.size() > 1)
            out += ',';
        out += "{\"range\":{\"start\":";
        position(start);
        out += ",\"end\":";
        position(end);
        out += '}';
        out += words;
    }
    *said = std::move(now); // only this text's words are kept for the next
    return out + ']';
}

QJsonValue hoverOf(const Analysis &a, const QJsonObject &params, const Features &features)
{
    const qsizetype at = offsetOf(a, params.value(u"position"_s), features.encoding);
    const CheckedCall *c = callAt(a, at);
    if (!c)
        return QJsonValue::Null;
    const bool md = features.markdown;
    const MsgBoxCall &call = c->call;
    QStringList lines;
    const auto item = [&lines, md](const QString &label, const QString &text) {
        lines << (md ? u"- **"_s + label + u"**: "_s : label + u": "_s) + text;
    };
    // A call that could not be read has no arguments worth showing, so the hover holds the error's
    // message alone.
    if (!call.error.isEmpty()) {
        lines << (md ? u"**MsgBox**: "_s : u"MsgBox: "_s) + call.error.message;
    } else {
        const CallReading r = readBack(call);
        // Both are needed: the number is shown beside the constants that make it up. Without them
        // the hover says why the Buttons are unknown, in the branch below.
        if (r.meaning && call.buttons.value) {
            const QString constants = constantsOf(*r.meaning);
            lines << (md ? u"**MsgBox** "_s : u"MsgBox "_s)
                    + code(QString::number(*call.buttons.value) + u" = "_s + constants, md);
            // Markdown needs the blank line to end the paragraph before the list starts.
            lines << QString();
            const ButtonsMeaning &m = *r.meaning;
            QString icon = u"none"_s;
            QStringList flags;
            for (const QString &part : m.parts) {
                // A part that is not a named constant has no line of its own to show; it is still
                // in the sum at the top.
                const StyleConstant *k = constantNamed(part);
                if (!k)
                    continue;
                if (k->field == StyleField::Icon)
                    icon = code(part, md) + u" \u2014 "_s + constantLine(*k);
                if (k->field == StyleField::Flag)
                    flags << code(part, md) + u" \u2014 "_s + constantLine(*k);
            }
            item(u"Icon"_s, icon);
            if (m.buttons) {
                QStringList names;
                for (MessageBoxResult answer : answersOf(*m.buttons))
                    names << answerConstant(answer).mid(2);
                if (m.help)
                    names << u"Help"_s;
                item(u"Buttons"_s, names.join(u", "_s));
            }
            static const char *const ordinals[] = { "first", "second", "third", "fourth" };
            // defaultButton counts from 1 and the array from 0, so 2 picks "second". The clamp
            // keeps the index within the four words for a value outside 1 to 4.
            item(u"Default button"_s,
                u"the "_s + QLatin1StringView(ordinals[std::clamp(m.extras.defaultButton, 1, 4) - 1]));
            item(u"Modality"_s,
                (m.extras.flags & mb::SystemModal) ? u"system modal: the box stays above every other window"_s
                                                   : u"application modal"_s);
            for (const QString &f : flags)
                item(u"Flag"_s, f);
        } else {
            lines << (md ? u"**MsgBox**"_s : u"MsgBox"_s);
            lines << QString();
            item(u"Buttons"_s, call.buttons.unknown);
        }
        // Where the value can't be known from the code, the call's own account of why, or of what
        // stands there, is shown in its place.
        item(u"Prompt"_s, call.prompt.value ? quoted(namedInvisibles(*call.prompt.value), md) : call.prompt.unknown);
        if (!call.titleGiven)
            item(u"Title"_s, u"none given: the box shows the application's name"_s);
        else
            item(u"Title"_s, call.title.value ? quoted(namedInvisibles(*call.title.value), md) : call.title.unknown);
        for (const QString &odd : r.odd)
            item(u"Odd"_s, odd);
        if (r.statement) {
            item(u"Tarnwell writes"_s, code(*r.statement, md));
            for (const QString &d : r.dropped)
                item(u"Left out"_s, droppedInWords(d));
        }
        if (!c->shadowed.isEmpty())
            item(u"Goes to"_s, u"the program's own MsgBox at "_s + c->shadowed);
    }
    const QJsonObject contents { { u"kind"_s, md ? u"markdown"_s : u"plaintext"_s },
        { u"value"_s, lines.join(u'\n') } };
    // The range covers at least the name, as in callAt, so the editor marks the same code that
    // made the hover appear.
    return QJsonObject { { u"contents"_s, contents },
        { u"range"_s, rangeJson(a, call.offset, std::max(call.end, call.offset + 6), features.encoding) } };
}

QJsonValue completionOf(const Analysis &a, const QJsonObject &params, const Features &features)
{
    const qsizetype at = offsetOf(a, params.value(u"position"_s), features.encoding);
    // From the MsgBox before the cursor on its line: the cursor is in Buttons after one comma at the
    // call's own depth, outside any string.
    const qsizetype start = lineStart(a.text, at);
    // Only the text up to the cursor is read; what follows it has no say in whether constants are
    // offered.
    const QStringView line = QStringView(a.text).sliced(start, at - start);
    static const QRegularExpression name(u"\\bmsgbox\\b"_s, QRegularExpression::CaseInsensitiveOption);
    qsizetype from = -1;
    // The last MsgBox before the cursor wins, so with two calls on a line the nearer one is
    // completed.
    for (auto it = name.globalMatch(line); it.hasNext();)
        from = it.next().capturedEnd();
    if (from < 0)
        return QJsonValue::Null;
    // In x = MsgBox("Go?", the bracket makes the depth 1, the comma in that depth counts, and
    // commas is 1: the cursor is in Buttons. In the statement form MsgBox "Go?", the same comma
    // counts at depth 0. In MsgBox(Left(s, 2), the first comma is at depth 2 and is passed over.
    int depth = 0, commas = 0;
    bool inString = false;
    qsizetype argumentStart = -1;
    for (qsizetype i = from; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (inString) {
            // A doubled quote inside a string needs no special case: the first one ends the string
            // and the second opens it again at once.
            inString = ch != u'"';
            continue;
        }
        if (ch == u'"')
            inString = true;
        else if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        else if (ch == u',' && depth <= 1) {
            ++commas;
            argumentStart = i + 1;
        } else if (ch == u'\'')
            return QJsonValue::Null; // a comment
    }
    // No comma means the cursor is still in the prompt, and two or more mean it is past Buttons. A
    // depth below 0 means a bracket opened before the name has closed, and the call with it.
    if (inString || commas != 1 || depth < 0)
        return QJsonValue::Null;
    const QStringView written = line.sliced(argumentStart);
    // The fields already given.
    QList<StyleField> present;
    static const QRegularExpression words(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = words.globalMatch(written); it.hasNext();)
        if (const StyleConstant *k = constantNamed(it.next().capturedView()))
            present << k->field;
    // Walks back over the word being typed, so that the edit replaces it. With vbY before the
    // cursor the range covers those three characters, and choosing vbYesNo leaves no vbY in front
    // of it.
    qsizetype prefix = at;
    while (prefix > start && (a.text[prefix - 1].isLetterOrNumber() || a.text[prefix - 1] == u'_'))
        --prefix;
    QJsonArray items;
    int order = 0;
    for (const StyleConstant &k : styleConstants()) {
        // Flags can be added to one another, so they are never held back; each other field takes
        // one constant.
        const QString label = QLatin1StringView(k.name);
        // A field already given comes after those still open: no second icon first.
        const bool fits = k.field == StyleField::Flag || !present.contains(k.field);
        // Editors sort by sortText as a string, hence the padding to two digits. The fourth
        // constant of the table gets 003 while its field is open and 103 once it is given, which
        // keeps the table's order within both groups.
        items.append(QJsonObject { { u"label"_s, label }, { u"kind"_s, 21 /* Constant */ },
            { u"detail"_s, u"%1 = %2"_s.arg(label).arg(k.value) }, { u"documentation"_s, constantLine(k) },
            { u"sortText"_s, u"%1%2"_s.arg(fits ? 0 : 1).arg(order++, 2, 10, QChar(u'0')) }, { u"filterText"_s, label },
            { u"textEdit"_s, textEdit(a, prefix, at, label, features.encoding) } });
    }
    return QJsonObject { { u"isIncomplete"_s, false }, { u"items"_s, items } };
}

namespace {

// The If … Then or Select Case form of a statement, read back as the statement reads; nothing where
// the call is not a statement of its own line, or its box gives no choice to test.
std::optional<QString> rewritten(
    const Analysis &a, const CheckedCall &c, CodeForm form, qsizetype *start, qsizetype *end)
{
    const MsgBoxCall &call = c.call;
    // A call that goes to the program's own MsgBox is left alone, as the answers of that one are
    // not known here.
    if (!call.error.isEmpty() || !c.shadowed.isEmpty())
        return std::nullopt;
    const QString &text = a.text;
    const qsizetype begin = lineStart(text, call.offset);
    const QStringView before = QStringView(text).sliced(begin, call.offset - begin);
    if (!before.trimmed().isEmpty())
        return std::nullopt;
    const qsizetype stop = lineEnd(text, call.end);
    // Anything after the call on its last line, a comment included, rules the rewriting out: the
    // new code spans several lines and the rest would end up behind its last one.
    if (!QStringView(text).sliced(call.end, stop - call.end).trimmed().isEmpty())
        return std::nullopt;
    const CallReading r = readBack(call);
    // A rewriting that would lose part of the Buttons is not offered, nor a form that does not
    // suit the box's answers.
    if (!r.statement || !r.choice || !r.dropped.isEmpty() || !formFits(form, r.choice->buttons))
        return std::nullopt;
    CodeRequest request;
    request.recipe = r.choice->recipe;
    // An unknown prompt or title becomes an empty text for now; the comparison after reading back
    // is what turns such a call away.
    request.message = call.prompt.value.value_or(QString());
    request.title = call.title.value.value_or(QString());
    request.extras = r.choice->extras;
    request.answer = answersOf(r.choice->buttons).first();
    const QString lineEndText = lineEndOf(text);
    QString written = writeCode(form, request, lineEndText);
    const QString indent = before.toString();
    // The edit starts at the call, so the first line already has its indent and only the later
    // ones need it. With four spaces before the call, each line end is followed by four spaces.
    written.replace(lineEndText, lineEndText + indent);
    // Read back: the call in the new code hands MsgBox what the statement handed it.
    const MsgBoxCall again = readMsgBoxCall(written);
    // The values are optionals, and one that holds a text never equals an empty one. So an unknown
    // prompt that was written as "" is refused here. start and end are set only after this, so
    // they mean nothing when no code is returned.
    if (!again.error.isEmpty() || again.prompt.value != call.prompt.value || again.buttons.value != call.buttons.value
        || again.title.value != call.title.value || again.titleGiven != call.titleGiven)
        return std::nullopt;
    *start = call.offset;
    *end = call.end;
    return written;
}

} // namespace

QJsonValue codeActionsOf(
    const Analysis &a, const QString &uri, int version, const QJsonObject &params, const Features &features)
{
    QJsonArray actions;
    const CheckedFile *file = fileOf(a);
    if (!file)
        return actions;
    const Encoding enc = features.encoding;
    const QJsonObject range = params.value(u"range"_s).toObject();
    // The lines of the range: editors ask with the cursor's place, anywhere on the call's line.
    const qsizetype from = lineStart(a.text, offsetOf(a, range.value(u"start"_s), enc));
    // The range is widened to whole lines at both ends.
    const qsizetype to = lineEnd(a.text, offsetOf(a, range.value(u"end"_s), enc));
    const QJsonArray only = params.value(u"context"_s).toObject().value(u"only"_s).toArray();
    // Kinds form a tree in the protocol: asking for source.fixAll also takes
    // source.fixAll.tarnwell. The added dot makes the match stop at whole parts, so that quick
    // does not take quickfix. An empty list asks for every kind.
    const auto wanted = [&only](const QString &kind) {
        if (only.isEmpty())
            return true;
        for (const QJsonValue &o : only)
            if (kind == o.toString() || kind.startsWith(o.toString() + u'.'))
                return true;
        return false;
    };
    // Both ends count, so a cursor standing right at the end of a call still touches it.
    const auto touches = [from, to](qsizetype start, qsizetype end) { return start <= to && from <= end; };
    for (qsizetype i = 0; i < file->calls.size(); ++i) {
        const CheckedCall &c = file->calls[i];
        for (const Finding &f : c.findings) {
            const auto [start, end] = spanOf(f, c.call.offset);
            const QJsonObject diagnostic = diagnosticJson(a, f, start, end, enc);
            // The finding's span and its call are taken together, so that the action is offered on
            // any line of a call that runs over several.
            if (!touches(std::min(start, c.call.offset), std::max(end, c.call.end)))
                continue;
            // A finding carries its fix's edits; fixesOf reads them back as --fix does.
            if (wanted(u"quickfix"_s) && !f.fix.isEmpty()) {
                // The finding is picked out by the call's index and its address, so two findings
                // with the same words stay apart. This needs fixesOf to hand the callback the
                // file's own findings, not copies.
                const QList<DocumentFix> fixes
                    = fixesOf(*file, [i, &f](qsizetype k, const Finding &g) { return k == i && &g == &f; });
                for (const DocumentFix &fix : fixes) {
                    QJsonArray edits;
                    QStringList replacements;
                    for (const CodeEdit &e : fix.edits) {
                        edits.append(textEdit(a, e.start, e.end, e.replacement, enc));
                        replacements << e.replacement;
                    }
                    // Preferred fixes may be applied by the editor without asking, so a fix is
                    // marked so only when its finding is the call's only one.
                    actions.append(QJsonObject { { u"title"_s, u"Write %1"_s.arg(replacements.join(u" \u2026 "_s)) },
                        { u"kind"_s, u"quickfix"_s }, { u"diagnostics"_s, QJsonArray { diagnostic } },
                        { u"isPreferred"_s, c.findings.size() == 1 },
                        { u"edit"_s, workspaceEdit(uri, version, edits) } });
                }
            }
            // Offered for every finding, whether or not it has a fix.
            if (wanted(u"quickfix"_s)) {
                // The suppression goes at the end of the call's last line.
                const qsizetype at = lineEnd(a.text, std::max(c.call.end, c.call.offset));
                actions.append(QJsonObject { { u"title"_s, u"Ignore %1 here"_s.arg(f.rule) },
                    { u"kind"_s, u"quickfix"_s }, { u"diagnostics"_s, QJsonArray { diagnostic } },
                    { u"edit"_s,
                        workspaceEdit(uri, version,
                            QJsonArray { textEdit(a, at, at, u" ' tarnwell: ignore "_s + f.rule, enc) }) } });
            }
        }
        if (wanted(u"refactor.rewrite"_s) && touches(c.call.offset, c.call.end)) {
            for (const auto &[form, title] : { std::pair { CodeForm::IfThen, u"Write as If \u2026 Then"_s },
                     std::pair { CodeForm::SelectCase, u"Write as Select Case"_s } }) {
                qsizetype start = 0, end = 0;
                // Nothing comes back where the form does not apply, and then no action is listed.
                if (const std::optional<QString> code = rewritten(a, c, form, &start, &end))
                    actions.append(QJsonObject { { u"title"_s, title }, { u"kind"_s, u"refactor.rewrite"_s },
                        { u"edit"_s,
                            workspaceEdit(uri, version, QJsonArray { textEdit(a, start, end, *code, enc) }) } });
            }
        }
    }
    // Works on the whole file, whatever range was asked for.
    if (wanted(u"source.fixAll.tarnwell"_s)) {
        const QList<DocumentFix> fixes = fixesOf(*file, [](qsizetype, const Finding &) { return true; });
        QList<CodeEdit> all;
        for (const DocumentFix &fix : fixes)
            for (const CodeEdit &e : fix.edits)
                if (std::none_of(all.begin(), all.end(), [&e](const CodeEdit &o) {
                        return o.start == e.start && o.end == e.end && o.replacement == e.replacement;
                    }))
                    all.append(e);
        // The sort is stable so that edits starting at the same place keep the order the fixes
        // gave them; for insertions at one place that order decides the resulting text.
        std::stable_sort(
            all.begin(), all.end(), [](const CodeEdit &x, const CodeEdit &y) { return x.start < y.start; });
        if (!all.isEmpty()) {
            QJsonArray edits;
            for (const CodeEdit &e : all)
                edits.append(textEdit(a, e.start, e.end, e.replacement, enc));
            actions.append(QJsonObject { { u"title"_s, u"Fix all Tarnwell findings in this file"_s },
                { u"kind"_s, u"source.fixAll.tarnwell"_s }, { u"edit"_s, workspaceEdit(uri, version, edits) } });
        }
    }
    return actions;
}

} // namespace tarnwell::lsp
