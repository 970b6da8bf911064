// Compound files (the OLE2 structured storage of .xls, .doc and vbaProject.bin): a header, a FAT of
// sector chains, a directory of 128-byte entries kept as one red-black tree a storage, and a mini
// stream of 64-byte sectors for the small streams. Opening reads the header, the FAT's own sector
// list and the directory; a stream's sectors are looked up in the FAT only as it is read.

#include "source/officedocument_p.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace tarnwell::office {

namespace {

constexpr char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Numbers above this are marks, not sectors; chain() accepts endOfChain as an end and takes the
// others as damage.
constexpr std::uint32_t maxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t noStream = 0xFFFFFFFF;
constexpr int headerDifatEntries = 109;
constexpr qsizetype entrySize = 128;

// Neither reader checks its bounds, so callers first make sure that the field lies in the bytes.
// The offset need not be aligned.
std::uint32_t u32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<std::uint32_t>(bytes.data() + at); }
std::uint16_t u16(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<std::uint16_t>(bytes.data() + at); }

} // namespace

bool CompoundFile::looksLike(QByteArrayView bytes) { return bytes.startsWith(QByteArrayView(signature, 8)); }

// Checks the header, gathers the numbers of the FAT's sectors into m_difat and reads the
// directory, in that order, since readDirectory() follows its chain through m_difat. Each failure
// sets *why, which must not be null, and returns nullopt.
std::optional<CompoundFile> CompoundFile::open(QByteArrayView bytes, QString *why)
{
    // 512 bytes cover the header fields read below: the last of the 109 entries ends at 0x4C + 4 *
    // 109 = 512.
    if (bytes.size() < 512 || !looksLike(bytes)) {
        *why = damaged(QStringLiteral("its header is cut short"));
        return std::nullopt;
    }
    CompoundFile file;
    file.m_bytes = bytes;
    const std::uint16_t major = u16(bytes, 0x1A);
    file.m_sectorShift = u16(bytes, 0x1E);
    // Version 3 has 512-byte sectors, version 4 4,096-byte ones; the mini sectors are 64 bytes in both.
    if (u16(bytes, 0x1C) != 0xFFFE
        || !((major == 3 && file.m_sectorShift == 9) || (major == 4 && file.m_sectorShift == 12))
        || u16(bytes, 0x20) != 6) {
        *why = damaged(QStringLiteral("its header is not one of a compound file"));
        return std::nullopt;
    }
    const qsizetype sectorSize = qsizetype(1) << file.m_sectorShift;
    // The header takes up one sector's space; the rest is rounded up so that a short last sector
    // counts. 1,537 bytes with 512-byte sectors give 1,536 / 512 = 3.
    file.m_sectors = (bytes.size() - sectorSize + sectorSize - 1) / sectorSize;
    if (bytes.size() < sectorSize)
        file.m_sectors = 0;
    const std::uint32_t fatSectors = u32(bytes, 0x2C);
    file.m_firstDirectory = u32(bytes, 0x30);
    file.m_miniCutoff = u32(bytes, 0x38);
    file.m_firstMiniFat = u32(bytes, 0x3C);
    file.m_miniFatSectors = u32(bytes, 0x40);
    std::uint32_t difatSector = u32(bytes, 0x44);
    const std::uint32_t difatSectors = u32(bytes, 0x48);
    // Checked before the counts are used: fatSectors sizes the reserve() below, and difatSectors
    // bounds the walk through the DIFAT.
    if (fatSectors > std::uint64_t(file.m_sectors) || difatSectors > std::uint64_t(file.m_sectors)) {
        *why = damaged(QStringLiteral("its header counts more sectors than it has"));
        return std::nullopt;
    }

    // The FAT's sectors: 109 in the header, the rest in a chain of DIFAT sectors whose last entry
    // points to the next.
    file.m_difat.reserve(fatSectors);
    for (int i = 0; i < headerDifatEntries && file.m_difat.size() < qsizetype(fatSectors); ++i)
        file.m_difat.append(u32(bytes, 0x4C + 4 * i));
    const qsizetype perSector = sectorSize / 4;
    // With 512-byte sectors, a DIFAT sector holds 127 FAT sector numbers and a link: 300 FAT
    // sectors take 109 from the header, 127 from the first and 64 from the second. Both counts
    // bound the loop, so links in a circle cannot hold it.
    for (std::uint32_t n = 0; n < difatSectors && file.m_difat.size() < qsizetype(fatSectors); ++n) {
        // Sector 0 starts after the header's sector, hence the + 1 where a sector becomes an
        // offset.
        const qsizetype at = (qsizetype(difatSector) + 1) << file.m_sectorShift;
        if (difatSector > maxRegularSector || difatSector >= std::uint64_t(file.m_sectors)
            || at + sectorSize > bytes.size()) {
            *why = damaged(QStringLiteral("its list of FAT sectors points past its end"));
            return std::nullopt;
        }
        for (qsizetype i = 0; i < perSector - 1 && file.m_difat.size() < qsizetype(fatSectors); ++i)
            file.m_difat.append(u32(bytes, at + 4 * i));
        difatSector = u32(bytes, at + 4 * (perSector - 1));
    }
    if (file.m_difat.size() < qsizetype(fatSectors)) {
        *why = damaged(QStringLiteral("its list of FAT sectors is cut short"));
        return std::nullopt;
    }
    for (std::uint32_t s : std::as_const(file.m_difat)) {
        // Sector s runs from (s + 1) to (s + 2) sector sizes and must lie whole in the file, for
        // next() reads from it without a check.
        if (s >= std::uint64_t(file.m_sectors) || ((qsizetype(s) + 2) << file.m_sectorShift) > bytes.size()) {
            *why = damaged(QStringLiteral("its FAT points past its end"));
            return std::nullopt;
        }
    }
    if (!file.readDirectory(why))
        return std::nullopt;
    return file;
}

// What the table holds for a sector: the one after it, or a mark, which chain() tells apart. Mini
// sectors are looked up in m_miniFat, which readMiniTables() must have filled; others straight in
// the file's FAT.
std::optional<std::uint32_t> CompoundFile::next(std::uint32_t sector, bool mini, QString *why) const
{
    if (mini) {
        if (sector >= std::uint64_t(m_miniFat.size())) {
            *why = damaged(QStringLiteral("a chain of its mini stream points past its end"));
            return std::nullopt;
        }
        return m_miniFat[sector];
    }
    const qsizetype perSector = (qsizetype(1) << m_sectorShift) / 4;
    // With 128 entries a FAT sector, sector 300 is entry 44 of the one at index 2, 176 bytes in.
    const qsizetype fatIndex = qsizetype(sector) / perSector;
    if (fatIndex >= m_difat.size()) {
        *why = damaged(QStringLiteral("a chain of sectors points past its FAT"));
        return std::nullopt;
    }
    // open() checked that every FAT sector lies whole in the file.
    const qsizetype at = ((qsizetype(m_difat[fatIndex]) + 1) << m_sectorShift) + 4 * (qsizetype(sector) % perSector);
    return u32(m_bytes, at);
}

// The sectors from start, in order, until the end mark or until there are `most` of them. A chain
// that ends early is no error here, so callers compare the size with what they need. With most at
// 0, start is not looked at, so an empty stream may have any start.
std::optional<QList<std::uint32_t>> CompoundFile::chain(
    std::uint32_t start, bool mini, qsizetype most, QString *why) const
{
    // A chain has at most as many sectors as its table and the file: a longer one runs in a circle.
    const qsizetype tableSize = mini
        ? m_miniFat.size()
        : std::min(qsizetype(m_difat.size()) * ((qsizetype(1) << m_sectorShift) / 4), m_sectors);
    QList<std::uint32_t> sectors;
    std::uint32_t sector = start;
    while (sector != endOfChain && sectors.size() < most) {
        if (sector > maxRegularSector) {
            *why = damaged(QStringLiteral("a chain of sectors ends in a free sector"));
            return std::nullopt;
        }
        if (sectors.size() >= tableSize) {
            *why = damaged(QStringLiteral("a chain of sectors loops back on itself"));
            return std::nullopt;
        }
        sectors.append(sector);
        const std::optional<std::uint32_t> following = next(sector, mini, why);
        if (!following)
            return std::nullopt;
        sector = *following;
    }
    return sectors;
}

std::optional<QByteArray> CompoundFile::readChain(std::uint32_t start, std::uint64_t size, QString *why) const
{
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    // Compared as 64 bits before the size is narrowed to qsizetype, so a huge one can neither turn
    // negative nor reach reserve().
    if (size > std::uint64_t(m_bytes.size())) {
        *why = damaged(QStringLiteral("a stream is larger than the file"));
        return std::nullopt;
    }
    const qsizetype needed = (qsizetype(size) + sectorSize - 1) / sectorSize;
    const std::optional<QList<std::uint32_t>> sectors = chain(start, false, needed, why);
    if (!sectors)
        return std::nullopt;
    if (sectors->size() < needed) {
        *why = damaged(QStringLiteral("a stream ends before its size"));
        return std::nullopt;
    }
    QByteArray data;
    data.reserve(qsizetype(size));
    for (std::uint32_t s : *sectors) {
        const qsizetype at = (qsizetype(s) + 1) << m_sectorShift;
        // The last sector gives only what the size still lacks, and only that much need be in the
        // file: 1,000 bytes take 512 and then 488.
        const qsizetype take = std::min(sectorSize, qsizetype(size) - data.size());
        if (at + take > m_bytes.size()) {
            *why = damaged(QStringLiteral("a stream runs past the end of the file"));
            return std::nullopt;
        }
        data.append(m_bytes.sliced(at, take));
    }
    return data;
}

// Reads the entries in the order they stand, then follows their links from the root to give each
// storage its children. A link is a place in m_entries.
bool CompoundFile::readDirectory(QString *why)
{
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    const std::optional<QList<std::uint32_t>> sectors
        = chain(m_firstDirectory, false, std::numeric_limits<qsizetype>::max(), why);
    if (!sectors)
        return false;
    for (std::uint32_t s : *sectors) {
        const qsizetype at = (qsizetype(s) + 1) << m_sectorShift;
        if (at + sectorSize > m_bytes.size()) {
            *why = damaged(QStringLiteral("its directory runs past the end of the file"));
            return false;
        }
        for (qsizetype e = at; e < at + sectorSize; e += entrySize) {
            Entry entry;
            // The count includes the closing zero: 22 bytes make 22 / 2 - 1 = 10 characters, and 0
            // make none. Capped at the field's 64 bytes, it gives at most 31.
            const int nameBytes = std::min<int>(u16(m_bytes, e + 64), 64);
            entry.type = Type(quint8(m_bytes[e + 66]));
            if (entry.type == Storage || entry.type == Stream || entry.type == Root) {
                for (int i = 0; i < nameBytes / 2 - 1; ++i) {
                    const char16_t c = u16(m_bytes, e + 2 * i);
                    if (c == 0)
                        break;
                    entry.name.append(QChar(c));
                }
            } else {
                entry.type = Unused;
            }
            entry.leftLink = u32(m_bytes, e + 68);
            entry.rightLink = u32(m_bytes, e + 72);
            // A stream has no children, so what its link field holds is dropped.
            entry.childLink = entry.type == Stream ? noStream : u32(m_bytes, e + 76);
            entry.start = u32(m_bytes, e + 116);
            entry.size = qFromLittleEndian<std::uint64_t>(m_bytes.data() + e + 120);
            // Version 3 keeps a 32-bit size; old writers left garbage in the high half.
            if (m_sectorShift == 9)
                entry.size &= 0xFFFFFFFFu;
            // Unused entries are added too, as leaving one out would shift the places the links
            // name.
            m_entries.append(entry);
        }
    }
    // readMiniTables() takes the mini stream's start and size from entry 0, and the walk below
    // starts there.
    if (m_entries.isEmpty() || m_entries[0].type != Root) {
        *why = damaged(QStringLiteral("its directory has no root"));
        return false;
    }

    // Every entry is in the tree once: the root's child, and each storage's child, are the tops of
    // binary trees linked by the entries' left and right siblings. An entry reached twice means the
    // links run in a circle.
    QList<bool> seen(m_entries.size(), false);
    seen[0] = true;
    QList<int> &storages = m_storages;
    storages = { 0 };
    // The list grows while it is walked, so the loop goes by index: a storage found in one round
    // has its own tree read in a later one.
    for (qsizetype next = 0; next < storages.size(); ++next) {
        const int storage = storages[next];
        // A list of links still to visit stands in for recursion, so a deep tree cannot exhaust
        // the stack.
        QList<std::uint32_t> pending { m_entries[storage].childLink };
        while (!pending.isEmpty()) {
            const std::uint32_t link = pending.takeLast();
            if (link == noStream)
                continue;
            if (link >= std::uint64_t(m_entries.size()) || m_entries[link].type == Unused
                || m_entries[link].type == Root) {
                *why = damaged(QStringLiteral("its directory links to an entry it does not have"));
                return false;
            }
            if (seen[link]) {
                *why = loops();
                return false;
            }
            seen[link] = true;
            Entry &entry = m_entries[link];
            m_entries[storage].children.append(int(link));
            // Right before left, as takeLast() then gives the left one first. An entry goes into
            // children before those below it in the tree, so the list need not be sorted.
            pending.append(entry.rightLink);
            pending.append(entry.leftLink);
            if (entry.type == Storage)
                storages.append(int(link));
        }
    }
    return true;
}

// The first direct child with the name, in either case, or -1. The storage is a place in
// m_entries, 0 for the root.
int CompoundFile::child(int storage, QStringView name) const
{
    for (int c : m_entries[storage].children) {
        if (m_entries[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Loads the mini FAT and the mini stream whole, both through the regular FAT, when read() first
// meets a small stream.
bool CompoundFile::readMiniTables(QString *why)
{
    m_miniRead = true;
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    if (m_miniFatSectors > std::uint64_t(m_sectors)) {
        *why = damaged(QStringLiteral("its mini FAT is larger than the file"));
        return false;
    }
    const std::optional<QByteArray> table
        = readChain(m_firstMiniFat, std::uint64_t(m_miniFatSectors) * sectorSize, why);
    if (!table)
        return false;
    m_miniFat.resize(table->size() / 4);
    for (qsizetype i = 0; i < m_miniFat.size(); ++i)
        m_miniFat[i] = u32(*table, 4 * i);
    const std::optional<QByteArray> stream = readChain(m_entries[0].start, m_entries[0].size, why);
    if (!stream)
        return false;
    m_miniStream = *stream;
    return true;
}

// A stream below the cutoff lies in the mini stream, the others in sectors of their own. The index
// must be a place in m_entries, such as child() returns when it finds the name.
std::optional<QByteArray> CompoundFile::read(int index, QString *why)
{
    const Entry &entry = m_entries[index];
    if (entry.size >= m_miniCutoff)
        return readChain(entry.start, entry.size, why);
    if (!m_miniRead && !readMiniTables(why))
        return std::nullopt;
    constexpr qsizetype miniSize = 64;
    const qsizetype needed = (qsizetype(entry.size) + miniSize - 1) / miniSize;
    const std::optional<QList<std::uint32_t>> sectors = chain(entry.start, true, needed, why);
    if (!sectors)
        return std::nullopt;
    if (sectors->size() < needed) {
        *why = damaged(QStringLiteral("a stream ends before its size"));
        return std::nullopt;
    }
    QByteArray data;
    data.reserve(qsizetype(entry.size));
    for (std::uint32_t s : *sectors) {
        // The mini stream has no header, so there is no + 1 here: mini sector 3 starts at 192.
        const qsizetype at = qsizetype(s) * miniSize;
        const qsizetype take = std::min(miniSize, qsizetype(entry.size) - data.size());
        if (at + take > m_miniStream.size()) {
            *why = damaged(QStringLiteral("a stream runs past the end of the mini stream"));
            return std::nullopt;
        }
        data.append(QByteArrayView(m_miniStream).sliced(at, take));
    }
    return data;
}

} // namespace tarnwell::office
