#include "source/characters.h"
#include "source/extension.h"
#include "source/sourcefile.h"

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// Covers start up to but not including end, and replaces each UTF-16 unit by one space, so a
// surrogate pair becomes two spaces and no later offset moves.
void blank(QString &text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i)
        if (text[i] != u'\n' && text[i] != u'\r')
            text[i] = u' ';
}

struct Line {
    qsizetype start, end; // without the line end
};

// The line's first word (letters, digits, '_' and '.'), after its indent, and what follows it.
QStringView firstWord(QStringView line, QStringView *rest = nullptr)
{
    const QStringView trimmed = line.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && (trimmed[end].isLetterOrNumber() || trimmed[end] == u'_' || trimmed[end] == u'.'))
        ++end;
    if (rest)
        *rest = trimmed.sliced(end);
    return trimmed.first(end);
}

bool is(QStringView word, QStringView keyword) { return word.compare(keyword, Qt::CaseInsensitive) == 0; }

// "Attribute VB_Name = "Form1"", "Attribute Value.VB_UserMemId = 0": what the editor keeps out of sight.
bool isAttributeLine(QStringView line)
{
    QStringView rest;
    // The blank after the word and the name before '=' are both needed: "Attribute = 5" assigns to
    // a variable, gives an empty name here and stays code.
    if (!is(firstWord(line, &rest), u"Attribute") || rest.isEmpty() || !rest[0].isSpace())
        return false;
    QStringView afterName;
    return !firstWord(rest, &afterName).isEmpty() && afterName.trimmed().startsWith(u'=');
}

// A form or class as VB6 saves it: VERSION 5.00, Object = … lines, a Begin … End block of the
// designer's properties (nested Begin … End and BeginProperty … EndProperty), then Attribute lines
// and the code, where more Attribute lines may follow procedures' headers.
QString designerCode(QStringView text)
{
    QString code = text.toString();
    QChar *const out = code.data();
    const auto blankLine = [out](const Line &line) {
        for (qsizetype i = line.start; i < line.end; ++i)
            out[i] = u' ';
    };
    bool header = true;
    int depth = 0;
    const char16_t *const p = text.utf16();
    static constexpr CharacterPair kAttribute[] = { { 'i', 'b' } }; // attribute's ib
    for (qsizetype start = 0;;) {
        if (!header && depth == 0) {
            // Only the lines below can be blanked now: looked at where an Attribute word stands
            // first, from one to the next.
            qsizetype at = start;
            for (; (at = findPairs(p, at, text.size(), kAttribute)) >= 0; ++at) {
                if (at - 4 < start || !QStringView(text).sliced(at - 4).startsWith(u"attribute", Qt::CaseInsensitive))
                    continue;
                const qsizetype lineStart = std::max(findLastLineEnd(p, start, at - 4) + 1, start);
                qsizetype first = lineStart;
                while (first < at - 4 && QChar(p[first]).isSpace())
                    ++first;
                if (first == at - 4) {
                    start = lineStart;
                    break;
                }
            }
            if (at < 0)
                return code;
        }
        const qsizetype lineEnd = findLineEnd(p, start, text.size());
        const Line line { start, lineEnd < 0 ? text.size() : lineEnd };
        // Past the header, only an Attribute line is blanked: a line that begins otherwise is code.
        qsizetype first = line.start;
        while (first < line.end && QChar(p[first]).isSpace())
            ++first;
        const bool maybeAttribute = first < line.end && (p[first] > 0x7F || (p[first] | 0x20) == u'a');
        if (header || depth > 0 || maybeAttribute) {
            const QStringView content = text.sliced(line.start, line.end - line.start);
            const QStringView word = firstWord(content);
            if (depth > 0) {
                if (is(word, u"Begin") || is(word, u"BeginProperty"))
                    ++depth;
                else if (is(word, u"End") || is(word, u"EndProperty"))
                    --depth;
                blankLine(line);
            } else if (header && (is(word, u"Begin") || is(word, u"BEGIN"))) {
                depth = 1;
                blankLine(line);
            } else if (header && (is(word, u"VERSION") || is(word, u"Object") || content.trimmed().isEmpty())) {
                if (!content.trimmed().isEmpty())
                    blankLine(line);
            } else if (isAttributeLine(content)) {
                blankLine(line);
            } else {
                header = false;
            }
        }
        if (lineEnd < 0)
            return code;
        start = lineEnd + (p[lineEnd] == u'\r' && lineEnd + 1 < text.size() && p[lineEnd + 1] == u'\n' ? 2 : 1);
    }
}

qsizetype indexOf(QStringView text, QStringView what, qsizetype from)
{
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

// The value of an attribute inside a start tag's text (between "<script" and ">"), or null.
std::optional<QStringView> attribute(QStringView tag, QStringView name)
{
    // Walks the tag one attribute at a time, so a name is matched only where a name can stand and
    // not inside another attribute's quoted value. An attribute without '=' yields an empty value,
    // which differs from the nullopt for an absent one.
    qsizetype i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !tag[i].isSpace() && tag[i] != u'=' && tag[i] != u'/')
            ++i;
        const QStringView attributeName = tag.sliced(nameStart, i - nameStart);
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        QStringView value;
        if (i < tag.size() && tag[i] == u'=') {
            ++i;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
                const QChar quote = tag[i++];
                const qsizetype valueStart = i;
                while (i < tag.size() && tag[i] != quote)
                    ++i;
                value = tag.sliced(valueStart, i - valueStart);
                // Steps over the closing quote. When that quote is missing, the value runs to the
                // end of the tag and i ends one past its size, which the < tests allow for.
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < tag.size() && !tag[i].isSpace())
                    ++i;
                value = tag.sliced(valueStart, i - valueStart);
            }
        }
        if (attributeName.compare(name, Qt::CaseInsensitive) == 0)
            return value.trimmed();
        if (attributeName.isEmpty() && i < tag.size())
            ++i;
    }
    return std::nullopt;
}

bool isVbScript(QStringView tag)
{
    for (QStringView name : { u"language"_s, u"type"_s }) {
        if (std::optional<QStringView> value = attribute(tag, name))
            for (QStringView vb : { u"VBScript", u"VBS", u"text/vbscript", u"application/x-vbscript" })
                if (value->compare(vb, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

// The script hosts' files: XML (.wsf) or HTML (.hta) around <script> elements. Only the contents
// of the VBScript ones are code; their CDATA markers and the "<!-- … -->" that old pages wrap
// scripts in are not.
QString scriptCode(QStringView text)
{
    QString code = text.toString();
    qsizetype keptUpTo = 0; // everything before this is either kept code or already blanked
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0)
            break;
        // Comments outside the elements are passed over whole, so a script element commented out
        // is not code. One that is not closed ends the search.
        if (text.sliced(open).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(u"-->", open + 4);
            i = close < 0 ? text.size() : close + 3;
            continue;
        }
        const QStringView afterOpen = text.sliced(open + 1);
        // The size test guards afterOpen[6], and the character after the word must end it:
        // "<scripts>" is another element.
        if (!afterOpen.startsWith(u"script", Qt::CaseInsensitive) || afterOpen.size() == 6
            || !(afterOpen[6].isSpace() || afterOpen[6] == u'>' || afterOpen[6] == u'/')) {
            i = open + 1;
            continue;
        }
        const qsizetype tagEnd = text.indexOf(u'>', open);
        if (tagEnd < 0)
            break;
        const QStringView tag = text.sliced(open + 7, tagEnd - open - 7);
        if (tag.endsWith(u'/')) { // <script language="VBScript" src="lib.vbs"/>
            i = tagEnd + 1;
            continue;
        }
        const qsizetype contentStart = tagEnd + 1;
        qsizetype contentEnd = indexOf(text, u"</script", contentStart);
        if (contentEnd < 0)
            contentEnd = text.size();
        if (isVbScript(tag)) {
            // Blanks from the end of the last kept contents through this start tag, which takes in
            // the tags, markup and other scripts between them.
            blank(code, keptUpTo, contentStart);
            keptUpTo = contentEnd;
            for (QStringView marker : { u"<![CDATA[", u"]]>" })
                for (qsizetype at = text.indexOf(marker, contentStart); at >= 0 && at + marker.size() <= contentEnd;
                     at = text.indexOf(marker, at + marker.size()))
                    blank(code, at, at + marker.size());
            const QStringView content = text.sliced(contentStart, contentEnd - contentStart);
            const QStringView inner = content.trimmed();
            // inner is a view into the same characters as content, so the pointer difference is
            // the number of blanks trimmed in front.
            const qsizetype innerStart = contentStart + (inner.data() - content.data());
            if (inner.startsWith(u"<!--"))
                blank(code, innerStart, innerStart + 4);
            if (inner.endsWith(u"-->"))
                blank(code, innerStart + inner.size() - 3, innerStart + inner.size());
        }
        i = contentEnd;
    }
    // With no VBScript element keptUpTo is still 0 and the whole text is blanked.
    blank(code, keptUpTo, code.size());
    return code;
}

} // namespace

SourceKind sourceKindFor(QStringView fileName)
{
    const QStringView extension = extensionOf(fileName);
    if (isOneOf(extension, { u"frm", u"ctl", u"dob", u"pag", u"dsr", u"cls", u"dcm" }))
        return SourceKind::Designer;
    if (isOneOf(extension, { u"wsf", u"hta" }))
        return SourceKind::Script;
    return SourceKind::Code;
}

QString codeOf(QStringView text, SourceKind kind)
{
    switch (kind) {
    case SourceKind::Code: return text.toString();
    case SourceKind::Designer: return designerCode(text);
    case SourceKind::Script: return scriptCode(text);
    }
    return text.toString();
}

QString codeOf(const QString &text, SourceKind kind)
{
    return kind == SourceKind::Code ? text : codeOf(QStringView(text), kind);
}

bool isVbFileName(QStringView fileName)
{
    return isOneOf(extensionOf(fileName),
        { u"bas", u"cls", u"frm", u"ctl", u"dob", u"dsr", u"pag", u"vba", u"dcm", u"vbs", u"wsf", u"hta", u"vb" });
}

} // namespace tarnwell
