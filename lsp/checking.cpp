#include "lsp/checking.h"

#include "source/sourcefile.h"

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
