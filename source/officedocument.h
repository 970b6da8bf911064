#pragma once

// The VBA project inside an Office document, its modules as the VBA editor shows them. Pure
// functions of the bytes, safe to call from many threads at once.
//
// .xlsm, .docm, … (a zip) ──its vbaProject.bin──┐
// .xls, .doc, … (a compound file) ──────────────┴──▶ the VBA storage: its dir stream gives the code
//                                                    page and the modules; each module's stream holds
//                                                    its code, compressed, at the module's offset
//
// A document without macros costs the reading of its directory alone (the zip's central directory,
// the compound file's directory).

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnwell {

// Whether the file is an Office document that can hold macros, by its name (any case): Excel's,
// Word's and PowerPoint's, and Access databases, which readOfficeDocument refuses. Not .xlsx, .docx
// and the others without macros.
bool isOfficeDocumentName(QStringView fileName);

enum class VbaModuleKind {
    Standard, // Module1: Insert > Module
    Class,    // Class1
    Document, // ThisWorkbook, Sheet1, ThisDocument: the code behind the document's own objects
    Form,     // UserForm1 (its controls are not read)
};

struct VbaModule {
    QString name;       // as the editor's project tree shows it (the Unicode name when there is one)
    QString streamName; // the module's stream in the VBA storage
    VbaModuleKind kind = VbaModuleKind::Standard;
    QString text; // the code as stored, Attribute lines included, CR LF line ends
    // The Attribute lines at the top of the text, which the editor does not show: its line 1 is the
    // text's line hiddenLines + 1.
    int hiddenLines = 0;
    // The lines further down that the editor hides too (from 1, in the text's numbering): the
    // Attribute lines inside procedures (Attribute Macro1.VB_ProcData.VB_Invoke_Func = " \n14").
    QList<int> hiddenBelow;
};

// The line the editor shows for a line of the module's text (both from 1); 0 for a line it hides.
int editorLine(const VbaModule &module, int textLine);

struct VbaProject {
    int codePage = 1252; // the project's own, in which every module's code is written
    QList<VbaModule> modules;
};

struct OfficeDocument {
    // Empty for a document without macros (an .xlsx, a .doc with no VBA storage).
    std::optional<VbaProject> project;
    // Why the document cannot be read (then there is no project): "the document is damaged or cut
    // short (…)", "the document is encrypted", …
    QString error;
};

// The document's VBA project. The name decides only the refusal of Access databases; every other
// document is known by its bytes.
OfficeDocument readOfficeDocument(QByteArrayView bytes, QStringView fileName = {});

} // namespace tarnwell
