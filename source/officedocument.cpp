// The containers of Office documents: a zip (Office Open XML) holding vbaProject.bin, itself a
// compound file, or a compound file straight away (the binary formats). The zip is read through
// minizip from memory; only its central directory is read unless it holds a VBA project.

#include "source/officedocument_p.h"

#ifndef TARNWELL_NO_ZIP
#include <unzip.h>
#endif

#include <algorithm>
#include <cstring>

namespace tarnwell {

namespace office {

// Puts the part that failed into one shared sentence: damaged("its zip directory cannot be read")
// ends with those words after the colon, so callers pass a clause without a full stop.
QString damaged(const QString &what) { return QStringLiteral("the document is damaged or cut short: %1").arg(what); }
QString loops() { return QStringLiteral("the document's directory loops back on itself: the document is damaged"); }
QString encrypted()
{
    return QStringLiteral("the document is encrypted: Tarnwell reads the macros of documents saved without a password");
}

namespace {

#ifndef TARNWELL_NO_ZIP
// A zip member may inflate to at most this many times its compressed size.
constexpr std::uint64_t inflateRatio = 100;

// The stream minizip reads through the callbacks below: a view of the caller's bytes and the read
// position. Nothing is copied, so the bytes must outlive it.
struct Memory {
    QByteArrayView bytes;
    std::uint64_t at = 0;
};

// What minizip takes for a file name is the pointer given to unzOpen2_64, here the Memory itself;
// handing it back makes it the stream argument of the other callbacks.
voidpf ZCALLBACK openMemory(voidpf, const void *memory, int) { return const_cast<void *>(memory); }
uLong ZCALLBACK readMemory(voidpf, voidpf stream, void *buffer, uLong size)
{
    Memory &m = *static_cast<Memory *>(stream);
    // Zero at or past the end, so the subtraction cannot wrap and a read there returns 0 bytes.
    const std::uint64_t left = m.at < std::uint64_t(m.bytes.size()) ? std::uint64_t(m.bytes.size()) - m.at : 0;
    // Never more than size, so the narrowing to uLong loses nothing even where uLong has 32 bits.
    const uLong take = uLong(std::min<std::uint64_t>(size, left));
    if (take > 0)
        std::memcpy(buffer, m.bytes.data() + m.at, take);
    m.at += take;
    return take;
}
// The archive is only read; 0 says that no byte was written.
uLong ZCALLBACK writeMemory(voidpf, voidpf, const void *, uLong) { return 0; }
ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) { return static_cast<Memory *>(stream)->at; }
long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    Memory &m = *static_cast<Memory *>(stream);
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: base = m.at; break;
    case ZLIB_FILEFUNC_SEEK_END: base = std::uint64_t(m.bytes.size()); break;
    default: break;
    }
    // The offset is unsigned and is tested alone first: with base and offset both within the size,
    // their sum cannot wrap. With 100 bytes and the position at 40, a seek of 10 from there gives
    // 50, while 61 gives 101 and fails, leaving the position at 40.
    if (offset > std::uint64_t(m.bytes.size()) || base + offset > std::uint64_t(m.bytes.size()))
        return -1;
    m.at = base + offset;
    return 0;
}
// Nothing to release: the bytes belong to the caller and the Memory to vbaProjectOfZip.
int ZCALLBACK closeMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK errorMemory(voidpf, voidpf) { return 0; }

// Closes the archive on every way out of vbaProjectOfZip, the early error returns included.
struct Zip {
    unzFile file = nullptr;
    ~Zip()
    {
        if (file)
            unzClose(file);
    }
};

// The wording repeats inflateLimit and inflateRatio as plain numbers, so a change to either
// constant must be made here too.
QString bomb(const QString &member)
{
    return QStringLiteral("the document's %1 would inflate to more than 64 MB or to more than 100 times its size: "
                          "refused as a zip bomb")
        .arg(member);
}

// The zip's vbaProject.bin, wherever it is kept (xl/, word/, ppt/); an empty array when there is none.
std::optional<QByteArray> vbaProjectOfZip(QByteArrayView bytes, QString *why)
{
    // Declared before zip and so destroyed after it: unzClose still goes through the callbacks to
    // this object.
    Memory memory { bytes };
    zlib_filefunc64_def functions { openMemory, readMemory, writeMemory, tellMemory, seekMemory, closeMemory,
        errorMemory, nullptr };
    Zip zip { unzOpen2_64(&memory, &functions) };
    if (!zip.file) {
        *why = damaged(QStringLiteral("its zip directory cannot be read"));
        return std::nullopt;
    }
    // The end of the list is the one status that ends the loop normally; any other failure to step
    // on reaches the body and is reported as damage.
    for (int status = unzGoToFirstFile(zip.file); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.file)) {
        if (status != UNZ_OK) {
            *why = damaged(QStringLiteral("its zip directory cannot be read"));
            return std::nullopt;
        }
        unz_file_info64 info;
        char name[512];
        if (unzGetCurrentFileInfo64(zip.file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            *why = damaged(QStringLiteral("its zip directory cannot be read"));
            return std::nullopt;
        }
        // The name fills the buffer without a closing zero when it is 512 bytes or longer, hence
        // the bounded length.
        const QByteArrayView path(name, qstrnlen(name, sizeof name));
        const qsizetype slash = path.lastIndexOf('/');
        // For "xl/vbaProject.bin" the slash is at 2 and the name starts at 3; without a folder
        // lastIndexOf gives -1 and the whole path is compared.
        if (QByteArrayView(path).sliced(slash + 1).compare("vbaProject.bin", Qt::CaseInsensitive) != 0)
            continue;
        const QString member = QString::fromUtf8(path);
        // Bit 0 of a zip member's flags marks it as encrypted.
        if (info.flag & 1) {
            *why = encrypted();
            return std::nullopt;
        }
        // The sizes the directory gives are checked first, and again as the member inflates: they
        // may lie.
        const std::uint64_t most = std::min<std::uint64_t>(inflateLimit, inflateRatio * info.compressed_size);
        // A member of 10,000 compressed bytes may inflate to 1,000,000; from 671,089 compressed
        // bytes on, the 64 MB limit is the smaller one.
        if (info.uncompressed_size > most) {
            *why = bomb(member);
            return std::nullopt;
        }
        if (unzOpenCurrentFile(zip.file) != UNZ_OK) {
            *why = damaged(QStringLiteral("its %1 cannot be read").arg(member));
            return std::nullopt;
        }
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const int read = unzReadCurrentFile(zip.file, buffer, sizeof buffer);
            if (read < 0) {
                unzCloseCurrentFile(zip.file);
                *why = damaged(QStringLiteral("its %1 cannot be inflated").arg(member));
                return std::nullopt;
            }
            if (read == 0)
                break;
            // Tested before appending, so data never grows beyond the limit, whatever size the
            // directory gave.
            if (std::uint64_t(data.size()) + std::uint64_t(read) > most) {
                unzCloseCurrentFile(zip.file);
                *why = bomb(member);
                return std::nullopt;
            }
            data.append(buffer, read);
        }
        // Closing checks the member's CRC, but only of a member inflated to its full size.
        if (unzCloseCurrentFile(zip.file) != UNZ_OK || std::uint64_t(data.size()) != info.uncompressed_size) {
            *why = damaged(QStringLiteral("its %1 does not match its checksum").arg(member));
            return std::nullopt;
        }
        return data;
    }
    // No member matched: an empty array with *why untouched, which readOfficeDocument tells apart
    // from the nullopt of a failure.
    return QByteArray();
}
#else
// Takes the place of the reader above with the same signature, so readOfficeDocument needs no
// condition of its own; compound files do not pass through here.
std::optional<QByteArray> vbaProjectOfZip(QByteArrayView, QString *why)
{
    *why = QStringLiteral("this build of Tarnwell does not read zipped documents (.xlsm, .docm, …); .xls and .doc "
                          "it reads");
    return std::nullopt;
}
#endif

} // namespace

} // namespace office

bool isOfficeDocumentName(QStringView fileName)
{
    // Not .xlsx, .docx and the other formats that cannot hold macros.
    static const char16_t *const extensions[] = { u".xlsm", u".xlam", u".xltm", u".xlsb", u".xls", u".xla", u".xlt",
        u".docm", u".dotm", u".doc", u".dot", u".pptm", u".potm", u".ppsm", u".ppam", u".mdb", u".accdb" };
    // Each extension carries its dot and must end the name, so "book.XLS" matches while
    // "book.xlsx" and "myxls" do not.
    return std::any_of(std::begin(extensions), std::end(extensions),
        [&](const char16_t *e) { return fileName.endsWith(QStringView(e), Qt::CaseInsensitive); });
}

OfficeDocument readOfficeDocument(QByteArrayView bytes, QStringView fileName)
{
    OfficeDocument document;
    if (fileName.endsWith(u".mdb", Qt::CaseInsensitive) || fileName.endsWith(u".accdb", Qt::CaseInsensitive)) {
        document.error = QStringLiteral(
            "Tarnwell does not read Access databases yet; exported modules (.bas, .cls) can be checked");
        return document;
    }
    if (office::CompoundFile::looksLike(bytes))
        return office::readVbaProject(bytes);
    // The signatures of a zip's first member and of the end record with which an archive without
    // members starts.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06")) {
        const std::optional<QByteArray> project = office::vbaProjectOfZip(bytes, &document.error);
        // On a failure the error is already set; for an empty array it stays empty, and the
        // document comes back with neither project nor error, as one without macros.
        if (!project || project->isEmpty())
            return document;
        // Tested here so that the message names the member at fault and not the document as a
        // whole.
        if (!office::CompoundFile::looksLike(*project)) {
            document.error = office::damaged(QStringLiteral("its vbaProject.bin is not a compound file"));
            return document;
        }
        return office::readVbaProject(*project);
    }
    document.error = QStringLiteral("the file is neither a zip nor a compound file: it is not an Office document");
    return document;
}

} // namespace tarnwell
