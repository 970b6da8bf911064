#pragma once

// What the server answers, as the protocol's JSON, from a document's analysis: the diagnostics,
// hover, completion in a Buttons argument, and the code actions. Pure functions; the server
// decides when they run.

#include "lsp/checking.h"
#include "lsp/text.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace tarnwell::lsp {

// What a check found in one text of a document.
struct Analysis {
    quint64 generation = 0;
    QString text;
    Lines lines;
    DocumentReport report;
    QByteArray diagnostics; // as published: a JSON array
};

struct Features {
    Encoding encoding = Encoding::Utf16;
    bool markdown = false;
};

// One diagnostic a finding, as the JSON array publishDiagnostics sends (UTF-8). Written as text
// rather than built as QJsonObjects: a module of 10,000 lines has a thousand of them, sent after
// every edit.
// `said` keeps each finding's words as JSON from one text to the next (the words of most findings
// do not change with an edit); it belongs to one document, used by one check at a time.
using SaidFindings = QHash<QString, QByteArray>;
QByteArray diagnosticsOf(const Analysis &analysis, Encoding encoding, SaidFindings *said);
QJsonValue hoverOf(const Analysis &analysis, const QJsonObject &params, const Features &features);
QJsonValue completionOf(const Analysis &analysis, const QJsonObject &params, const Features &features);
QJsonValue codeActionsOf(
    const Analysis &analysis, const QString &uri, int version, const QJsonObject &params, const Features &features);

// Where the documentation of a rule is.
QString ruleDocumentation(const QString &rule);

} // namespace tarnwell::lsp
