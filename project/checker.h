#pragma once

// The checker: files and folders read into projects, each file's MsgBox calls found, the calls
// sent to the MsgBox they go to, and checked by the rules, with the fixes the findings carry. One
// unit under every face: the command line formats its report, the list of calls shows it, the
// language server publishes it; none of them decides anything again.
//
//   paths ──walk──▶ files, project files, repositories
//         ──project model──▶ each file's project (its .vbp or .vbproj, else the folder of one,
//                             else its repository, else the path given) and unit (the files
//                             whose MsgBox and declarations it sees: a VBScript file alone, a
//                             project's VB.NET files, a project's VB6 and VBA modules)
//         ──read──▶ each project's files in its one code page
//         ──calls, shadows, rules──▶ CheckReport
//
// A project's files that are not among the paths (a file checked alone, a folder inside a
// project) are read for their declarations and their own MsgBox, and not reported: a file checked
// alone gets the verdict it gets inside its folder.

#include "reader/call.h"
#include "reader/position.h"
#include "reader/rules.h"
#include "source/sourcefile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace tarnwell {

struct CheckRequest {
    QStringList paths;           // files, folders, project files (.vbp .vbg .mak .vbproj); "-" for input
    std::optional<int> codePage; // --codepage: the code page of files that are not Unicode
    QByteArray standardInput;    // what "-" reads
    // Texts that stand for files on disk (an editor's unsaved buffers), by absolute path: read in
    // place of the file's bytes, already Unicode.
    QHash<QString, QString> openTexts;
    // The rules asked for (by id); all when empty. Then those ignored are left out.
    QStringList rules;
    QStringList ignoredRules;
    // The most one input may be (a larger file is an error of its own, not read).
    qint64 maxSize = kInputLimit;
    // Each file handed to `ready` and let go after: read once for what its project needs of it,
    // and again for its calls, so that what is held at once is a few files, not the tree.
    bool stream = false;
    // Whether each file's bytes and text are kept, for fixes; its code is kept in any case.
    bool keepSources = true;
    // Set from another thread to stop early (a list closed while it is read): the files not yet
    // read are left out.
    const std::atomic<bool> *cancel = nullptr;
    // How many threads read at once; the cores, up to 8, when 0. A window keeps a core for its own turns.
    int threads = 0;
};

// A project as the checker sees it.
struct ProjectInfo {
    QString name;        // the project file, the folder or repository, or the path given
    int codePage = 0;    // the code page of its files that are not Unicode; 0 when all are
    QString codePageHow; // "given", "detected", "system", or empty
    bool vb6 = false;    // a VB6 project (.vbp, .vbg, .mak), whose runtime has constants of its own
};

struct CheckedCall {
    MsgBoxCall call;
    LineColumn at;             // of the name MsgBox, in the file's lines
    QList<Finding> findings;   // none for a call shadowed
    QList<Finding> suppressed; // silenced by a tarnwell: ignore comment
    QString shadowed;          // "file:line" of the program's own MsgBox the call goes to, or empty
};

// A finding about a file as a whole, with where it is said.
struct PlacedFinding {
    LineColumn at;
    Finding finding;
};

struct CheckedFile {
    QString path;   // as given, or as found in a folder given, or as a project file names it
    QString module; // a module of an Office document at path: its name in the VBA editor
    QString error;  // why the file cannot be read; nothing else is set then
    SourceText source;
    QString code; // the text with what is not code blanked, at the same offsets; of a file that
                  // calls no MsgBox, neither the code nor the text and bytes are kept
    // Where the file's code page differs from its project's: why ("not valid Windows-1256").
    QString ownCodePage;
    qsizetype project = -1;              // in CheckReport::projects
    QList<CheckedCall> calls;            // in the order of the code
    QList<PlacedFinding> fileFindings;   // about the file as a whole (file-encoding)
    QStringList declaredVbNames;         // the vb… names the file declares (Const vbAlert = 48), lower case
    QList<MsgBoxDefinition> definitions; // the MsgBox the file defines itself
    // The code page its file-encoding finding writes it in (65001 UTF-8), when every character
    // fits; 0 without one. The text is kept for it.
    int reencodeTo = 0;
    bool reencodeWithBom = false;
    SourceKind kind
        = SourceKind::Code;   // what of its text is code: all, past a designer's block, a script host's scripts
    qsizetype suppressed = 0; // findings silenced by ignore comments
    QList<Finding> heldBack;  // findings a baseline holds back
    // A document's module: the text's lines the VBA editor does not show, which it does not count
    // (the Attribute lines), from 1.
    QList<int> hiddenLines;
};

struct CheckReport {
    QList<CheckedFile> files; // the files asked for, in the order the paths and the walk give them
    qsizetype fileCount = 0;  // how many they are (a streamed check keeps none in `files`)
    QList<ProjectInfo> projects;
    qsizetype findings = 0;   // the findings reported (not those silenced)
    qsizetype suppressed = 0; // the findings silenced by ignore comments
    qsizetype heldBack = 0;   // the findings a baseline holds back
    bool unreadable = false;  // a path or a file could not be read
};

// Everything the paths hold, checked. `ready`, when given, is called once for each file of the
// report as soon as it is checked (on any thread, in no set order), with its index among the
// report's `fileCount` files. A streamed check's report keeps none of them: each went to `ready`.
using FileReady = std::function<void(const CheckReport &, const CheckedFile &, qsizetype)>;
CheckReport checkPaths(const CheckRequest &request, const FileReady &ready = {});

// Every finding of a file, of the file as a whole and of its calls, in the order of its lines.
struct FileFindingRef {
    LineColumn at;
    const Finding *finding;
    const CheckedCall *call; // null for a finding about the file as a whole
};
QList<FileFindingRef> findingsOfFile(const CheckedFile &file);

// A file as findings name it: its path, or Book.xlsm!Module1 for a document's module, as Excel
// names a workbook's macros.
QString shownName(const CheckedFile &file);

// How the report says a file was read: "bom", "utf-8", "given", "detected", "system", "project"
// (its project's detected code page), "document" (the code page an Office document says).
QString howRead(const CheckReport &report, const CheckedFile &file);

} // namespace tarnwell
