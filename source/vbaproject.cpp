// The VBA project of a compound file: the VBA storage's dir stream (compressed) lists the modules,
// each module's stream holds its compiled form and then, from the module's offset, its code,
// compressed the same way. The PROJECT stream beside the storage says which modules are classes,
// documents and forms.

#include "source/codepages.h"
#include "source/officedocument_p.h"

#include <QtEndian>

#include <algorithm>

namespace tarnwell::office {

namespace {

std::uint16_t u16(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<std::uint16_t>(bytes.data() + at); }
std::uint32_t u32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<std::uint32_t>(bytes.data() + at); }

QString utf16(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(u16(bytes, 2 * i));
    return text;
}

// The records of the dir stream this reader needs; every other record is passed over by its size.
enum Record : std::uint16_t {
    CodePage = 0x0003,
    ProjectVersion = 0x0009, // its size field is a constant 4, and 6 bytes follow
    Terminator = 0x0010,
    ModuleName = 0x0019,
    ModuleStreamName = 0x001A,
    ModuleProcedural = 0x0021,
    ModuleNotProcedural = 0x0022,
    ModuleEnd = 0x002B,
    ModuleOffset = 0x0031,
    ModuleStreamNameUnicode = 0x0032,
    ModuleNameUnicode = 0x0047,
};

struct ModuleEntry {
    QByteArray name;
    QString unicodeName;
    QByteArray streamName;
    QString unicodeStreamName;
    std::uint32_t offset = 0;
    bool procedural = true;
};

struct Directory {
    int codePage = 1252;
    QList<ModuleEntry> modules;
};

std::optional<Directory> readDirectory(QByteArrayView dir, QString *why)
{
    Directory directory;
    ModuleEntry *module = nullptr;
    qsizetype at = 0;
    while (at + 6 <= dir.size()) {
        const std::uint16_t id = u16(dir, at);
        qsizetype size = u32(dir, at + 2);
        at += 6;
        if (id == ProjectVersion)
            size = 6;
        if (size > dir.size() - at) {
            *why = damaged(QStringLiteral("the VBA project's directory is cut short"));
            return std::nullopt;
        }
        const QByteArrayView data = dir.sliced(at, size);
        at += size;
        switch (id) {
        case CodePage:
            if (size >= 2)
                directory.codePage = u16(data, 0);
            break;
        case ModuleName:
            module = &directory.modules.emplace_back();
            module->name = data.toByteArray();
            break;
        case Terminator: return directory;
        default:
            if (!module)
                break;
            switch (id) {
            case ModuleNameUnicode: module->unicodeName = utf16(data); break;
            case ModuleStreamName: module->streamName = data.toByteArray(); break;
            case ModuleStreamNameUnicode: module->unicodeStreamName = utf16(data); break;
            case ModuleOffset:
                if (size >= 4)
                    module->offset = u32(data, 0);
                break;
            case ModuleProcedural: module->procedural = true; break;
            case ModuleNotProcedural: module->procedural = false; break;
            case ModuleEnd: module = nullptr; break;
            default: break;
            }
        }
    }
    *why = damaged(QStringLiteral("the VBA project's directory is cut short"));
    return std::nullopt;
}

QString decodeName(const QByteArray &bytes, int codePage)
{
    if (std::optional<QString> text = codepages::decode(bytes, codePage))
        return *text;
    return QString::fromLatin1(bytes);
}

// The PROJECT stream's lines "Module=Name", "Class=Name", "BaseClass=Name" and
// "Document=Name/&H00000000", by name as the dir stream spells it in the code page.
QList<std::pair<QString, VbaModuleKind>> kindsOf(QByteArrayView project, int codePage)
{
    QList<std::pair<QString, VbaModuleKind>> kinds;
    const std::optional<QString> text = codepages::decode(project, codePage);
    if (!text)
        return kinds;
    for (QStringView line : QStringView(*text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'['))
            break; // [Host Extender Info], [Workspace]: past the modules
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView key = line.first(equals);
        QStringView value = line.sliced(equals + 1);
        if (key == u"Module") {
            kinds.append({ value.toString(), VbaModuleKind::Standard });
        } else if (key == u"Class") {
            kinds.append({ value.toString(), VbaModuleKind::Class });
        } else if (key == u"BaseClass") {
            kinds.append({ value.toString(), VbaModuleKind::Form });
        } else if (key == u"Document") {
            const qsizetype slash = value.lastIndexOf(u'/');
            kinds.append({ (slash < 0 ? value : value.first(slash)).toString(), VbaModuleKind::Document });
        }
    }
    return kinds;
}

// Without a PROJECT stream, VB_Base tells: a form's names two class ids, a class's the one of all
// classes, a document's that of its object (or Word's template name).
VbaModuleKind kindFromText(QStringView text, bool procedural)
{
    if (procedural)
        return VbaModuleKind::Standard;
    for (QStringView line : text.split(u'\n')) {
        if (!line.startsWith(u"Attribute ", Qt::CaseInsensitive))
            break;
        if (!line.contains(u"VB_Base", Qt::CaseInsensitive))
            continue;
        if (line.contains(u"}{"))
            return VbaModuleKind::Form;
        if (line.contains(u"{FCFB3D2A-A0FA-1068-A738-08002B3371B5}", Qt::CaseInsensitive))
            return VbaModuleKind::Class;
        return VbaModuleKind::Document;
    }
    return VbaModuleKind::Class;
}

// The editor shows no Attribute line: those at the top, and a procedure's own below its Sub line.
void findHiddenLines(VbaModule &module)
{
    int number = 0;
    bool top = true;
    for (QStringView line : QStringView(module.text).split(u'\n')) {
        ++number;
        const bool hidden = line.startsWith(u"Attribute ", Qt::CaseInsensitive);
        if (top && hidden)
            ++module.hiddenLines;
        else if (hidden)
            module.hiddenBelow.append(number);
        top = top && hidden;
    }
}

} // namespace

std::optional<QByteArray> decompress(QByteArrayView container, QString *why, qsizetype limit)
{
    constexpr qsizetype chunkSize = 4096;
    if (container.isEmpty() || container[0] != 1) {
        *why = damaged(QStringLiteral("a compressed stream of its VBA project does not begin as one"));
        return std::nullopt;
    }
    const auto bad = [why] {
        *why = damaged(QStringLiteral("a compressed stream of its VBA project is cut short or wrong"));
        return std::nullopt;
    };
    QByteArray out;
    qsizetype at = 1;
    while (at < container.size()) {
        if (at + 2 > container.size())
            return bad();
        const std::uint16_t header = u16(container, at);
        const qsizetype size = (header & 0x0FFF) + 3;
        if (((header >> 12) & 7) != 3 || at + size > container.size())
            return bad();
        const qsizetype end = at + size;
        qsizetype in = at + 2;
        const qsizetype start = out.size();
        if (out.size() + chunkSize > limit) {
            *why = QStringLiteral("the document's VBA project inflates past 64 MB: refused as a compression bomb");
            return std::nullopt;
        }
        if (!(header & 0x8000)) {
            // A chunk stored as it is: always a whole one.
            if (size != chunkSize + 2)
                return bad();
            out.append(container.sliced(in, chunkSize));
            at = end;
            continue;
        }
        while (in < end) {
            const quint8 flags = quint8(container[in++]);
            for (int bit = 0; bit < 8 && in < end; ++bit) {
                if (!(flags & (1 << bit))) {
                    if (out.size() - start >= chunkSize)
                        return bad();
                    out.append(container[in++]);
                    continue;
                }
                if (in + 2 > end)
                    return bad();
                const std::uint16_t token = u16(container, in);
                in += 2;
                // The further into the chunk, the more of the token's bits go to the offset.
                const qsizetype done = out.size() - start;
                int offsetBits = 4;
                while (offsetBits < 12 && (qsizetype(1) << offsetBits) < done)
                    ++offsetBits;
                const int lengthBits = 16 - offsetBits;
                const qsizetype length = (token & ((1 << lengthBits) - 1)) + 3;
                const qsizetype offset = (token >> lengthBits) + 1;
                if (offset > done || done + length > chunkSize)
                    return bad();
                // Byte by byte: the copy may overlap what it writes.
                for (qsizetype i = 0; i < length; ++i)
                    out.append(out[out.size() - offset]);
            }
        }
        at = end;
    }
    return out;
}

std::optional<QString> moduleText(QByteArrayView code, int codePage)
{
    if (std::optional<QString> whole = codepages::decode(code, codePage))
        return whole;
    QString text;
    for (qsizetype start = 0; start < code.size();) {
        qsizetype end = code.indexOf('\n', start);
        end = end < 0 ? code.size() : end + 1;
        const QByteArrayView line = code.sliced(start, end - start);
        if (std::optional<QString> decoded = codepages::decode(line, codePage))
            text += *decoded;
        else if (line.startsWith("Attribute "))
            text += QString::fromLatin1(line);
        else
            return std::nullopt;
        start = end;
    }
    return text;
}

OfficeDocument readVbaProject(QByteArrayView bytes)
{
    OfficeDocument document;
    std::optional<CompoundFile> file = CompoundFile::open(bytes, &document.error);
    if (!file)
        return document;
    const QList<CompoundFile::Entry> &entries = file->entries();
    if (file->child(0, u"EncryptedPackage") >= 0) {
        document.error = encrypted();
        return document;
    }
    // Excel's _VBA_PROJECT_CUR/VBA, Word's Macros/VBA, vbaProject.bin's own VBA: the storage named
    // VBA with a dir stream nearest the root (an embedded workbook's lies deeper, in the ObjectPool).
    int parent = -1, vba = -1, dir = -1;
    for (int storage : file->storages()) {
        if (vba >= 0)
            break;
        for (int c : entries[storage].children) {
            if (entries[c].type != CompoundFile::Storage || entries[c].name.compare(u"VBA", Qt::CaseInsensitive) != 0)
                continue;
            const int d = file->child(c, u"dir");
            if (d >= 0 && entries[d].type == CompoundFile::Stream) {
                parent = storage;
                vba = c;
                dir = d;
                break;
            }
        }
    }
    if (vba < 0)
        return document;

    const std::optional<QByteArray> compressedDir = file->read(dir, &document.error);
    if (!compressedDir)
        return document;
    const std::optional<QByteArray> dirBytes = decompress(*compressedDir, &document.error);
    if (!dirBytes)
        return document;
    const std::optional<Directory> directory = readDirectory(*dirBytes, &document.error);
    if (!directory)
        return document;
    int codePage = directory->codePage;
    // 0 is Windows' CP_ACP, the system's ANSI code page (LibreOffice writes it).
    if (codePage == 0) {
#ifdef Q_OS_WIN
        codePage = codepages::systemCodePage();
#else
        codePage = 1252;
#endif
    }
    // Excel for the Mac writes its own numbers for the East Asian code pages, whose text is in the
    // Windows code pages' bytes.
    switch (codePage) {
    case 10001: codePage = 932; break;
    case 10002: codePage = 950; break;
    case 10003: codePage = 949; break;
    case 10008: codePage = 936; break;
    default: break;
    }
    if (!codepages::find(codePage)) {
        document.error
            = QStringLiteral("the VBA project is in code page %1, which Tarnwell does not read").arg(codePage);
        return document;
    }

    QList<std::pair<QString, VbaModuleKind>> kinds;
    const int projectStream = file->child(parent, u"PROJECT");
    if (projectStream >= 0 && entries[projectStream].type == CompoundFile::Stream) {
        QString ignored;
        if (const std::optional<QByteArray> project = file->read(projectStream, &ignored))
            kinds = kindsOf(*project, codePage);
    }

    VbaProject project;
    project.codePage = codePage;
    for (const ModuleEntry &entry : directory->modules) {
        VbaModule module;
        const QString name = decodeName(entry.name, project.codePage);
        module.name = entry.unicodeName.isEmpty() ? name : entry.unicodeName;
        module.streamName = entry.unicodeStreamName.isEmpty() ? decodeName(entry.streamName, project.codePage)
                                                              : entry.unicodeStreamName;
        const int stream = file->child(vba, module.streamName);
        if (stream < 0 || entries[stream].type != CompoundFile::Stream) {
            document.error = damaged(QStringLiteral("the stream of module %1 is missing").arg(module.name));
            return document;
        }
        const std::optional<QByteArray> bytes = file->read(stream, &document.error);
        if (!bytes)
            return document;
        if (entry.offset > std::uint64_t(bytes->size())) {
            document.error
                = damaged(QStringLiteral("module %1 has its code past the end of its stream").arg(module.name));
            return document;
        }
        const std::optional<QByteArray> code = decompress(QByteArrayView(*bytes).sliced(entry.offset), &document.error);
        if (!code)
            return document;
        const std::optional<QString> text = moduleText(*code, project.codePage);
        if (!text) {
            document.error = QStringLiteral("the code of module %1 is not in the project's code page, %2")
                                 .arg(module.name, codepages::find(project.codePage)->name);
            return document;
        }
        module.text = *text;
        const auto known = std::find_if(kinds.cbegin(), kinds.cend(),
            [&](const auto &k) { return k.first.compare(name, Qt::CaseInsensitive) == 0; });
        module.kind = known != kinds.cend() ? known->second : kindFromText(module.text, entry.procedural);
        // A procedural module is a standard one whatever the PROJECT stream says.
        if (entry.procedural)
            module.kind = VbaModuleKind::Standard;
        findHiddenLines(module);
        project.modules.append(module);
    }
    document.project = project;
    return document;
}

} // namespace tarnwell::office

namespace tarnwell {

int editorLine(const VbaModule &module, int textLine)
{
    if (textLine <= module.hiddenLines || module.hiddenBelow.contains(textLine))
        return 0;
    const auto before = std::lower_bound(module.hiddenBelow.cbegin(), module.hiddenBelow.cend(), textLine);
    return textLine - module.hiddenLines - int(before - module.hiddenBelow.cbegin());
}

} // namespace tarnwell
