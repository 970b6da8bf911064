#pragma once

#include <QString>

namespace tarnwell {

// Every control of the window, by the name the window gives it (Label2_3 stands for Label2(3)).
enum class Control {
    Form1,
    OptHelp, OptCaptNoImage, OptCaptImage,
    CmdClear, CmdCopia, CmdRetryCancel, CmdYesNo, CmdYesNoCanc, CmdAbortRetryIgnore, CmdOkCanc, CmdOk,
    OptInfo, OptExlam, OptQuest, OptCritc, Picture1, OptNoIcon,
    Text3, CmdTesta, Command2, Command1, Text2, Text1, TxtCodice,
    Frame1, Option3,
    Label3, Image7, Image5, Label1_1,
    Shape4, Shape3, Shape2, Shape1,
    Label2_7, Label2_6, Label2_5, Label2_4, Label2_3, Label2_2, Label2_1, Label2_0,
    Image4, Image2, Image3, Image1, Image6,
    Label1_0, LblInfo, LblSel, LblBut,
};

QString controlName(Control control);

} // namespace tarnwell
