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

// A document's checks, one text after another. The first is the checker's whole report; from it
// comes what the project says of this file (its code page, the vb… names declared elsewhere, the
// program's own MsgBox elsewhere), and the next texts are checked against that alone: only their
// procedures that changed are read again, and the rules run on their calls only. A text that needs
// what the last whole report did not say (a vb… name it did not see, a call when it had none) is
// given to the checker whole again; so is the first text after projectChanged().
// One check at a time (the server checks a document on one worker at a time).
class DocumentChecker {
public:
    explicit DocumentChecker(const QString &path);
    ~DocumentChecker();
    DocumentReport check(const QString &text);
    void projectChanged(); // safe from any thread
    // How the last check went: the whole checker, or the procedures that changed.
    bool lastWasWhole() const { return m_lastWhole; }

private:
    struct Context;
    struct Procedure;
    DocumentReport whole(const QString &text);
    QString m_path;
    std::unique_ptr<Context> m_context;
    // What the last text's findings were found with: the vb… names declared, the program's MsgBox.
    QSet<QString> m_declared;
    QString m_shadowedBy;
    QString m_code;                             // of the last text: the procedures' keys are views of it
    QHash<QStringView, Procedure> m_procedures; // by their code
    QList<CheckedCall> m_calls;                 // of the last report, shared with it
    bool m_lastWhole = false;
    std::atomic<bool> m_stale = false;
};

// The fixes --fix makes of the file's findings (of the rules rulesOf(i) names of call i; every
// call is read back with them), each call's with the rules it mends; a fix that cannot be written
// in the file's code page is left out.
struct DocumentFix {
    qsizetype call = -1;
    QList<CodeEdit> edits;
    QStringList mended;
};
QList<DocumentFix> fixesOf(const CheckedFile &file, const std::function<QStringList(qsizetype call)> &rulesOf);
// The rules found on the call, each once.
QStringList rulesOf(const CheckedCall &call);

// The rule ids that have a fix, as --fix mends them.
bool ruleHasFix(const QString &rule);

} // namespace tarnwell::lsp
