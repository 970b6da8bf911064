#pragma once

// What the server answers, as the protocol's JSON, from a document's analysis: the diagnostics,
// hover, completion in a Buttons argument, and the code actions. Pure functions; the server
// decides when they run.

#include "lsp/text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace tarnwell::lsp {

struct Analysis;

struct Features {
    Encoding encoding = Encoding::Utf16;
    bool markdown = false;
    bool snippets = false;
};

// One diagnostic a finding.
QJsonArray diagnosticsOf(const Analysis &analysis, Encoding encoding);
QJsonValue hoverOf(const Analysis &analysis, const QJsonObject &params, const Features &features);
QJsonValue completionOf(const Analysis &analysis, const QJsonObject &params, const Features &features);
QJsonValue codeActionsOf(
    const Analysis &analysis, const QString &uri, int version, const QJsonObject &params, const Features &features);

// Where the documentation of a rule is.
QString ruleDocumentation(const QString &rule);

} // namespace tarnwell::lsp
