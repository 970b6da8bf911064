#include "mainwindow/controls.h"

namespace tarnwell {

QString controlName(Control control)
{
    static constexpr const char *names[] = {
        "Form1",
        "OptHelp", "OptCaptNoImage", "OptCaptImage",
        "CmdClear", "CmdCopia", "CmdRetryCancel", "CmdYesNo", "CmdYesNoCanc", "CmdAbortRetryIgnore", "CmdOkCanc", "CmdOk",
        "OptInfo", "OptExlam", "OptQuest", "OptCritc", "Picture1", "OptNoIcon",
        "Text3", "CmdTesta", "Command2", "Command1", "Text2", "Text1", "TxtCodice",
        "Frame1", "Option3",
        "Label3", "Image7", "Image5", "Label1_1",
        "Shape4", "Shape3", "Shape2", "Shape1",
        "Label2_7", "Label2_6", "Label2_5", "Label2_4", "Label2_3", "Label2_2", "Label2_1", "Label2_0",
        "Image4", "Image2", "Image3", "Image1", "Image6",
        "Label1_0", "LblInfo", "LblSel", "LblBut",
    };
    static_assert(std::size(names) == static_cast<std::size_t>(Control::LblBut) + 1);
    return QLatin1StringView(names[static_cast<std::size_t>(control)]);
}

} // namespace tarnwell
