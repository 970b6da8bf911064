#include "lsp/checking.h"

#include "reader/rules.h"
#include "source/sourcefile.h"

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
    // The file's bytes on disk: nothing here writes them, and an open document's text is the editor's.
    out.file.source.bytes = QByteArray();
    if (out.file.project >= 0 && out.file.project < report.projects.size())
        out.project = report.projects[out.file.project];
    return out;
}

QList<DocumentFix> fixesOf(
    const CheckedFile &file, const std::function<bool(qsizetype call, const Finding &finding)> &which)
{
    QList<MsgBoxCall> calls;
    QList<QList<Finding>> findings;
    for (qsizetype i = 0; i < file.calls.size(); ++i) {
        calls.append(file.calls[i].call);
        QList<Finding> taken;
        for (const Finding &f : file.calls[i].findings)
            if (which(i, f))
                taken.append(f);
        findings.append(taken);
    }
    const QList<CallFix> fixes = tarnwell::fixesOf(file.code, calls, findings, FixOptions {});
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

namespace {

// Where the code may be cut so that each piece reads alone as it reads in the whole: after a line
// that ends a procedure (End Sub, End Function, End Property), outside #If blocks, not continued.
QList<std::pair<qsizetype, qsizetype>> proceduresOf(QStringView code)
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
        qsizetype first = line;
        while (first < end && (code[first] == u' ' || code[first] == u'\t'))
            ++first;
        // Most lines start with neither: they are passed over at once.
        const QChar lead = first < end ? code[first] : QChar();
        if (lead != u'#' && lead != u'E' && lead != u'e') {
            line = next > line ? next : line + 1;
            continue;
        }
        const QStringView text = code.sliced(first, end - first).trimmed();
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

void shift(Finding &f, qsizetype by)
{
    shift(f.span, by);
    for (CodeEdit &e : f.fix) {
        e.start += by;
        e.end += by;
    }
}

// A call of the last report where its procedure now stands.
void shift(CheckedCall &c, qsizetype by)
{
    MsgBoxCall &call = c.call;
    call.offset += by;
    call.end += by;
    if (call.error.offset >= 0)
        call.error.offset += by;
    for (std::optional<Span> &a : call.arguments)
        if (a)
            shift(*a, by);
    for (Span &s : call.undefinedConstants)
        shift(s, by);
    for (ComparedAnswer &answer : call.comparedAnswers)
        shift(answer.at, by);
    for (Finding &f : c.findings)
        shift(f, by);
    for (Finding &f : c.suppressed)
        shift(f, by);
}

} // namespace

// A procedure of the last text: its calls are the last report's (m_calls), from `first`.
struct DocumentChecker::Procedure {
    qsizetype start = 0; // in the last text's code
    qsizetype first = 0, count = 0;
    QStringList declared; // the vb… names it declares
};

DocumentChecker::DocumentChecker(const QString &path)
    : m_path(path)
{
}

DocumentChecker::~DocumentChecker() = default;

void DocumentChecker::projectChanged() { m_stale = true; }

// What the next text reuses of this one: its procedures, where their calls are in the report.
void DocumentChecker::keep(
    const DocumentReport &report, const QString &code, const QList<std::pair<qsizetype, qsizetype>> &pieces)
{
    const QList<CheckedCall> &calls = report.file.calls;
    QHash<QStringView, Procedure> procedures;
    qsizetype next = 0;
    QSet<QString> declared;
    for (const auto &[start, end] : pieces) {
        Procedure p;
        p.start = start;
        p.first = next;
        while (next < calls.size() && calls[next].call.offset < end)
            ++next;
        p.count = next - p.first;
        const QStringView piece = QStringView(code).sliced(start, end - start);
        if (const auto it = m_procedures.constFind(piece); it != m_procedures.constEnd())
            p.declared = it->declared;
        else
            p.declared = declaredVbNames(piece);
        for (const QString &name : std::as_const(p.declared))
            declared.insert(name);
        procedures.insert(piece, p);
    }
    m_procedures = std::move(procedures);
    m_calls = calls;
    m_code = code;
    m_declared = declared;
    m_known = report.error.isEmpty() && report.file.definitions.isEmpty();
}

DocumentReport DocumentChecker::whole(const QString &text)
{
    m_lastWhole = true;
    DocumentReport report = checkDocument(m_path, text);
    m_procedures.clear();
    m_known = false;
    m_kind = report.file.kind;
    // A script host's page is code only inside its script elements: blanking a piece of it could
    // take a script element's start away from the code after it.
    if (report.error.isEmpty() && m_kind != SourceKind::Script) {
        const QString code = report.file.code.isEmpty() ? codeOf(text, m_kind) : report.file.code;
        keep(report, code, proceduresOf(code));
    }
    return report;
}

DocumentReport DocumentChecker::check(const QString &text)
{
    if (m_stale.exchange(false) || !m_known)
        return whole(text);
    m_lastWhole = false;
    const QString code = codeOf(text, m_kind);
    const QList<std::pair<qsizetype, qsizetype>> pieces = proceduresOf(code);
    // The procedures the last text had too are blanked out, but for those that declare vb… names,
    // which the checker must still see.
    QList<const Procedure *> last(pieces.size(), nullptr);
    QSet<QString> declared;
    QString blanked = text;
    QChar *out = blanked.data();
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const auto [start, end] = pieces[k];
        const QStringView piece = QStringView(code).sliced(start, end - start);
        const auto it = m_procedures.constFind(piece);
        if (it == m_procedures.constEnd()) {
            for (const QString &name : declaredVbNames(piece))
                declared.insert(name);
            continue;
        }
        last[k] = &*it;
        for (const QString &name : it->declared)
            declared.insert(name);
        if (it->declared.isEmpty())
            for (qsizetype i = start; i < end; ++i)
                if (out[i] != u'\n' && out[i] != u'\r')
                    out[i] = u' ';
    }
    // A name declared or no longer declared can change any call's findings.
    if (declared != m_declared)
        return whole(text);
    DocumentReport report = checkDocument(m_path, blanked);
    if (!report.error.isEmpty() || !report.file.definitions.isEmpty())
        return whole(text);

    // The calls: the last report's where the procedure was there, the checker's where it changed.
    const QList<CheckedCall> &found = report.file.calls;
    QList<CheckedCall> calls;
    calls.reserve(m_calls.size() + 64);
    const LineIndex lines(code);
    qsizetype next = 0;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const auto [start, end] = pieces[k];
        while (next < found.size() && found[next].call.offset < start)
            ++next;
        if (const Procedure *p = last[k]) {
            for (qsizetype i = p->first; i < p->first + p->count; ++i) {
                CheckedCall c = m_calls[i];
                shift(c, start - p->start);
                c.at = lines.at(c.call.offset);
                calls.append(std::move(c));
            }
        } else {
            for (; next < found.size() && found[next].call.offset < end; ++next)
                calls.append(found[next]);
        }
    }
    CheckedFile &file = report.file;
    file.calls = std::move(calls);
    file.source.text = text;
    file.code = code;
    file.suppressed = 0;
    for (const CheckedCall &c : std::as_const(file.calls))
        file.suppressed += c.suppressed.size();
    keep(report, code, pieces);
    return report;
}

} // namespace tarnwell::lsp
