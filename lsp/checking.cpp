#include "lsp/checking.h"

#include "reader/rules.h"
#include "source/sourcefile.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell::lsp {

DocumentReport checkDocument(const QString &path, const QString &text)
{
    CheckRequest request;
    request.paths = QStringList { path };
    request.openTexts.insert(path, text);
    CheckReport report = checkPaths(request);
    DocumentReport out;
    if (report.files.isEmpty()) {
        out.error = QStringLiteral("not a file the checker reads");
        return out;
    }
    out.file = std::move(report.files.first());
    out.error = out.file.error;
    if (out.file.project >= 0 && out.file.project < report.projects.size())
        out.project = report.projects[out.file.project];
    // A file that calls no MsgBox comes back without its code: nothing of it is needed then.
    return out;
}

QStringList rulesOf(const CheckedCall &call)
{
    QStringList found;
    for (const Finding &f : call.findings)
        if (!found.contains(f.rule))
            found.append(f.rule);
    return found;
}

QList<DocumentFix> fixesOf(const CheckedFile &file, const std::function<QStringList(qsizetype call)> &rulesOf)
{
    QList<MsgBoxCall> calls;
    QList<QStringList> rules;
    for (qsizetype i = 0; i < file.calls.size(); ++i) {
        calls.append(file.calls[i].call);
        rules.append(rulesOf(i));
    }
    const QList<CallFix> fixes = tarnwell::fixesOf(file.code, calls, rules, FixOptions {});
    QList<DocumentFix> out;
    for (qsizetype k = 0; k < fixes.size(); ++k) {
        if (fixes[k].edits.isEmpty())
            continue;
        // As --fix: what the file's code page cannot hold is not written.
        bool writable = true;
        for (const CodeEdit &e : fixes[k].edits)
            writable = writable && canEncode(e.replacement, file.source.codePage);
        if (writable)
            out.append({ k, fixes[k].edits, fixes[k].mended });
    }
    return out;
}

bool ruleHasFix(const QString &rule) { return hasFix(rule, FixOptions {}); }

} // namespace tarnwell::lsp

// ---- A document's texts one after another ------------------------------------------------------

namespace tarnwell::lsp {

namespace {

// Where the code may be cut so that each piece reads alone as it reads in the whole: after a line
// that ends a procedure (End Sub, End Function, End Property), outside #If blocks, not continued.
QList<std::pair<qsizetype, qsizetype>> procedures(QStringView code)
{
    QList<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype start = 0, line = 0;
    int directives = 0;
    const auto startsWith = [](QStringView s, QLatin1StringView word) {
        return s.size() >= word.size() && s.first(word.size()).compare(word, Qt::CaseInsensitive) == 0
            && (s.size() == word.size() || !s[word.size()].isLetterOrNumber());
    };
    while (line < code.size()) {
        qsizetype end = line;
        while (end < code.size() && code[end] != u'\n' && code[end] != u'\r')
            ++end;
        qsizetype next = end;
        if (next < code.size() && code[next] == u'\r')
            ++next;
        if (next < code.size() && code[next] == u'\n' && (next == end || code[next - 1] == u'\r'))
            ++next;
        const QStringView text = code.sliced(line, end - line).trimmed();
        if (startsWith(text, "#If"_L1))
            ++directives;
        else if (startsWith(text, "#End"_L1))
            directives = std::max(0, directives - 1);
        else if (directives == 0 && startsWith(text, "End"_L1) && !text.endsWith(u'_')) {
            const QStringView rest = text.sliced(3).trimmed();
            if (startsWith(rest, "Sub"_L1) || startsWith(rest, "Function"_L1) || startsWith(rest, "Property"_L1)) {
                pieces.append({ start, next });
                start = next;
            }
        }
        line = next > line ? next : line + 1;
    }
    if (start < code.size() || pieces.isEmpty())
        pieces.append({ start, code.size() });
    return pieces;
}

void shift(Span &s, qsizetype by)
{
    s.start += by;
    s.end += by;
}

void shift(MsgBoxCall &call, qsizetype by)
{
    call.offset += by;
    call.end += by;
    if (call.error.offset >= 0)
        call.error.offset += by;
    for (std::optional<Span> &a : call.arguments)
        if (a)
            shift(*a, by);
    for (Span &s : call.undefinedConstants)
        shift(s, by);
    for (auto &answer : call.comparedAnswers)
        answer.second += by;
}

// Whether the call is written VBA.MsgBox, Interaction.MsgBox, or as another object's method: the
// checker sends no such call to the program's own MsgBox.
bool qualified(QStringView code, qsizetype offset)
{
    qsizetype i = offset;
    while (i > 0 && (code[i - 1] == u' ' || code[i - 1] == u'\t'))
        --i;
    return i > 0 && (code[i - 1] == u'.' || code[i - 1] == u'!');
}

} // namespace

struct DocumentChecker::Context {
    DocumentReport report; // the last whole one
    RuleContext rules;     // its declared names left out
    // The vb… names the whole report saw in Buttons and did not find declared in this file, with
    // whether the rest of the project declares them.
    QHash<QString, bool> elsewhere;
    bool shadowKnown = false; // whether the report says which MsgBox the file's calls go to
    QString shadowedBy;       // the program's own MsgBox elsewhere, "file:line", or empty
};

// A procedure of the last text: its calls are those of the last report (m_calls), from `first`.
struct DocumentChecker::Procedure {
    qsizetype start = 0; // in the last text's code
    qsizetype first = 0, count = 0;
    QList<qsizetype> definitions; // from the procedure's start
    QStringList declared;
};

DocumentChecker::DocumentChecker(const QString &path)
    : m_path(path)
{
}

DocumentChecker::~DocumentChecker() = default;

void DocumentChecker::projectChanged() { m_stale = true; }

DocumentReport DocumentChecker::whole(const QString &text)
{
    m_lastWhole = true;
    DocumentReport report = checkDocument(m_path, text);
    m_context.reset();
    m_procedures.clear();
    m_calls = QList<CheckedCall>();
    m_code = QString();
    m_declared.clear();
    m_shadowedBy.clear();
    if (!report.error.isEmpty())
        return report;
    auto context = std::make_unique<Context>();
    const CheckedFile &file = report.file;
    context->rules.codePage = context->rules.decodedFrom = file.source.codePage;
    context->rules.unicodeRead = unicodeReadWhereItRuns(QFileInfo(m_path).fileName(), file.source, file.kind);
    const QSet<QString> own(file.declaredVbNames.begin(), file.declaredVbNames.end());
    for (const CheckedCall &c : file.calls) {
        if (!file.definitions.isEmpty() || qualified(file.code, c.call.offset))
            continue;
        context->shadowKnown = true;
        if (!c.shadowed.isEmpty())
            context->shadowedBy = c.shadowed;
    }
    for (const CheckedCall &c : file.calls) {
        if (!c.shadowed.isEmpty() || !c.call.error.isEmpty())
            continue;
        for (const Span &s : c.call.undefinedConstants) {
            const QString name = file.code.sliced(s.start, s.end - s.start).toLower();
            if (own.contains(name))
                continue; // declared here: what the rest says of it is not known
            const bool found = std::any_of(c.findings.begin(), c.findings.end(), [&s](const Finding &f) {
                return f.rule == u"unknown-constant" && f.span.start == s.start && f.span.end == s.end;
            });
            context->elsewhere.insert(name, !found);
        }
    }
    context->report = report;
    // Assigned, not cleared: a shared list cleared is given a new buffer of the same capacity.
    context->report.file.source.text = QString();
    context->report.file.source.bytes = QByteArray();
    context->report.file.code = QString();
    context->report.file.calls = QList<CheckedCall>();
    m_context = std::move(context);
    return report;
}

DocumentReport DocumentChecker::check(const QString &text)
{
    if (m_stale.exchange(false) || !m_context)
        return whole(text);
    m_lastWhole = false;
    const Context &context = *m_context;
    const CheckedFile &was = context.report.file;
    DocumentReport out;
    out.project = context.report.project;
    CheckedFile &file = out.file;
    file.path = was.path;
    file.kind = was.kind;
    file.project = was.project;
    file.ownCodePage = was.ownCodePage;
    file.fileFindings = was.fileFindings;
    file.source.codePage = was.source.codePage;
    file.source.how = was.source.how;
    file.source.bom = was.source.bom;
    file.source.text = text;
    file.code = codeOf(text, file.kind);
    const QString &code = file.code;

    // The procedures read again where their code changed; the others' calls are the last report's,
    // moved to where the procedure now stands.
    const QList<std::pair<qsizetype, qsizetype>> pieces = procedures(code);
    QHash<QStringView, Procedure> kept;
    kept.reserve(pieces.size());
    QList<bool> fresh;                       // of each call: read now, its findings still to find
    file.calls.reserve(m_calls.size() + 64); // about as many as last time: no list twice too long
    fresh.reserve(m_calls.size() + 64);
    QSet<QString> declared;
    for (const auto &[start, end] : pieces) {
        const QStringView piece = QStringView(code).sliced(start, end - start);
        Procedure p;
        if (const auto it = m_procedures.constFind(piece); it != m_procedures.constEnd()) {
            p = *it;
            for (qsizetype i = p.first; i < p.first + p.count; ++i) {
                CheckedCall c = m_calls[i];
                shift(c.call, start - p.start);
                for (Finding &f : c.findings)
                    shift(f.span, start - p.start);
                file.calls.append(std::move(c));
                fresh.append(false);
            }
        } else {
            if (piece.contains(u"msgbox"_s, Qt::CaseInsensitive)) {
                CallsOfCode found = callsIn(piece);
                for (MsgBoxCall &call : found.calls) {
                    shift(call, start);
                    file.calls.append({ std::move(call), {}, {}, {} });
                    fresh.append(true);
                }
                p.definitions = std::move(found.definitions);
            }
            p.declared = declaredVbNames(piece);
        }
        p.start = start;
        kept.insert(piece, p);
        for (const QString &name : std::as_const(p.declared))
            declared.insert(name);
        for (qsizetype d : std::as_const(p.definitions))
            file.definitions.append(d + start);
    }
    // Each procedure's calls, in order, as the list now holds them.
    {
        qsizetype next = 0;
        for (const auto &[start, end] : pieces) {
            Procedure &p = kept[QStringView(code).sliced(start, end - start)];
            p.first = next;
            while (next < file.calls.size() && file.calls[next].call.offset < end)
                ++next;
            p.count = next - p.first;
        }
    }
    file.declaredVbNames = QStringList(declared.begin(), declared.end());

    // What the project says: a name or a call the last whole report did not see sends the text to
    // the checker whole.
    RuleContext rules = context.rules;
    rules.declared = declared;
    bool unqualified = false;
    for (const CheckedCall &c : std::as_const(file.calls)) {
        unqualified = unqualified || !qualified(code, c.call.offset);
        for (const Span &s : c.call.undefinedConstants) {
            const QString name = code.sliced(s.start, s.end - s.start).toLower();
            if (declared.contains(name))
                continue;
            const auto it = context.elsewhere.constFind(name);
            if (it == context.elsewhere.constEnd())
                return whole(text);
            if (*it)
                rules.declared.insert(name);
        }
    }
    QString shadowedBy;
    if (!file.definitions.isEmpty()) {
        shadowedBy = file.path + u':' + QString::number(LineIndex(code).at(file.definitions.first()).line);
    } else if (unqualified) {
        if (!context.shadowKnown)
            return whole(text);
        shadowedBy = context.shadowedBy;
    }

    // The rules, on the calls read now; on all of them when the names declared or the MsgBox the
    // calls go to changed (a call of the last report that went to the program's MsgBox has none).
    const bool all = rules.declared != m_declared || shadowedBy != m_shadowedBy;
    m_declared = rules.declared;
    m_shadowedBy = shadowedBy;
    const LineIndex lines(code);
    for (qsizetype i = 0; i < file.calls.size(); ++i) {
        CheckedCall &c = file.calls[i];
        c.at = lines.at(c.call.offset);
        c.shadowed = qualified(code, c.call.offset) ? QString() : shadowedBy;
        if (!c.shadowed.isEmpty())
            c.findings = QList<Finding>();
        else if (all || fresh[i])
            c.findings = findingsOf(c.call, code, rules);
    }
    // Only the procedures of this text are kept for the next.
    m_procedures = std::move(kept);
    m_calls = file.calls;
    m_code = code;
    return out;
}

} // namespace tarnwell::lsp
