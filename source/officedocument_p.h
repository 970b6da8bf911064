#pragma once

// The stages behind readOfficeDocument, one a file: the compound file (compoundfile.cpp), the VBA
// project in it (vbaproject.cpp), the zip around it (officedocument.cpp). Every read is checked
// against the bytes there are; a failure is a sentence for the user.

#include "source/officedocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarnwell::office {

// The most any one stream or member may inflate to.
constexpr qsizetype inflateLimit = 64 * 1024 * 1024;

QString damaged(const QString &what);
QString loops();
QString encrypted();

// A compound file as it was opened: its header read and its directory walked, nothing else. The
// bytes must outlive it.
class CompoundFile {
public:
    enum Type : std::uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
    struct Entry {
        QString name;
        Type type = Unused;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
        QList<int> children;
        std::uint32_t leftLink = 0, rightLink = 0, childLink = 0;
    };

    static bool looksLike(QByteArrayView bytes);
    // The file with its directory, or why not in *why.
    static std::optional<CompoundFile> open(QByteArrayView bytes, QString *why);

    const QList<Entry> &entries() const { return m_entries; }
    // The root and the storages, those nearer the root first.
    const QList<int> &storages() const { return m_storages; }
    // A child of the storage by name, compared as the format does (without regard to case); -1 if
    // there is none.
    int child(int storage, QStringView name) const;
    // A stream's bytes; the mini stream's tables are read on the first stream kept there.
    std::optional<QByteArray> read(int entry, QString *why);

private:
    std::optional<std::uint32_t> next(std::uint32_t sector, bool mini, QString *why) const;
    std::optional<QList<std::uint32_t>> chain(std::uint32_t start, bool mini, qsizetype most, QString *why) const;
    std::optional<QByteArray> readChain(std::uint32_t start, std::uint64_t size, QString *why) const;
    bool readDirectory(QString *why);
    bool readMiniTables(QString *why);

    QByteArrayView m_bytes;
    int m_sectorShift = 9;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_firstMiniFat = 0;
    std::uint32_t m_miniFatSectors = 0;
    qsizetype m_sectors = 0;        // whole or partial sectors in the file after the header
    QList<std::uint32_t> m_difat;   // the FAT's own sectors
    QList<std::uint32_t> m_miniFat; // the mini FAT, read whole on first need
    QByteArray m_miniStream;
    QList<Entry> m_entries;
    QList<int> m_storages;
    std::uint32_t m_firstDirectory = 0;
    bool m_miniRead = false;
};

// MS-OVBA's compression: the container decompressed, or why not in *why.
std::optional<QByteArray> decompress(QByteArrayView container, QString *why, qsizetype limit = inflateLimit);

// A module's code in its project's code page; nullopt where a line of its code is not. A hidden
// Attribute line the editor never shows may hold other bytes (Excel writes a macro's shortcut key as
// " \x80n14"): such a line is taken byte for byte.
std::optional<QString> moduleText(QByteArrayView code, int codePage);

// The VBA project of a compound file: none when it holds no VBA storage with a dir stream.
OfficeDocument readVbaProject(QByteArrayView compoundFile);

} // namespace tarnwell::office
