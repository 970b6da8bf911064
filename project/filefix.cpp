/*
 * Turns the fixes worked out for a file's calls into new file bytes, together with notes on what
 * could not be fixed. The fixes come from fixesOf as text edits. They are either spliced into the
 * original bytes by inBytes or, when the file must change its code page, made in the text, which
 * is then encoded whole. Both ways sort the edits by start first and are all or nothing: on
 * failure the bytes stay as read, error says why and no call counts as mended.
 */
#include "project/filefix.h"

#include "source/codepages.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// fixes[i] must belong to calls[i], since the notes take their offset from the call at the same
// index. The result starts out as the bytes read, so a file with no edits, or with edits that
// cannot be written, comes back unchanged.
FileFix inBytes(const SourceText &source, const QList<MsgBoxCall> &calls, const QList<CallFix> &fixes)
{
    FileFix result;
    result.fixed = source.bytes;
    QList<TextEdit> edits;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        for (const FixNote &note : fixes[i].notes)
            result.notes.append({ calls[i].offset, note });
        if (fixes[i].edits.isEmpty())
            continue;
        ++result.mendedCalls;
        for (const CodeEdit &e : fixes[i].edits)
            edits.append({ e.start, e.end, e.replacement });
    }
    if (edits.isEmpty())
        return result;
    // A call inside another's arguments has its edits among the other's.
    std::stable_sort(
        edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
    QString why;
    // One span that cannot be written drops every edit, so the count of mended calls goes back to
    // 0; the notes gathered so far stay.
    if (const std::optional<QByteArray> bytes = replaceSpans(source, edits, &why)) {
        result.fixed = *bytes;
    } else {
        result.error = why;
        result.mendedCalls = 0;
    }
    return result;
}

} // namespace

FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QStringList> &rules, const FixOptions &options)
{
    return inBytes(source, calls, fixesOf(code, calls, rules, options));
}

FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QList<Finding>> &findings, const FixOptions &options)
{
    return inBytes(source, calls, fixesOf(code, calls, findings, options));
}

FileFix fixCheckedFile(const CheckedFile &file, const FixOptions &options)
{
    QList<MsgBoxCall> calls;
    QList<QList<Finding>> findings;
    for (const CheckedCall &c : file.calls) {
        calls.append(c.call);
        findings.append(c.findings);
    }
    // The script hosts take lines of any length; the VB editors 1,023 characters.
    FixOptions asked = options;
    const QString suffix = QFileInfo(file.path).suffix().toLower();
    if (file.module.isEmpty() && (suffix == u"vbs" || suffix == u"wsf" || suffix == u"hta"))
        asked.lineLimit = false;
    const QList<CallFix> fixes = fixesOf(file.code, calls, findings, asked);
    // With a new code page nothing is spliced into the old bytes: the result starts empty and is
    // filled below.
    FileFix result = file.reencodeTo == 0 ? inBytes(file.source, calls, fixes) : FileFix {};
    // Offset -1 marks a note about the whole file, whose place is in `at` instead.
    for (const PlacedFinding &f : file.fileFindings)
        if (!f.finding.unfixable.isEmpty())
            result.notes.append({ -1, { f.finding.rule, f.finding.unfixable }, f.at });
    if (file.reencodeTo == 0)
        return result;

    // The whole text, with the calls' edits made, in the project's code page; it must read back as
    // that text.
    result.fixed = file.source.bytes;
    QList<CodeEdit> edits;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        for (const FixNote &note : fixes[i].notes)
            result.notes.append({ calls[i].offset, note, {} });
        if (!fixes[i].edits.isEmpty())
            ++result.mendedCalls;
        edits.append(fixes[i].edits);
    }
    std::stable_sort(
        edits.begin(), edits.end(), [](const CodeEdit &a, const CodeEdit &b) { return a.start < b.start; });
    // The edits' offsets were found in file.code but hold in the text too, because blanking keeps
    // every offset.
    const QString text = withEdits(file.source.text, edits);
    std::optional<QByteArray> bytes = codepages::encode(text, file.reencodeTo);
    if (!bytes || codepages::decode(*bytes, file.reencodeTo) != text) {
        result.error = u"the file does not read back as its text in "_s + codePageName(file.reencodeTo);
        result.mendedCalls = 0;
        return result;
    }
    // The byte order mark goes on after the comparison, which is between texts without one.
    if (file.reencodeWithBom && file.reencodeTo == 65001)
        bytes->prepend("\xEF\xBB\xBF");
    result.fixed = *bytes;
    // Set even when no call had an edit, so mendedCalls can be 0 for a file whose bytes did
    // change.
    result.reencodedIn = file.reencodeTo;
    return result;
}

} // namespace tarnwell
