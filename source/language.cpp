#include "source/language.h"
#include "source/extension.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The words of each line's code: string literals and comments left out, so that "Save As" in a
// prompt or a commented-out declaration says nothing of the language.
QList<QList<QStringView>> wordsOfLines(QStringView text)
{
    QList<QList<QStringView>> lines(1);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            if (!lines.last().isEmpty())
                lines.append(QList<QStringView>());
            ++i;
        } else if (c == u'"') {
            ++i;
            while (i < n && text[i] != u'"' && text[i] != u'\n' && text[i] != u'\r')
                ++i;
            if (i < n && text[i] == u'"')
                ++i;
        } else if (c == u'\'') {
            while (i < n && text[i] != u'\n' && text[i] != u'\r')
                ++i;
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(text[i]))
                ++i;
            const QStringView word = text.sliced(start, i - start);
            if (lines.last().isEmpty() && word.compare(u"Rem", Qt::CaseInsensitive) == 0) {
                while (i < n && text[i] != u'\n' && text[i] != u'\r')
                    ++i;
                continue;
            }
            lines.last().append(word);
        } else {
            ++i;
        }
    }
    return lines;
}

// The line's first word after the modifiers a declaration may start with.
QStringView declaringWord(const QList<QStringView> &words)
{
    for (QStringView w : words)
        if (!isOneOf(w,
                { u"Public", u"Private", u"Friend", u"Protected", u"Global", u"Static", u"Shared", u"Partial",
                    u"NotInheritable", u"MustInherit", u"Overrides", u"Overridable", u"Shadows" }))
            return w;
    return {};
}

// A declaration with a type (Dim x As Long, Function f(n As Long) As String) or a Declare: VBA's, never
// VBScript's, which has no types.
bool declaresTypes(const QList<QList<QStringView>> &lines)
{
    for (const QList<QStringView> &words : lines) {
        const QStringView first = declaringWord(words);
        if (isOneOf(first, { u"Declare" }))
            return true;
        const bool declaring = words.size() > 1
            && (isOneOf(words.first(), { u"Dim", u"ReDim", u"Private", u"Public", u"Global", u"Static", u"Const" })
                || isOneOf(first, { u"Sub", u"Function", u"Property" }));
        if (declaring)
            for (QStringView w : words)
                if (isOneOf(w, { u"As" }))
                    return true;
    }
    return false;
}

// Whether a .vb file reads as VBA exported under that name: none of VB.NET's file-level blocks, and
// VBA's module attribute or a procedure standing on its own.
bool exportedVba(const QList<QList<QStringView>> &lines)
{
    bool vbaSeen = false;
    for (const QList<QStringView> &words : lines) {
        if (words.isEmpty())
            continue;
        const QStringView first = declaringWord(words);
        if (isOneOf(words.first(), { u"Imports" })
            || isOneOf(first, { u"Namespace", u"Module", u"Class", u"Structure" }))
            return false;
        if ((isOneOf(words.first(), { u"Attribute" }) && words.size() > 1 && isOneOf(words[1], { u"VB_Name" }))
            || isOneOf(first, { u"Sub", u"Function" }))
            vbaSeen = true;
    }
    return vbaSeen;
}

} // namespace

Language languageOf(QStringView fileName, QStringView text)
{
    const QStringView extension = extensionOf(fileName);
    if (isOneOf(extension, { u"wsf", u"hta" }))
        return Language::VbScript;
    if (isOneOf(extension, { u"vbs" }))
        return declaresTypes(wordsOfLines(text)) ? Language::Vba : Language::VbScript;
    if (isOneOf(extension, { u"vb" }))
        return exportedVba(wordsOfLines(text)) ? Language::Vba : Language::VbNet;
    return Language::Vba;
}

} // namespace tarnwell
