#pragma once

#include <QString>

#include <cstddef>

namespace tarnwell {

// Every control of the window, topmost first, by the name the window gives it (Label2_3 stands
// for Label2(3)). The one list both the enumeration and the names are made from.
// One row a group of controls, as the window stacks them:
// clang-format off
#define TARNWELL_CONTROLS(X) \
    X(Form1) \
    X(OptHelp) X(OptCaptNoImage) X(OptCaptImage) \
    X(CmdClear) X(CmdCopia) X(CmdRetryCancel) X(CmdYesNo) X(CmdYesNoCanc) X(CmdAbortRetryIgnore) X(CmdOkCanc) \
    X(CmdOk) \
    X(OptInfo) X(OptExlam) X(OptQuest) X(OptCritc) X(Picture1) X(OptNoIcon) \
    X(Text3) X(CmdTesta) X(Command2) X(Command1) X(Text2) X(Text1) X(TxtCodice) \
    X(Frame1) X(Option3) \
    X(Label3) X(Image7) X(Image5) X(Label1_1) \
    X(Shape4) X(Shape3) X(Shape2) X(Shape1) \
    X(Label2_7) X(Label2_6) X(Label2_5) X(Label2_4) X(Label2_3) X(Label2_2) X(Label2_1) X(Label2_0) \
    X(Image4) X(Image2) X(Image3) X(Image1) X(Image6) \
    X(Label1_0) X(LblInfo) X(LblSel) X(LblBut)
// clang-format on

#define TARNWELL_CONTROL_ENUMERATOR(name) name,
enum class Control { TARNWELL_CONTROLS(TARNWELL_CONTROL_ENUMERATOR) };
#undef TARNWELL_CONTROL_ENUMERATOR

#define TARNWELL_CONTROL_ONE(name) +1
inline constexpr std::size_t kControlCount = 0 TARNWELL_CONTROLS(TARNWELL_CONTROL_ONE);
#undef TARNWELL_CONTROL_ONE

QString controlName(Control control);

} // namespace tarnwell
