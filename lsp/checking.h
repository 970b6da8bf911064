#pragma once

// The language server's one door to the core's checker and fixes: what an open document's text is
// found to hold, read as part of its project on disk (its other files, their declarations and own
// MsgBox, their code page). Nothing here decides a rule; it asks the checker and hands back its
// report for one file.

#include "project/checker.h"
#include "reader/fixes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarnwell::lsp {

struct DocumentReport {
    QString error; // why the checker could not read the document; nothing else is set then
    CheckedFile file;
    ProjectInfo project;
};

// The document at the absolute path, its text the editor's.
DocumentReport checkDocument(const QString &path, const QString &text);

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
