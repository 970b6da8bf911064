/*
 * Builds Office documents with VBA projects in memory, byte by byte, and checks what
 * readOfficeDocument, office::decompress and their helpers make of them. A list of modules becomes
 * a dir stream, a PROJECT stream and compressed module streams; vbaStorage arranges these as
 * nodes, compoundFile lays the nodes out in sectors, and zipOf wraps a finished file for the
 * zip-based formats. Many damaged inputs come from patching a good file at computed offsets, so
 * they depend on the order in which the builders write entries and sectors. Documents built in as
 * resources test the reader without these builders. The test class has no fields: input reaches a
 * test through its data rows or its own locals.
 */
#include "reader/call.h"
#include "reader/position.h"
#include "source/codepages.h"
#include "source/officedocument.h"
#include "source/officedocument_p.h"
#include "source/sourcefile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zip.h>

#include <functional>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// ---- MS-OVBA compression, as the VBA editor writes it: 4,096-byte chunks of literals and copy
// tokens, each token a back reference into its own chunk, stored raw when that is shorter.
QByteArray compress(QByteArrayView data, bool rawChunks = false)
{
    // The container opens with the signature byte 0x01 and the chunks follow. Empty data gets no
    // chunk, so its container is this one byte.
    QByteArray out(1, '\x01');
    // Each chunk stands alone: the search below stops at chunkStart and the token widths start
    // afresh, because a back reference may not reach into an earlier chunk.
    for (qsizetype chunkStart = 0; chunkStart < data.size(); chunkStart += 4096) {
        const qsizetype chunkEnd = std::min(chunkStart + 4096, data.size());
        QByteArray tokens;
        qsizetype at = chunkStart;
        while (at < chunkEnd) {
            // The flag byte goes in front of the up to eight tokens it describes, but its value is
            // known only after them. Its position is kept as an index, since a pointer would not
            // survive the appends that follow.
            const qsizetype flagAt = tokens.size();
            tokens.append('\0');
            quint8 flags = 0;
            for (int bit = 0; bit < 8 && at < chunkEnd; ++bit) {
                const qsizetype done = at - chunkStart;
                // Offset and length share 16 bits, and the split depends on how much of the chunk
                // is done: up to 16 bytes need 4 offset bits, 17 need 5, and from 2,049 on it is
                // 12. A decompressor works out the same split from its own output, so any
                // difference here would garble the token.
                int offsetBits = 4;
                while (offsetBits < 12 && (qsizetype(1) << offsetBits) < done)
                    ++offsetBits;
                const int lengthBits = 16 - offsetBits;
                // Lengths are stored less 3, so n bits reach (2^n - 1) + 3 = 2^n + 2. With 12
                // length bits that is 4,098, more than a chunk holds.
                const qsizetype maxLength = (qsizetype(1) << lengthBits) + 2;
                qsizetype bestLength = 0, bestOffset = 0;
                // The search runs from the nearest position backwards and replaces the best match
                // only with a longer one, so among equal lengths the smallest offset wins.
                for (qsizetype from = at - 1; from >= chunkStart; --from) {
                    qsizetype length = 0;
                    // from + length may run past at, into bytes the copy itself will produce. That
                    // is how a run compresses: 100 times 'a' becomes one literal and one copy with
                    // offset 1 and length 99. The chunkEnd test keeps a copy from spilling into
                    // the next chunk.
                    while (at + length < chunkEnd && length < maxLength && data[from + length] == data[at + length])
                        ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestOffset = at - from;
                    }
                }
                // A copy shorter than 3 cannot be expressed, as the length field holds the length
                // less 3. Shorter matches go out as literals.
                if (bestLength >= 3) {
                    // For the run of 100, the offset is 1 and the length 99 with 12 length bits:
                    // (0 << 12) | 96 = 0x0060, written low byte first as 60 00.
                    const quint16 token = quint16(((bestOffset - 1) << lengthBits) | (bestLength - 3));
                    tokens.append(char(token & 0xff)).append(char(token >> 8));
                    flags |= quint8(1 << bit);
                    at += bestLength;
                } else {
                    tokens.append(data[at++]);
                }
            }
            tokens[flagAt] = char(flags);
        }
        // A raw chunk always holds 4,096 bytes, so only a full chunk can be stored that way. A
        // shorter last chunk keeps its tokens even when rawChunks is set.
        const bool whole = chunkEnd - chunkStart == 4096;
        // With nothing to copy, 4,096 literals need 512 flag bytes as well. Those 4,608 bytes are
        // more than the raw form, so the chunk is stored raw.
        if (whole && (rawChunks || tokens.size() > 4096)) {
            // The low 12 bits hold the chunk's size with its two header bytes, less 3: 4,096 + 2 -
            // 3 = 4,095, which gives 0x3FFF. The top bit stays clear to mark the chunk as raw.
            const quint16 header = 0x3000 | (4096 + 2 - 3);
            out.append(char(header & 0xff)).append(char(header >> 8)).append(data.sliced(chunkStart, 4096));
        } else {
            // The same size rule with the top bit set for a compressed chunk. The run of 100 has
            // four token bytes (flags, 'a', 60 00), so its header is 0xB003.
            const quint16 header = quint16(0xB000 | (tokens.size() + 2 - 3));
            out.append(char(header & 0xff)).append(char(header >> 8)).append(tokens);
        }
    }
    return out;
}

// ---- Compound files: version 3, 512-byte sectors, the small streams in the mini stream. Entry 0
// is the root, then the nodes in depth-first order; a storage's children hang off its child link
// as a chain of right siblings.
struct Node {
    QString name;
    QByteArray data; // a stream's
    // The order of the children is the order of their directory entries, and tests that patch an
    // entry by its number rely on it.
    QList<Node> children;
    // Tells a storage without children from a stream without data; both lists would be empty.
    bool storage = false;
};

Node stream(const QString &name, const QByteArray &data) { return { name, data, {}, false }; }
Node storage(const QString &name, const QList<Node> &children) { return { name, {}, children, true }; }

// Collects sectors and their FAT entries in step: fat[n] describes sectors[n], and sector n lies
// at (n + 1) * 512 in the file, after the header. The sectors of the FAT and the DIFAT are not
// kept here; compoundFile appends them once the number of the others is known.
struct CompoundFileWriter {
    // end closes a chain of sectors and stands as the start of a stream without data. none marks
    // an absent directory link, a free FAT entry or an unused DIFAT slot.
    static constexpr quint32 end = 0xFFFFFFFE, none = 0xFFFFFFFF;
    QList<QByteArray> sectors; // after the header
    QList<quint32> fat;
    QByteArray mini;
    QList<quint32> miniFat;

    // Appends data as a run of consecutive sectors, the last one padded with zeros, and returns
    // the number of the first. Empty data takes no sector and gets end as its start.
    quint32 allocate(const QByteArray &data, quint32 marker = 0)
    {
        if (data.isEmpty())
            return end;
        const quint32 first = quint32(sectors.size());
        for (qsizetype at = 0; at < data.size(); at += 512) {
            QByteArray sector = data.mid(at, 512);
            sector.resize(512, '\0');
            sectors.append(sector);
            // The sector has already been appended, so sectors.size() is the number of the next
            // one. 1,200 bytes starting at sector 5 fill sectors 5 to 7, and their entries read 6,
            // 7, end.
            fat.append(marker ? marker : (at + 512 < data.size() ? quint32(sectors.size()) : end));
        }
        return first;
    }
    // The counterpart of allocate for the 64-byte sectors of the mini stream. It expects data that
    // is not empty: otherwise it would return the number of a sector that does not exist, so
    // compoundFile skips empty streams before calling it.
    quint32 allocateMini(const QByteArray &data)
    {
        const quint32 first = quint32(miniFat.size());
        for (qsizetype at = 0; at < data.size(); at += 64) {
            QByteArray sector = data.mid(at, 64);
            sector.resize(64, '\0');
            mini.append(sector);
            // Here the entry for the current sector is not in the list yet, so the next sector is
            // size() + 1, where allocate can use size() as it stands.
            miniFat.append(at + 64 < data.size() ? quint32(miniFat.size() + 1) : end);
        }
        return first;
    }
};

struct Written {
    QByteArray bytes;
    // Entry n lies at directory + 128 * n, as the directory's sectors are consecutive. Tests use
    // this to overwrite single links in a finished file.
    qsizetype directory = 0; // the offset of entry 0
};

// The formats built here store numbers low byte first whatever the host's byte order, so numbers
// go through le32, le16 or qToLittleEndian rather than being copied from memory.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

Written compoundFile(const QList<Node> &top)
{
    // A directory entry in the making. It points into the caller's node tree, which outlives it;
    // node is null for the root alone.
    struct Flat {
        const Node *node;
        quint32 child = CompoundFileWriter::none, right = CompoundFileWriter::none;
        // Stays at end for storages and for streams without data, which own no sectors.
        quint32 start = CompoundFileWriter::end;
    };
    QList<Flat> flat { { nullptr } };
    // Numbers the nodes depth first and returns the number of the first of its siblings, or none
    // for an empty list. It is a std::function because the lambda has to call itself by name.
    std::function<quint32(const QList<Node> &)> add = [&](const QList<Node> &nodes) -> quint32 {
        quint32 first = CompoundFileWriter::none;
        qsizetype previous = -1;
        for (const Node &n : nodes) {
            // The node's number is kept instead of a reference into flat, which may move its
            // elements when the recursion appends to it.
            const qsizetype index = flat.size();
            flat.append({ &n });
            if (previous >= 0)
                flat[previous].right = quint32(index);
            else
                first = quint32(index);
            previous = index;
            if (n.storage) {
                // The descendants are numbered before the next sibling, so the right link of a
                // storage skips over its whole subtree. In xls(), entry 3 (VBA) links to PROJECT,
                // entry 10 when there are four modules.
                const quint32 child = add(n.children);
                flat[index].child = child;
            }
        }
        return first;
    };
    flat[0].child = add(top);

    CompoundFileWriter w;
    for (Flat &f : flat) {
        // Streams under 4,096 bytes go to the mini stream. The limit has to match the cut-off
        // written into the header, since a reader picks the FAT or the mini FAT for a stream by
        // its size alone.
        if (f.node && !f.node->storage && !f.node->data.isEmpty())
            f.start = f.node->data.size() < 4096 ? w.allocateMini(f.node->data) : w.allocate(f.node->data);
    }
    // The mini stream is itself stored in ordinary sectors, with the root entry as its owner. It
    // can be allocated only now that the loop has put all the small streams into it.
    const quint32 miniStart = w.allocate(w.mini);
    QByteArray miniFatBytes;
    for (quint32 v : std::as_const(w.miniFat))
        miniFatBytes.append(le32(v));
    const quint32 miniFatStart = miniFatBytes.isEmpty() ? CompoundFileWriter::end : w.allocate(miniFatBytes);
    const qsizetype miniFatSectors = (miniFatBytes.size() + 511) / 512;

    QByteArray directory;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        // An entry takes 128 bytes, four to a sector. Zero padding after the last entry reads as
        // entries of type 0, which are unused.
        QByteArray entry(128, '\0');
        const QString name = flat[i].node ? flat[i].node->name : u"Root Entry"_s;
        for (qsizetype c = 0; c < name.size(); ++c)
            qToLittleEndian(name[c].unicode(), entry.data() + 2 * c);
        // The name's length counts bytes and includes the terminating null: "dir" gives 2 * (3 +
        // 1) = 8. The name field ends at byte 64, so a name may have at most 31 UTF-16 units.
        qToLittleEndian(quint16(2 * (name.size() + 1)), entry.data() + 64);
        // 5 is the root, 1 a storage, 2 a stream.
        entry[66] = char(!flat[i].node ? 5 : flat[i].node->storage ? 1 : 2);
        entry[67] = 1; // black
        // There is no left sibling anywhere: siblings form a plain chain of right links instead of
        // a balanced tree.
        qToLittleEndian(CompoundFileWriter::none, entry.data() + 68);
        qToLittleEndian(flat[i].right, entry.data() + 72);
        qToLittleEndian(flat[i].child, entry.data() + 76);
        // The start and size fields of the root entry describe the mini stream; those of the other
        // entries describe their own data.
        qToLittleEndian(!flat[i].node ? miniStart : flat[i].start, entry.data() + 116);
        qToLittleEndian(quint32(!flat[i].node ? w.mini.size() : flat[i].node->data.size()), entry.data() + 120);
        directory.append(entry);
    }
    // Taken before the directory is allocated, while sectors.size() is still the number its first
    // sector will get. The extra 1 stands for the header.
    const qsizetype directoryOffset = (qsizetype(w.sectors.size()) + 1) * 512;
    const quint32 directoryStart = w.allocate(directory);

    // The FAT describes itself, and the DIFAT sectors that list its sectors past the header's 109.
    const auto difatFor = [](qsizetype fatSectors) { return fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0; };
    // The FAT also needs entries for its own sectors and the DIFAT's, so the count is raised until
    // it covers everything. A Workbook of 7,500,000 bytes alone fills 14,649 sectors: 115 FAT
    // sectors cover 14,720, too few for 14,649 + 115 + 1, so the count goes on to 116, and one
    // DIFAT sector lists the 7 past the header's 109.
    qsizetype fatSectors = 1;
    while (w.sectors.size() + fatSectors + difatFor(fatSectors) > fatSectors * 128)
        ++fatSectors;
    const qsizetype difatSectors = difatFor(fatSectors);
    // The FAT sectors follow the allocated ones and the DIFAT sectors follow the FAT. Both start
    // numbers can therefore be written into the tables before the sectors exist.
    const quint32 fatStart = quint32(w.sectors.size());
    const quint32 difatStart = fatStart + quint32(fatSectors);
    // The entries are appended in the order of the sectors in the file: allocated sectors, FAT,
    // DIFAT. 0xFFFFFFFD marks a FAT sector and 0xFFFFFFFC a DIFAT sector; the rest of the last FAT
    // sector is marked as free.
    QList<quint32> fat = w.fat;
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat.append(0xFFFFFFFD);
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat.append(0xFFFFFFFC);
    fat.resize(fatSectors * 128, CompoundFileWriter::none);
    QByteArray fatBytes;
    for (quint32 v : std::as_const(fat))
        fatBytes.append(le32(v));
    QByteArray difatBytes;
    for (qsizetype d = 0; d < difatSectors; ++d) {
        // A DIFAT sector has room for 128 numbers: 127 FAT sectors and, last, the number of the
        // next DIFAT sector, or end. The first one starts at FAT sector 109, the second at 236.
        for (qsizetype i = 0; i < 127; ++i) {
            const qsizetype n = 109 + d * 127 + i;
            difatBytes += le32(n < fatSectors ? fatStart + quint32(n) : CompoundFileWriter::none);
        }
        difatBytes += le32(d + 1 < difatSectors ? difatStart + quint32(d + 1) : CompoundFileWriter::end);
    }

    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    // After the signature and 16 zero bytes: minor and major version, byte order mark, sector size
    // as a power of two (2^9 = 512) and mini sector size (2^6 = 64).
    header += le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0');
    // The directory's first sector lands at offset 0x30 of the header, where the circular chain
    // test reads it back. The 4096 is the size below which streams live in the mini stream.
    header += le32(0) + le32(quint32(fatSectors)) + le32(directoryStart) + le32(0) + le32(4096);
    header += le32(miniFatStart) + le32(quint32(miniFatSectors));
    header += le32(difatSectors ? difatStart : CompoundFileWriter::end) + le32(quint32(difatSectors));
    // The list of FAT sectors begins at offset 0x4C and its 109 numbers fill the header up to byte
    // 512.
    for (int i = 0; i < 109; ++i)
        header += le32(i < fatSectors ? fatStart + quint32(i) : CompoundFileWriter::none);
    Q_ASSERT(header.size() == 512);

    QByteArray bytes = header;
    for (const QByteArray &s : std::as_const(w.sectors))
        bytes += s;
    // This order has to agree with fatStart and difatStart above, or the tables would point at the
    // wrong sectors.
    bytes += fatBytes + difatBytes;
    return { bytes, directoryOffset };
}

// ---- VBA projects: the dir stream's records, each module's stream (a stand-in for its compiled
// form, then its code compressed), the PROJECT stream.
struct Module {
    QString name;
    VbaModuleKind kind;
    QString code;            // as the editor stores it, CR LF
    bool unicodeName = true; // whether the dir stream has MODULENAMEUNICODE
    QString streamName = {}; // the module's name when empty
};

} // namespace

// The macro specializes a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and reopened after it. The metatype lets QFETCH and addColumn carry lists of
// modules.
Q_DECLARE_METATYPE(QList<Module>)

namespace {

// A record is a 16-bit id, a 32-bit size and the data. The size covers the data alone, so a record
// without data takes 6 bytes.
QByteArray record(quint16 id, const QByteArray &data) { return le16(id) + le32(quint32(data.size())) + data; }
QByteArray utf16le(const QString &text)
{
    QByteArray b;
    for (QChar c : text)
        b += le16(c.unicode());
    return b;
}
QByteArray encoded(const QString &text, int codePage) { return codepages::encode(text, codePage).value(); }

// Writes the project's uncompressed dir stream. Names are encoded in codePage, while
// declaredCodePage, unless it is 0, replaces only the number in the code page record; that way a
// project can name its code page by an alias.
QByteArray dirStream(int codePage, const QList<Module> &modules, int declaredCodePage = 0)
{
    QByteArray d;
    d += record(0x0001, le32(1));          // SYSKIND: 32-bit Windows
    d += record(0x004A, le32(0x00000002)); // COMPATVERSION
    d += record(0x0002, le32(0x409)) + record(0x0014, le32(0x409));
    d += record(0x0003, le16(quint16(declaredCodePage ? declaredCodePage : codePage)));
    d += record(0x0004, "VBAProject"_ba);
    d += record(0x0005, {}) + record(0x0040, {});
    d += record(0x0006, {}) + record(0x003D, {});
    d += record(0x0007, le32(0)) + record(0x0008, le32(0));
    d += le16(0x0009) + le32(4) + le32(1234) + le16(5); // VERSION: its size field says 4, 6 bytes follow
    d += record(0x000C, {}) + record(0x003C, {});
    // A reference, with the name record and the libid record a reader has to pass over.
    d += record(0x0016, "stdole"_ba) + record(0x003E, utf16le(u"stdole"_s));
    // The libid's size, 8, counts the seven characters of *\G{00} and the # after them.
    d += record(0x000D, le32(8) + "*\\G{00}"_ba + "#" + le32(0) + le16(0));
    // The module count is stored ahead of the module records, so it has to agree with the loop
    // below.
    d += record(0x000F, le16(quint16(modules.size()))) + record(0x0013, le16(0xFFFF));
    for (const Module &m : modules) {
        const QString streamName = m.streamName.isEmpty() ? m.name : m.streamName;
        d += record(0x0019, encoded(m.name, codePage));
        // Without this record, the name in the project's code page is the only one the module has.
        if (m.unicodeName)
            d += record(0x0047, utf16le(m.name));
        d += record(0x001A, encoded(streamName, codePage)) + record(0x0032, utf16le(streamName));
        d += record(0x001C, {}) + record(0x0048, {});
        // The number has to equal the length of the filler that vbaStorage puts in front of each
        // module's compressed code. With any other value a reader would start decompressing in the
        // wrong place.
        d += record(0x0031, le32(37)); // the offset of the code: after the compiled form's 37 bytes
        d += record(0x001E, le32(0)) + record(0x002C, le16(0xFFFF));
        // The dir stream tells only standard modules from the rest: class, document and form
        // modules share 0x0022. The PROJECT stream, or the Attribute lines in the code, have to
        // tell those three apart.
        d += record(m.kind == VbaModuleKind::Standard ? 0x0021 : 0x0022, {});
        d += record(0x002B, {});
    }
    d += record(0x0010, {});
    return d;
}

// The PROJECT stream is plain text in the project's code page, one line per module, and the key in
// front of the name gives the module's kind. It is stored uncompressed.
QByteArray projectStream(int codePage, const QList<Module> &modules)
{
    QString p = u"ID=\"{12345678-1234-1234-1234-123456789012}\"\r\n"_s;
    for (const Module &m : modules) {
        switch (m.kind) {
        case VbaModuleKind::Standard: p += u"Module="_s + m.name; break;
        case VbaModuleKind::Class: p += u"Class="_s + m.name; break;
        case VbaModuleKind::Document: p += u"Document="_s + m.name + u"/&H00000000"_s; break;
        case VbaModuleKind::Form: p += u"BaseClass="_s + m.name; break;
        }
        p += u"\r\n"_s;
    }
    p += u"Name=\"VBAProject\"\r\n\r\n[Host Extender Info]\r\n&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000\r\n"_s;
    return encoded(p, codePage);
}

// The fields are set by position in the tests, as in { true, false, 10002 }, so their order
// matters.
struct ProjectOptions {
    bool withProjectStream = true;
    // Affects full chunks of 4,096 bytes only; see compress.
    bool rawChunks = false;
    int declaredCodePage = 0; // the dir stream's, when it is not the one the code is written in
    // At 4,096 bytes or more the Workbook stream takes ordinary sectors instead of the mini
    // stream. A very large value makes the file need a DIFAT sector.
    qsizetype workbookSize = 5000;
};

QList<Node> vbaStorage(int codePage, const QList<Module> &modules, ProjectOptions options = {})
{
    // The dir stream comes first and the modules last, in their given order. A test drops the last
    // child to lose a module's stream, so new streams should not go to the end.
    QList<Node> vba { stream(u"dir"_s,
                          compress(dirStream(codePage, modules, options.declaredCodePage), options.rawChunks)),
        stream(u"_VBA_PROJECT"_s, QByteArray("\xCC\x61\xFF\xFF\x00\x00\x00", 7)) };
    for (const Module &m : modules) {
        // 37 bytes of filler, matching the offset dirStream writes. Code starts only after them,
        // so reading from the start of the stream would fail.
        const QByteArray compiled(37, '\x5A');
        vba.append(stream(m.streamName.isEmpty() ? m.name : m.streamName,
            compiled + compress(encoded(m.code, codePage), options.rawChunks)));
    }
    QList<Node> around { storage(u"VBA"_s, vba) };
    if (options.withProjectStream)
        around.append(stream(u"PROJECT"_s, projectStream(codePage, modules)));
    return around;
}

// An Excel 97 workbook: the Workbook stream (filler here), its VBA project in _VBA_PROJECT_CUR.
Written xls(int codePage, const QList<Module> &modules, ProjectOptions options = {})
{
    // The layout fixes the entry numbers that refusesBrokenDocuments_data patches: 0 is the root,
    // 1 Workbook, 2 _VBA_PROJECT_CUR, 3 VBA, and 4 the dir stream.
    return compoundFile({ stream(u"Workbook"_s, QByteArray(options.workbookSize, '\x09')),
        storage(u"_VBA_PROJECT_CUR"_s, vbaStorage(codePage, modules, options)) });
}

QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>> &members)
{
    // The archive is written to a real file, as zipOpen64 takes a path, and then read back. file
    // is declared after dir and so is closed before the directory is removed, which matters on
    // Windows, where an open file cannot be deleted.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"doc.zip"_s));
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, data] : members) {
        zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
        zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file is a complete zip only after this call.
    zipClose(zip, nullptr);
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// One Attribute line at the top, so one line is hidden in the editor. The class code below starts
// with six such lines, the document and form code with eight each; the hidden lists in
// readsProjects_data repeat these counts.
const QString standardCode = u"Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n\r\nSub Hello()\r\n"
                             "    MsgBox \"Hello, world\", vbInformation, \"Demo\"\r\nEnd Sub\r\n"_s;
const QString classCode = u"Attribute VB_Name = \"Class1\"\r\n"
                          "Attribute VB_Base = \"0{FCFB3D2A-A0FA-1068-A738-08002B3371B5}\"\r\n"
                          "Attribute VB_GlobalNameSpace = False\r\n"
                          "Attribute VB_Creatable = False\r\nAttribute VB_PredeclaredId = False\r\n"
                          "Attribute VB_Exposed = False\r\nPublic Function MsgBox(ByVal s As String) As Long\r\n"
                          "    MsgBox = 0\r\nEnd Function\r\n"_s;
const QString documentCode = u"Attribute VB_Name = \"ThisWorkbook\"\r\n"
                             "Attribute VB_Base = \"0{00020819-0000-0000-C000-000000000046}\"\r\n"
                             "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
                             "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = True\r\n"
                             "Attribute VB_TemplateDerived = False\r\nAttribute VB_Customizable = True\r\n"
                             "Private Sub Workbook_Open()\r\n    MsgBox \"Welcome\"\r\nEnd Sub\r\n"_s;
const QString formCode
    = u"Attribute VB_Name = \"UserForm1\"\r\n"
      "Attribute VB_Base = \"0{A1B2C3D4-0000-4000-8000-000000000001}{A1B2C3D4-0000-4000-8000-000000000002}\"\r\n"
      "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
      "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\n"
      "Attribute VB_TemplateDerived = False\r\nAttribute VB_Customizable = False\r\n"
      "Private Sub CommandButton1_Click()\r\n    MsgBox \"Clicked\", vbOKOnly\r\nEnd Sub\r\n"_s;
const QString japaneseName = u"標準モジュール"_s;
const QString japaneseCode = u"Attribute VB_Name = \"標準モジュール\"\r\nSub 挨拶()\r\n"
                             "    MsgBox \"こんにちは、世界\", vbOKOnly, \"デモ\"\r\nEnd Sub\r\n"_s;

// Their order gives the order of the dir stream's records and of the module streams. Tests use it
// too: index 1 is Module1, and the hidden counts 8, 1, 6, 8 follow it.
QList<Module> westernModules()
{
    return { { u"ThisWorkbook"_s, VbaModuleKind::Document, documentCode },
        { u"Module1"_s, VbaModuleKind::Standard, standardCode }, { u"Class1"_s, VbaModuleKind::Class, classCode },
        { u"UserForm1"_s, VbaModuleKind::Form, formCode } };
}

QList<Module> japaneseModules()
{
    return { { japaneseName, VbaModuleKind::Standard, japaneseCode },
        // A stream name unlike the module's, as after a rename.
        { u"Sheet1"_s, VbaModuleKind::Document,
            u"Attribute VB_Name = \"Sheet1\"\r\nAttribute VB_Base = \"0{00020820-0000-0000-C000-000000000046}\"\r\n"
            "Sub 表示()\r\n    MsgBox \"シート\"\r\nEnd Sub\r\n"_s,
            true, u"Sheet1Stream"_s } };
}

QByteArray fixture(const QString &name)
{
    // Built into the test, which then finds them under Wine as well.
    QFile file(u":/documents/"_s + name);
    // A missing fixture ends the whole run, rather than letting a test work on empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

// The calls of a text as the checker sees them: each one's prompt and the line it stands on, the
// line counted as the VBA editor counts it.
QStringList callsOf(const QString &text, SourceKind kind, const std::function<int(int)> &editorLineOf)
{
    // The calls are looked up in what codeOf returns for the text, and each call's line is then
    // mapped by the caller. That lets an exported file and a module from a document, with their
    // different hidden lines, yield comparable lists.
    const QString code = codeOf(text, kind);
    const LineIndex lines(code);
    QStringList found;
    // The line number is filled in first and the prompt last, so a prompt that contains something
    // like %1 is not taken for a placeholder. A prompt without a known value shows as "?".
    for (const MsgBoxCall &call : callsIn(code).calls)
        found << u"%1: %2"_s.arg(editorLineOf(lines.at(call.offset).line)).arg(call.prompt.value.value_or(u"?"_s));
    return found;
}

} // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills a table first, and the slot
// of the same name then runs once for each row.
class TestOfficeDocument : public QObject {
    Q_OBJECT

private slots:
    void decompressesWhatIsCompressed_data();
    void decompressesWhatIsCompressed();
    void decompressesTheWorkedExample();
    void moduleTextWithAShortcutKey();
    void refusesBrokenCompression_data();
    void refusesBrokenCompression();
    void readsProjects_data();
    void readsProjects();
    void findsProjectsInEveryContainer_data();
    void findsProjectsInEveryContainer();
    void documentsWithoutMacros_data();
    void documentsWithoutMacros();
    void refusesBrokenDocuments_data();
    void refusesBrokenDocuments();
    void readsRealDocuments_data();
    void readsRealDocuments();
    void sameCallsAsExportedModules();
    void editorLines_data();
    void editorLines();
    void documentNames_data();
    void documentNames();
};

void TestOfficeDocument::decompressesWhatIsCompressed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("shrinks");
    QByteArray random(20000, '\0');
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char &c : random)
        c = char(generator.bounded(256));
    QByteArray code;
    // The growing number makes each line differ from the one before, so the data yields a mix of
    // literals and copies rather than a single long run.
    while (code.size() < 30000)
        code += "    MsgBox \"Line " + QByteArray::number(code.size()) + "\", vbOKOnly, \"Title\"\r\n";
    QTest::newRow("nothing") << QByteArray() << false << false;
    QTest::newRow("literals only") << "abcdefg"_ba << false << false;
    QTest::newRow("a run copies from itself") << QByteArray(100, 'a') << false << true;
    QTest::newRow("exactly one chunk") << QByteArray(4096, 'x') << false << true;
    // The second chunk holds a single literal: a flag byte of 0 and 'y', under the header 0xB001.
    // Its offset widths start again at 4 bits.
    QTest::newRow("one byte into the second chunk") << QByteArray(4096, 'x') + "y" << false << true;
    QTest::newRow("code over several chunks, tokens of every width") << code << false << true;
    QTest::newRow("noise: stored chunks") << random << false << false;
    // 10,000 bytes make two raw chunks, 8,192 bytes in all, and a last one of 1,808 bytes that has
    // to stay compressed. The decompressor meets both kinds in one container.
    QTest::newRow("chunks stored raw, a compressed last one") << code.left(10000) << true << false;
}

void TestOfficeDocument::decompressesWhatIsCompressed()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, raw);
    QFETCH(bool, shrinks);
    const QByteArray compressed = compress(data, raw);
    QString why;
    const std::optional<QByteArray> back = office::decompress(compressed, &why);
    QVERIFY2(back, qPrintable(why));
    QCOMPARE(*back, data);
    // Copy tokens did the work, not literals.
    if (shrinks)
        QVERIFY(compressed.size() < data.size() / 3);
}

void TestOfficeDocument::decompressesTheWorkedExample()
{
    // The published example of a container with copy tokens, decompressed independently of our own
    // compressor.
    const QByteArray container = QByteArray::fromHex("012fb0002361616162636465826600706167686"
                                                     "96a01380861"
                                                     "6b6c00306d6e6f70067102700410727374757610"
                                                     "7778797a00"
                                                     "3c");
    QString why;
    const std::optional<QByteArray> out = office::decompress(container, &why);
    QVERIFY2(out, qPrintable(why));
    // The first copy token, 0x7000, comes after 9 bytes: 4 offset bits give offset 7 + 1 = 8 and
    // length 0 + 3 = 3, which is "aaa". The next, 0x3801, comes after 17 bytes, so 5 bits are for
    // the offset: again 8, now with length 1 + 3 = 4. Reading it with 4 offset bits would give
    // another copy.
    QCOMPARE(*out, "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"_ba);
}

void TestOfficeDocument::refusesBrokenCompression_data()
{
    QTest::addColumn<QByteArray>("container");
    const QByteArray good = compress("Sub A()\r\n    MsgBox \"aaaaaaaaaaaaaaaa\"\r\nEnd Sub\r\n"_ba);
    QTest::newRow("no signature byte") << "\x02" + good.mid(1);
    QTest::newRow("empty") << QByteArray();
    // Two bytes are the signature and only half of the chunk's 16-bit header.
    QTest::newRow("chunk header cut") << good.left(2);
    QTest::newRow("chunk cut short") << good.left(good.size() - 3);
    QByteArray badSignature = good;
    // Clears the three signature bits in the header's high byte: 0xB0 becomes 0x80. The compressed
    // flag and the size stay as they were, so nothing but the signature is wrong.
    badSignature[2] = char(quint8(badSignature[2]) & 0x8F);
    QTest::newRow("chunk signature wrong") << badSignature;
    // A copy token before anything to copy from.
    QTest::newRow("copy with nothing behind it") << QByteArray::fromHex("0102b00100");
    QTest::newRow("raw chunk shorter than a chunk") << QByteArray::fromHex("0103306162636465");
    // A token copying past 4,096 bytes of its chunk.
    QByteArray overlong = QByteArray::fromHex("01");
    QByteArray tokens;
    // 0xFE has bit 0 clear and the other seven set: one literal, then seven copies. The literal
    // gives the first copy something to repeat.
    tokens += char(0xFE);
    tokens += 'a';
    for (int i = 0; i < 7; ++i)
        tokens += QByteArray::fromHex("ff0f"); // offset 1, the longest length at this width
    for (int n = 0; n < 60; ++n)
        tokens += QByteArray::fromHex("ff") + QByteArray::fromHex("ff0f").repeated(8);
    // tokens.size() - 1 is the size field's + 2 - 3 in short. The 1,036 token bytes fit the
    // header, so the chunk is well formed; the very first copy takes its output to 1 + 4,098
    // bytes, past the limit.
    const quint16 header = quint16(0xB000 | (tokens.size() - 1));
    overlong += le16(header) + tokens;
    QTest::newRow("chunk inflating past 4,096 bytes") << overlong;
}

void TestOfficeDocument::refusesBrokenCompression()
{
    QFETCH(QByteArray, container);
    QString why;
    QVERIFY(!office::decompress(container, &why));
    // Only the start of the message is compared, which leaves room for details after it.
    QVERIFY2(why.startsWith(u"the document is damaged or cut short"_s), qPrintable(why));
}

void TestOfficeDocument::readsProjects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QList<Module>>("modules");
    QTest::addColumn<QList<int>>("hidden");
    // The hidden column holds, for each module, the number of Attribute lines at the top of its
    // code.
    QTest::newRow("1252: document, standard, class and form modules")
        << xls(1252, westernModules()).bytes << 1252 << westernModules() << QList<int> { 8, 1, 6, 8 };
    // The second module's stream is named Sheet1Stream, so a reader that looked for a stream under
    // the module's name would not find it.
    QTest::newRow("932: Japanese names from the Unicode record, a renamed stream")
        << xls(932, japaneseModules()).bytes << 932 << japaneseModules() << QList<int> { 1, 2 };
    QTest::newRow("stored chunks") << xls(1252, westernModules(), { true, true }).bytes << 1252 << westernModules()
                                   << QList<int> { 8, 1, 6, 8 };
    // Without a PROJECT stream, what the dir stream and the code say: Attribute VB_Base makes a
    // document module.
    QTest::newRow("no PROJECT stream") << xls(1252, westernModules(), { false, false }).bytes << 1252
                                       << westernModules() << QList<int> { 8, 1, 6, 8 };
    const QList<Module> chinese { { u"工作表1"_s, VbaModuleKind::Document,
        u"Attribute VB_Name = \"工作表1\"\r\nAttribute VB_Base = \"0{00020820-0000-0000-C000-000000000046}\"\r\n"
        "Sub 顯示()\r\n    MsgBox \"你好\"\r\nEnd Sub\r\n"_s } };
    // The dir stream declares 10002 while the text is encoded in 950, and the project is expected
    // to report 950.
    QTest::newRow("Excel for the Mac's number for Big5")
        << xls(950, chinese, { true, false, 10002 }).bytes << 950 << chinese << QList<int> { 2 };
    // 7.5 MB need 115 FAT sectors: the header lists 109, a DIFAT sector the rest.
    QTest::newRow("a file past 7 MB, its FAT listed in a DIFAT sector")
        << xls(1252, westernModules(), { true, false, 0, 7500000 }).bytes << 1252 << westernModules()
        << QList<int> { 8, 1, 6, 8 };
    QList<Module> noUnicode = westernModules();
    // Module1 then has its name only in the project's code page, and the name has to come out the
    // same.
    noUnicode[1].unicodeName = false;
    QTest::newRow("a name without its Unicode record")
        << xls(1252, noUnicode).bytes << 1252 << noUnicode << QList<int> { 8, 1, 6, 8 };
    QList<Module> big { { u"Long"_s, VbaModuleKind::Standard, u"Attribute VB_Name = \"Long\"\r\n"_s } };
    // arg() replaces both %1 at once, so each procedure has its own name and a prompt to match.
    for (int i = 0; big[0].code.size() < 20000; ++i)
        big[0].code += u"Sub S%1()\r\n    MsgBox \"%1\"\r\nEnd Sub\r\n"_s.arg(i);
    QTest::newRow("a module beyond the mini stream") << xls(1252, big).bytes << 1252 << big << QList<int> { 1 };
}

void TestOfficeDocument::readsProjects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(QList<Module>, modules);
    QFETCH(QList<int>, hidden);
    const OfficeDocument document = readOfficeDocument(bytes, u"Book.xls");
    QVERIFY2(document.error.isEmpty(), qPrintable(document.error));
    QVERIFY(document.project);
    QCOMPARE(document.project->codePage, codePage);
    // Compared before the loop, which indexes both lists with the same i.
    QCOMPARE(document.project->modules.size(), modules.size());
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const VbaModule &m = document.project->modules[i];
        QCOMPARE(m.name, modules[i].name);
        QCOMPARE(m.streamName, modules[i].streamName.isEmpty() ? modules[i].name : modules[i].streamName);
        QCOMPARE(m.kind, modules[i].kind);
        // The text is expected whole, hidden Attribute lines included; hiddenLines only counts
        // them.
        QCOMPARE(m.text, modules[i].code);
        QCOMPARE(m.hiddenLines, hidden[i]);
    }
}

void TestOfficeDocument::findsProjectsInEveryContainer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The same project goes into each container, so the test can expect one list of names for all
    // rows.
    const QList<Node> project = vbaStorage(1252, westernModules());
    const QByteArray bin = compoundFile(project).bytes;
    QTest::newRow("vbaProject.bin itself") << bin;
    // The storage's name differs from the one in a workbook, while what lies inside it is the
    // same.
    QTest::newRow("Word's Macros storage")
        << compoundFile({ stream(u"WordDocument"_s, QByteArray(6000, 'w')), storage(u"Macros"_s, project) }).bytes;
    // The workbook embedded in it comes first in the directory, but deeper.
    QTest::newRow("Word's, not that of a workbook embedded in it") << compoundFile(
        { storage(u"ObjectPool"_s,
              { storage(u"_1234567890"_s, { storage(u"_VBA_PROJECT_CUR"_s, vbaStorage(932, japaneseModules())) }) }),
            stream(u"WordDocument"_s, QByteArray(6000, 'w')), storage(u"Macros"_s, project) })
                                                                          .bytes;
    QTest::newRow(".xlsm: xl/vbaProject.bin") << zipOf(
        { { "[Content_Types].xml", "<Types/>" }, { "xl/workbook.xml", "<workbook/>" }, { "xl/vbaProject.bin", bin } });
    QTest::newRow(".docm: word/vbaProject.bin, any case") << zipOf({ { "word/VBAPROJECT.BIN", bin } });
}

void TestOfficeDocument::findsProjectsInEveryContainer()
{
    QFETCH(QByteArray, bytes);
    const OfficeDocument document = readOfficeDocument(bytes);
    QVERIFY2(document.error.isEmpty(), qPrintable(document.error));
    QVERIFY(document.project);
    QStringList names;
    for (const VbaModule &m : document.project->modules)
        names << m.name;
    // The order counts too. The workbook embedded in one of the rows has Japanese modules, so
    // choosing its project instead would show up here.
    QCOMPARE(names, (QStringList { u"ThisWorkbook"_s, u"Module1"_s, u"Class1"_s, u"UserForm1"_s }));
    QCOMPARE(document.project->modules[1].text, standardCode);
}

void TestOfficeDocument::documentsWithoutMacros_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow(".xlsx") << zipOf({ { "[Content_Types].xml", "<Types/>" }, { "xl/workbook.xml", "<workbook/>" } });
    // Nothing but the directory is read: a stream whose sectors are garbage does not matter.
    Written doc = compoundFile({ stream(u"WordDocument"_s, QByteArray(9000, 'w')), stream(u"1Table"_s, "t"_ba) });
    // Entry 1 is WordDocument, and 116 is the place of its start sector. The new value lies far
    // outside the file, which would be an error if the stream were followed.
    qToLittleEndian(quint32(0x7FFFFFF0), doc.bytes.data() + doc.directory + 128 + 116);
    QTest::newRow(".doc without VBA, its text stream broken") << doc.bytes;
    QTest::newRow("a VBA storage without a dir stream")
        << compoundFile({ storage(u"Macros"_s, { storage(u"VBA"_s, { stream(u"_VBA_PROJECT"_s, "x"_ba) }) }) }).bytes;
    QByteArray zip = zipOf({ { "xl/workbook.xml", QByteArray(3000, 'x') }, { "xl/styles.xml", "<s/>" } });
    zip[40] = char(~zip[40]); // inside the first member's data
    QTest::newRow(".xlsx with a damaged member") << zip;
    QTest::newRow("LibreOffice's .xlsx") << fixture(u"plain.xlsx"_s);
    QTest::newRow("LibreOffice's .doc") << fixture(u"plain.doc"_s);
}

void TestOfficeDocument::documentsWithoutMacros()
{
    QFETCH(QByteArray, bytes);
    const OfficeDocument document = readOfficeDocument(bytes);
    // Having no macros is not an error: the message has to be empty and the project absent.
    QCOMPARE(document.error, QString());
    QVERIFY(!document.project);
}

void TestOfficeDocument::refusesBrokenDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QString damaged = u"the document is damaged or cut short"_s;
    const QString loops = u"the document's directory loops back on itself"_s;
    const QByteArray good = xls(1252, westernModules()).bytes;
    const QList<Node> project = vbaStorage(1252, westernModules());
    // The cuts fall inside the header, one byte before its end, within the sectors, halfway, and
    // just before the last sector. That last sector is the FAT, because compoundFile writes it
    // after the others and a file this small needs no DIFAT sector.
    for (qsizetype cut : { qsizetype(100), qsizetype(511), qsizetype(2000), good.size() / 2, good.size() - 512 })
        QTest::addRow("cut at %lld of %lld", qlonglong(cut), qlonglong(good.size()))
            << good.left(cut) << u"Book.xls"_s << damaged;
    QByteArray zip = zipOf({ { "xl/vbaProject.bin", compoundFile(project).bytes } });
    // The end record of a zip without a comment takes its last 22 bytes, so a cut of 30 removes it
    // and the list of members can no longer be found.
    QTest::newRow(".xlsm cut") << zip.left(zip.size() - 30) << u"Book.xlsm"_s << damaged;
    QByteArray crc = zip;
    crc[200] = char(~crc[200]); // inside the member's deflated data
    QTest::newRow(".xlsm's member damaged") << crc << u"Book.xlsm"_s << damaged;

    // Directory loops: a right sibling back to its own storage; a child link back up to the top.
    Written loop = xls(1252, westernModules());
    // Entry 3 is the VBA storage and 72 the place of its right link, which led to PROJECT. It now
    // names entry 2, the storage that contains it, so a walk without a check would never end.
    qToLittleEndian(quint32(2), loop.bytes.data() + loop.directory + 3 * 128 + 72);
    QTest::newRow("sibling link back to its storage") << loop.bytes << u"Book.xls"_s << loops;
    Written up = xls(1252, westernModules());
    // 76 is the place of the child link. Entry 2 becomes a child of its own child, so here the
    // walk goes round by descending instead of moving sideways.
    qToLittleEndian(quint32(2), up.bytes.data() + up.directory + 3 * 128 + 76);
    QTest::newRow("child link back to the storage above") << up.bytes << u"Book.xls"_s << loops;
    Written outside = xls(1252, westernModules());
    // The directory has 11 entries in three sectors, with room for 12. Entry 500 does not exist,
    // which makes this damage and not a loop.
    qToLittleEndian(quint32(500), outside.bytes.data() + outside.directory + 2 * 128 + 72);
    QTest::newRow("link past the directory") << outside.bytes << u"Book.xls"_s << damaged;

    // The directory's chain of sectors in a circle: its last sector's FAT entry back to its first.
    Written circle = xls(1252, westernModules());
    // The first number at 0x4C names the first FAT sector, and + 1 skips the header. The file has
    // fewer than 128 sectors, so this one FAT sector holds the whole chain.
    const qsizetype fatAt = (qsizetype(qFromLittleEndian<quint32>(circle.bytes.constData() + 0x4C)) + 1) * 512;
    const quint32 first = qFromLittleEndian<quint32>(circle.bytes.constData() + 0x30);
    // Follows the directory's chain to the sector whose entry is the end mark. With three sectors
    // that entry belongs to first + 2, and it is overwritten with first.
    quint32 last = first;
    while (qFromLittleEndian<quint32>(circle.bytes.constData() + fatAt + 4 * last) != 0xFFFFFFFE)
        last = qFromLittleEndian<quint32>(circle.bytes.constData() + fatAt + 4 * last);
    qToLittleEndian(first, circle.bytes.data() + fatAt + 4 * last);
    QTest::newRow("sector chain in a circle")
        << circle.bytes << u"Book.xls"_s << u"a chain of sectors loops back on itself"_s;
    // LibreOffice keeps the FAT and the directory up front: a cut takes streams' sectors.
    const QByteArray real = fixture(u"book.xls"_s);
    QTest::newRow("LibreOffice's .xls cut") << real.left(real.size() - 1024) << u"book.xls"_s << damaged;

    // The signature byte is right, but the chunk header 0x0000 lacks the signature bits, so
    // decompression fails before a record is read.
    QByteArray badDir = compoundFile({ storage(u"VBA"_s, { stream(u"dir"_s, "\x01\x00\x00"_ba) }) }).bytes;
    QTest::newRow("dir stream not compressed") << badDir << u"vbaProject.bin"_s << damaged;
    // The 40 bytes are taken off before compressing, so decompression succeeds and the record
    // reader has to notice the cut. They are the last five records, 36 bytes, and the 4-byte value
    // of the offset record before them, whose size field now promises data that is not there.
    QByteArray cutDir = compoundFile(
        { storage(u"VBA"_s, { stream(u"dir"_s, compress(dirStream(1252, westernModules()).chopped(40))) }) })
                            .bytes;
    QTest::newRow("dir stream cut short") << cutDir << u"vbaProject.bin"_s << damaged;
    QList<Node> missing = project;
    // The first node is the VBA storage and its last child is the stream of the last module,
    // UserForm1, which the dir stream still lists.
    missing[0].children.removeLast();
    QTest::newRow("a module's stream missing") << compoundFile(missing).bytes << u"vbaProject.bin"_s << damaged;

    QTest::newRow("encrypted") << compoundFile(
        { stream(u"EncryptionInfo"_s, QByteArray(200, 'i')), stream(u"EncryptedPackage"_s, QByteArray(9000, 'e')) })
                                      .bytes
                               << u"Book.xlsm"_s << u"the document is encrypted"_s;
    QTest::newRow("not a document") << "Attribute VB_Name = \"Module1\"\r\n"_ba << u"Book.xlsm"_s
                                    << u"the file is neither a zip nor a compound file"_s;
    QTest::newRow("zip bomb by ratio") << fixture(u"ratio-bomb.xlsm"_s) << u"ratio-bomb.xlsm"_s
                                       << u"the document's xl/vbaProject.bin would inflate to more than 64 MB"_s;
    QTest::newRow("zip bomb by size") << fixture(u"size-bomb.xlsm"_s) << u"size-bomb.xlsm"_s
                                      << u"the document's xl/vbaProject.bin would inflate to more than 64 MB"_s;
    QTest::newRow("Access database")
        << fixture(u"database.accdb"_s) << u"database.accdb"_s
        << u"Tarnwell does not read Access databases yet; exported modules (.bas, .cls) can "
           "be checked"_s;
    QByteArray macRoman = dirStream(1252, westernModules());
    // Replaces the code page record: id 3, size 2, then 0x04E4 = 1252 becomes 0x2710 = 10000. The
    // size stays the same, so the records after it are not disturbed.
    macRoman.replace("\x03\x00\x02\x00\x00\x00\xe4\x04"_ba, "\x03\x00\x02\x00\x00\x00\x10\x27"_ba);
    // The storage has no module streams, yet the message expected is the one about the code page,
    // not one about damage.
    QTest::newRow("code page it does not read")
        << compoundFile({ storage(u"VBA"_s, { stream(u"dir"_s, compress(macRoman)) }) }).bytes << u"vbaProject.bin"_s
        << u"the VBA project is in code page 10000, which Tarnwell does not read"_s;
}

void TestOfficeDocument::refusesBrokenDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, error);
    const OfficeDocument document = readOfficeDocument(bytes, name);
    QVERIFY2(document.error.contains(error), qPrintable(document.error));
    QVERIFY(!document.project);
}

void TestOfficeDocument::readsRealDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codePage");
    QTest::newRow("Excel 2007 workbook with macros") << u"book.xlsm"_s << 1252;
    QTest::newRow("Excel 97 workbook") << u"book.xls"_s << 1252;
    QTest::newRow("Word 2007 document with macros") << u"letter.docm"_s << 1252;
}

void TestOfficeDocument::readsRealDocuments()
{
    QFETCH(QString, name);
    QFETCH(int, codePage);
    const OfficeDocument document = readOfficeDocument(fixture(name), name);
    QVERIFY2(document.error.isEmpty(), qPrintable(document.error));
    QVERIFY(document.project);
    QCOMPARE(document.project->codePage, codePage);
    // Looks modules up by name, as a real document may list them in an order of its own and hold
    // others besides. The pointer goes into document and is valid as long as that is.
    const auto find = [&](const QString &module) -> const VbaModule * {
        for (const VbaModule &m : document.project->modules) {
            if (m.name == module)
                return &m;
        }
        return nullptr;
    };
    const VbaModule *standard = find(u"Module1"_s);
    const VbaModule *cls = find(u"Class1"_s);
    // Stops the test if either module is missing, before the pointers are used below.
    QVERIFY(standard && cls);
    QCOMPARE(standard->kind, VbaModuleKind::Standard);
    QCOMPARE(cls->kind, VbaModuleKind::Class);
    QVERIFY(standard->text.startsWith(u"Attribute VB_Name = \"Module1\"\r\n"_s));
    QVERIFY(standard->text.contains(u"    MsgBox \"Hello\", vbInformation + vbOKOnly, \"Greeting\"\r\n"_s));
    QCOMPARE(standard->hiddenLines, 1);
    QVERIFY(cls->hiddenLines >= 1);
}

void TestOfficeDocument::sameCallsAsExportedModules()
{
    // The calls of each module read from the document, at the lines the editor shows, are those of
    // the module exported as a file.
    for (const QString &name : { u"book.xlsm"_s, u"letter.docm"_s, u"book.xls"_s }) {
        const OfficeDocument document = readOfficeDocument(fixture(name), name);
        QVERIFY2(document.project, qPrintable(name + u": "_s + document.error));
        for (const auto &[module, file] :
            { std::pair { u"Module1"_s, u"Module1.bas"_s }, { u"Class1"_s, u"Class1.cls"_s } }) {
            // The exported file is raw text without a note of its code page, so 1252 is passed
            // here; readsRealDocuments expects the same number from the documents.
            const SourceText exported = decodeSource(fixture(file), 1252);
            const SourceKind kind = sourceKindFor(file);
            // The exported file's hidden lines: the class header and the Attribute lines.
            const QStringList fileLines = exported.text.split(u"\r\n"_s);
            // Counts the lines above the first one the editor shows. Lines indented by two spaces
            // count as the settings between BEGIN and END; the loop stops at the first line that
            // fits none of the patterns, so indented code further down is not reached.
            int fileHidden = 0;
            while (fileHidden < fileLines.size()
                && (fileLines[fileHidden].startsWith(u"Attribute "_s) || fileLines[fileHidden].startsWith(u"VERSION "_s)
                    || fileLines[fileHidden] == u"BEGIN"_s || fileLines[fileHidden].startsWith(u"  "_s)
                    || fileLines[fileHidden] == u"END"_s))
                ++fileHidden;
            const QStringList expected = callsOf(exported.text, kind, [&](int line) { return line - fileHidden; });
            // Two empty lists would compare equal and prove nothing, so at least one call has to
            // be found.
            QVERIFY(expected.size() >= 1);
            // If no module had the name, the comparison in the loop would never run and the test
            // would pass without it.
            bool seen = false;
            for (const VbaModule &m : document.project->modules) {
                if (m.name != module)
                    continue;
                seen = true;
                QCOMPARE(callsOf(m.text, m.kind == VbaModuleKind::Standard ? SourceKind::Code : SourceKind::Designer,
                             [&](int line) { return editorLine(m, line); }),
                    expected);
            }
            QVERIFY2(seen, qPrintable(name + u" has no "_s + module));
        }
    }
}

void TestOfficeDocument::editorLines_data()
{
    QTest::addColumn<int>("textLine");
    QTest::addColumn<int>("editorLine");
    QTest::newRow("a top Attribute line is hidden") << 2 << 0;
    QTest::newRow("the first line after them is line 1") << 3 << 1;
    QTest::newRow("a procedure's Sub line") << 4 << 2;
    QTest::newRow("its Attribute line is hidden") << 5 << 0;
    QTest::newRow("the line after it") << 6 << 3;
    QTest::newRow("after the second procedure's two") << 11 << 6;
}

void TestOfficeDocument::editorLines()
{
    QFETCH(int, textLine);
    QFETCH(int, editorLine);
    const QString code
        = u"Attribute VB_Name = \"Recorded\"\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n"
          "Sub Macro1()\r\nAttribute Macro1.VB_ProcData.VB_Invoke_Func = \" \\n14\"\r\n"
          "    MsgBox \"One\"\r\nEnd Sub\r\nSub Macro2()\r\nAttribute Macro2.VB_Description = \"Two\"\r\n"
          "Attribute Macro2.VB_ProcData.VB_Invoke_Func = \"t\\n14\"\r\n    MsgBox \"Two\"\r\nEnd Sub\r\n"_s;
    const OfficeDocument document
        = readOfficeDocument(xls(1252, { { u"Recorded"_s, VbaModuleKind::Standard, code } }).bytes);
    QVERIFY2(document.project, qPrintable(document.error));
    const VbaModule &module = document.project->modules[0];
    QCOMPARE(module.hiddenLines, 2);
    // hiddenBelow holds line numbers of the whole text, counted from 1 with the two top lines
    // included. Those two are counted in hiddenLines and do not appear again here.
    QCOMPARE(module.hiddenBelow, (QList<int> { 5, 9, 10 }));
    // The namespace is spelled out because the local variable fetched above has the same name as
    // the function and hides it.
    QCOMPARE(tarnwell::editorLine(module, textLine), editorLine);
}

void TestOfficeDocument::documentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("document");
    // Covers the upper case spelling, templates, add-ins and the Access names. Access files count
    // as documents by name although readOfficeDocument refuses them, so the user gets its message.
    for (const char *n : { "Book.xlsm", "ADDIN.XLAM", "t.xltm", "b.xlsb", "old.xls", "old.xla", "old.xlt", "d.docm",
             "d.dotm", "d.doc", "d.dot", "p.pptm", "p.potm", "p.ppsm", "p.ppam", "db.mdb", "db.accdb" })
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    // Only the last extension counts, so book.xlsm.txt is no document, nor is a bare "xls" without
    // a dot. The formats ending in x are excluded, as they are the ones saved without macros.
    for (const char *n : { "Module1.bas", "Class1.cls", "Form1.frm", "book.xlsm.txt", "xls", "script.vbs", "b.xlsx",
             "d.docx", "p.pptx" })
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

void TestOfficeDocument::documentNames()
{
    QFETCH(QString, name);
    QFETCH(bool, document);
    QCOMPARE(isOfficeDocumentName(name), document);
}

void TestOfficeDocument::moduleTextWithAShortcutKey()
{
    // Excel writes a macro's shortcut key (Ctrl+Shift+N) into a hidden Attribute line as " \x80n14",
    // which no double-byte code page reads: the module is read all the same, that line byte for
    // byte; the same byte in the code the editor shows is read as its code page reads it.
    const QByteArray japanese = QByteArray::fromHex("8dc58f49"); // 最終 in Shift-JIS
    const QByteArray code = "Attribute VB_Name = \"Module3\"\r\nSub Macro6()\r\n"
                            "Attribute Macro6.VB_ProcData.VB_Invoke_Func = \" \x80n14\"\r\n    Sheets(\""
        + japanese + "\").Select\r\nEnd Sub\r\n";
    const std::optional<QString> text = office::moduleText(code, 932);
    QVERIFY(text);
    // The four Shift-JIS bytes become two characters, a loss of 2. The byte 0x80 in the Attribute
    // line has to remain one character for the sizes to agree.
    QCOMPARE(text->size(), code.size() - 2); // two bytes, one character
    QVERIFY(text->contains(u"Func = \" \u0080n14\""_s));
    QVERIFY(text->contains(u"Sheets(\"最終\").Select\r\nEnd Sub\r\n"_s));
    // Shown, the byte is the code page's to read (Windows' own 932 reads it as U+0080, ICU's not).
    const QByteArray shown = "Sub A()\r\n    x = \" \x80\"\r\nEnd Sub\r\n";
    // What the byte gives in visible code depends on the platform's decoder, so the test asks only
    // that moduleText succeeds or fails exactly as codepages::decode does.
    QCOMPARE(office::moduleText(shown, 932).has_value(), codepages::decode(shown, 932).has_value());
    // In code page 1252 the same byte is the euro sign, an ordinary character.
    QCOMPARE(*office::moduleText("x = \"\x80\"", 1252), u"x = \"€\""_s);
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOfficeDocument)
#include "tst_officedocument.moc"
