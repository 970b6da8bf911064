/*
 * Reads a project file's text into the lists of its members and projects, with the extension
 * choosing between a reader of Key=Value lines and one of XML. Neither touches the disk: paths are
 * kept as written, and memberPath later joins one to the project's folder. Text that is not
 * understood is passed over without an error, so a damaged file gives whatever could be read of
 * it.
 */
#include "project/projectfile.h"

#include <QDir>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

QStringView extensionOf(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : fileName.sliced(dot + 1);
}

bool is(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Takes off one pair of quotes, and only when both are there. The result is a view into the
// caller's text, so it must be copied to outlive it.
QStringView unquoted(QStringView value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.sliced(1, value.size() - 2);
    return value;
}

// A .vbp or .mak: Key=Value lines. Modules and classes are "Name; path", the others a path alone.
// The oldest .mak files list their files one a line, with no key.
ProjectFileContents readVbp(QStringView text)
{
    static const QStringView pathKeys[]
        = { u"Form", u"UserControl", u"PropertyPage", u"UserDocument", u"Designer", u"Project", u"StartupProject" };
    ProjectFileContents contents;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        // Trimming also drops the carriage return that splitting at line feeds leaves behind.
        line = line.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            // A line with no key counts as a member only with one of these extensions and no space
            // in it: Form1.frm is taken, a line of prose is not.
            const QStringView e = extensionOf(line);
            for (QStringView vb : { u"bas", u"frm", u"cls", u"ctl" })
                if (is(e, vb) && !line.contains(u' '))
                    contents.members << line.toString();
            continue;
        }
        const QStringView key = line.first(equals).trimmed();
        QStringView value = line.sliced(equals + 1);
        if (is(key, u"Module") || is(key, u"Class")) {
            // "Module1; Util.bas" leaves " Util.bas", which unquoted trims; without a semicolon
            // the whole value is the path.
            const qsizetype semicolon = value.indexOf(u';');
            if (semicolon >= 0)
                value = value.sliced(semicolon + 1);
            if (!unquoted(value).isEmpty())
                contents.members << unquoted(value).toString();
            continue;
        }
        for (QStringView k : pathKeys) {
            if (!is(key, k))
                continue;
            const QString path = unquoted(value).toString();
            if (path.isEmpty())
                break;
            // A project named under both Project and StartupProject is listed once, if written the
            // same way both times.
            QStringList &list = is(k, u"Project") || is(k, u"StartupProject") ? contents.projects : contents.members;
            if (!list.contains(path))
                list << path;
            break;
        }
    }
    return contents;
}

ProjectFileContents readVbproj(QStringView text)
{
    ProjectFileContents contents;
    QXmlStreamReader xml(text.toString());
    bool sdk = false, defaultItems = true;
    // atEnd() is also true after an XML error, so the loop stops there and keeps the items read
    // before it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"Project" && xml.attributes().hasAttribute(u"Sdk"_s)) {
            sdk = true;
        } else if (name == u"EnableDefaultCompileItems") {
            defaultItems = xml.readElementText().trimmed().compare(u"false"_s, Qt::CaseInsensitive) != 0;
        } else if (name == u"Compile") {
            const QString include = xml.attributes().value(u"Include"_s).toString();
            if (!include.isEmpty() && !include.contains(u'*'))
                contents.members << include;
            else if (include.contains(u'*'))
                contents.everyFileBelow = true; // a wildcard: taken as every file below
        }
    }
    // Decided after the loop, because EnableDefaultCompileItems stands inside Project and is read
    // after its Sdk attribute.
    contents.everyFileBelow = contents.everyFileBelow || (sdk && defaultItems);
    return contents;
}

} // namespace

// Any extension but vbproj, in any case of letters, goes to the line reader.
ProjectFileContents readProjectFile(QStringView fileName, QStringView text)
{
    if (is(extensionOf(fileName), u"vbproj"))
        return readVbproj(text);
    return readVbp(text);
}

// Backslashes are turned first, so that the path is tested and cleaned with '/' alone:
// ..\Shared\Util.bas in /src/app becomes /src/Shared/Util.bas. The file need not exist.
QString memberPath(const QString &folder, QStringView written)
{
    QString path = written.toString();
    path.replace(u'\\', u'/');
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(folder + u'/' + path);
}

} // namespace tarnwell
