#pragma once

// Source files as VB editors keep them: in a Windows code page or in Unicode, with the designer
// blocks and script hosts' markup around the code. Everything here is a pure function of its
// arguments (the file walk excepted, which reads folders), safe to call from many threads at once.
//
// bytes ──decodeSource──▶ SourceText ──codeOf──▶ code at the same offsets
//                            │
//                            └──replaceSpans(edits in the text)──▶ the file's bytes, edited in place

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarnwell {

// Code pages by their Windows numbers: 65001 UTF-8, 1200 UTF-16 LE, 1201 UTF-16 BE, 1250-1258, 874,
// 932, 936, 949, 950.
QString codePageName(int codePage);
// The name the IANA registry and WHATWG's encodings give the code page ("windows-1252", "Shift_JIS",
// "EUC-KR" for 949, whose extension of EUC-KR browsers read under that name), for HTML, XML and
// SARIF; empty for a code page not in the table.
QString ianaName(int codePage);
// The code pages a user may name for files that are not Unicode: 1250-1258, 874, 932, 936, 949, 950.
bool isSupportedCodePage(int codePage);

struct SourceText {
    QByteArray bytes; // the file as read
    QString text;     // decoded, without the BOM; line ends as in the file
    QString how;      // "bom", "utf-8", "given", "detected", "system"
    QString error;    // why the bytes cannot be read in the chosen code page (then text is empty)
    int codePage = 65001;
    bool bom = false;
};

// A BOM decides (UTF-8, UTF-16 LE/BE); valid UTF-8 is UTF-8 (pure ASCII too); otherwise the given
// code page; otherwise the one detected (Linux: from the text's own bytes among the code pages above;
// Windows: the system's ANSI code page, which the VB editors read files in).
SourceText decodeSource(QByteArray bytes, std::optional<int> givenCodePage);

// The one code page of several files that are not Unicode, saved together as a project is: their
// lines beyond ASCII pooled and detected as one text (Windows: the system's ANSI code page), the
// first page that reads the pool whole. 0 when none of the files holds a byte beyond ASCII.
int projectCodePage(const QList<QByteArrayView> &files);
// What it reads of each of so many files: linesBeyondAscii(bytes, codePageShare(n)). Fewer files
// are given more each; a file's lines kept to this share of as many as have been seen so far are
// all that it will read of them, however many follow.
qsizetype codePageShare(qsizetype files);
// The lines of the bytes that hold a byte beyond ASCII, each with its line end, until there are
// `most` bytes of them: what a code page is told by, as quick for a large file as a small one.
QByteArray linesBeyondAscii(QByteArrayView bytes, qsizetype most = 16 * 1024);
// Whether the bytes hold a byte beyond ASCII.
bool beyondAscii(QByteArrayView bytes);
// The bytes read in the project's code page (how: "given", "detected", "system"); where they are
// not valid in it, read as decodeSource reads a file alone, with the reason in *ownReason.
SourceText decodeInProject(QByteArray bytes, int codePage, const QString &how, QString *ownReason);

// Whether every character of the text has a code in the code page that reads back as that same
// character: no best-fit substitutes ("ā" for "a"), no '?'.
bool canEncode(QStringView text, int codePage);

// The file's bytes with spans of its text replaced (offsets into SourceText::text, sorted, not
// overlapping), each replacement written in the file's own code page (UTF-16 in the file's byte
// order, the BOM kept); every byte outside the spans stays as it was. nullopt, with the reason in
// *why, when a replacement cannot be written in the code page or a span's edge cannot be found in
// the bytes.
struct TextEdit {
    qsizetype start, end;
    QString replacement;
};
std::optional<QByteArray> replaceSpans(const SourceText &source, const QList<TextEdit> &edits, QString *why = nullptr);

// What of a file is code. Code: modules, classes, scripts and any file of another name; Designer:
// forms, controls, documents, property pages and designers, classes, and Office's exported document
// modules (.dcm) (the VERSION line, the BEGIN … END blocks before the code, and Attribute lines are
// not code); Script: the script hosts' .wsf and .hta (only the VBScript <script> elements are code).
enum class SourceKind : quint8 { Code, Designer, Script };
SourceKind sourceKindFor(QStringView fileName);
// The text with everything that is not code blanked with spaces: same length, line ends kept, so
// that offsets, lines and columns found in the result hold in the text.
QString codeOf(QStringView text, SourceKind kind);
// The same for a text of its own: a module's code is the text itself, shared, not copied.
QString codeOf(const QString &text, SourceKind kind);

// How much of one input (a file, standard input) is read at most, unless the user says otherwise:
// more than any source file or workbook, less than what would exhaust the machine.
inline constexpr qint64 kInputLimit = qint64(256) << 20;
// The limit in words, "256 MB".
QString inWords(qint64 bytes);
// The whole of a file or stream, read a chunk at a time so that an endless one (/dev/zero) stops at
// the limit; nullopt, with why, when it goes beyond or cannot be read.
std::optional<QByteArray> readAtMost(QIODevice &device, qint64 limit, QString *why);

// The files to read for the paths given: a file is taken whatever its name; a folder is walked
// recursively for VB files and Office documents by extension (any case); "-" stands for standard input and is kept as
// it is. Folders that cannot be read, loops of symbolic links, links to nothing and entries that are
// no regular file come back with the error set and are not followed. Each folder's entries in name
// order, the paths in the order given; a file reached twice is listed once. The folders are read on
// several threads; nothing is asked of a file the folder's listing already says.
struct FoundFile {
    QString path;
    QString error;
};
QList<FoundFile> filesToRead(const QStringList &paths);

// A walk with what the project model needs besides the VB files: the project files (.vbp .vbg
// .mak .vbproj) and the folders that are the root of a repository (holding .git, .hg or .svn),
// with paths written as the files' are.
struct WalkedPaths {
    QList<FoundFile> files;
    QStringList projectFiles;
    QStringList repositories;
};
WalkedPaths walkPaths(const QStringList &paths);
bool isProjectFileName(QStringView fileName);
// What a walk takes: VB files, and the Office documents that can hold a VBA project.
bool isCodeFileName(QStringView fileName);
bool isVbFileName(QStringView fileName);

} // namespace tarnwell
