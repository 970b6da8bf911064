#pragma once

// The language server's one door to the core's checker and fixes: what an open document's text is
// found to hold, read as part of its project on disk (its other files, their declarations and own
// MsgBox, their code page). Nothing here decides a rule; it asks the checker and hands back its
// report for one file.

#include "project/checker.h"
#include "reader/fixes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace tarnwell::lsp {

struct DocumentReport {
    QString error; // why the checker could not read the document; nothing else is set then
    CheckedFile file;
    ProjectInfo project;
};

// The document at the absolute path, its text the editor's: the checker's whole report.
DocumentReport checkDocument(const QString &path, const QString &text);

// A document's checks, one text after another, each by the checker. The first text goes to it
// whole. A later one goes to it with the procedures the last text had too blanked out (spaces, line
// ends kept, so that every offset holds): the checker reads the project, the code page and the rules
// as ever, but only the calls of the procedures that changed; the others' calls, findings and all,
// are the last report's, moved to where they now stand. A text whose changes can change what the
// other procedures' calls are found to hold (a vb… name declared, a MsgBox defined) goes to the
// checker whole, as does the first text after projectChanged().
// One check at a time (the server checks a document on one worker at a time).
class DocumentChecker {
public:
    explicit DocumentChecker(const QString &path);
    ~DocumentChecker();
    DocumentReport check(const QString &text);
    void projectChanged(); // safe from any thread
    // How the last check went: the whole text, or the procedures that changed.
    bool lastWasWhole() const { return m_lastWhole; }

private:
    struct Procedure;
    DocumentReport whole(const QString &text);
    void keep(const DocumentReport &report, const QString &code, const QList<std::pair<qsizetype, qsizetype>> &pieces);
    QString m_path;
    bool m_known = false; // the fields below are of the last text
    SourceKind m_kind = SourceKind::Code;
    QString m_code;                             // the procedures' keys are views of it
    QHash<QStringView, Procedure> m_procedures; // by their code
    QList<CheckedCall> m_calls;                 // of the last report, shared with it
    QSet<QString> m_declared;                   // the vb… names the file declares
    bool m_lastWhole = false;
    std::atomic<bool> m_stale = false;
};

// The fixes --fix makes of the file's findings (the findings which(i, finding) takes of call i;
// every call is read back with them), each call's with the rules it mends; a fix that cannot be
// written in the file's code page is left out.
struct DocumentFix {
    qsizetype call = -1;
    QList<CodeEdit> edits;
    QStringList mended;
};
QList<DocumentFix> fixesOf(
    const CheckedFile &file, const std::function<bool(qsizetype call, const Finding &finding)> &which);

} // namespace tarnwell::lsp
