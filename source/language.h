#pragma once

// Which Visual Basic a file holds: the extension says it where it is plain, the text where the same
// extension holds more than one (a .vbs written in VBA's typed syntax, a .vb exported from VBA).

#include <QStringView>

namespace tarnwell {

enum class Language {
    Vba, // VB6 and VBA modules, classes, forms and documents
    VbScript,
    VbNet,
};

// .bas .cls .frm .ctl .dob .dsr .pag .vba .dcm are VBA; .wsf and .hta VBScript; .vbs VBScript unless
// it declares a type (Dim x As Long, Function f(n As Long), Declare); .vb VB.NET unless it has
// none of Imports, Namespace, Module, Class or Structure and has VBA's Attribute VB_Name or a Sub or
// Function outside any block. Any other file is taken as VBA.
Language languageOf(QStringView fileName, QStringView text);

} // namespace tarnwell
