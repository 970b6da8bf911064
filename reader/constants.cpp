/*
 * Turns the name of a constant, as code spells it, into its value, and words the notes for
 * constants used oddly as styles. MsgBox's constants and VBA's other names share one table, filled
 * and sorted at the first lookup and only read afterwards, so it can be searched by halves and
 * pointers into it stay good. VB6's constants are a separate compile-time array, scanned from the
 * top. answerNamed looks a name up in the table and checks the answer bit set there; the notes go
 * the other way, from a number to a name.
 */
#include "reader/constants.h"

#include "reader/lexer.h"
#include "reader/meaning.h"
#include "statement/codeforms.h"

#include <QLatin1StringView>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// ---------------------------------------------------------------------------------------------
// The constants, looked up by their lower-case ASCII name without building a string.

class ConstantTable {
public:
    // Each accepted spelling is entered as a full key of its own: vbYes goes in as vbyes,
    // vbmsgboxresult.vbyes and constants.vbyes, since find compares whole names and knows nothing
    // of prefixes. A new qualified form therefore needs new entries here, not a change to the
    // lookup. The entries may come in any order, as long as they come before the sort at the end.
    ConstantTable()
    {
        // The name may point into a temporary string, as the p(...).c_str() calls below have it:
        // the temporary lives until the end of the whole call, and add has made its own
        // std::string by then.
        const auto text = [this](const char *name, QString value) {
            Value v;
            v.is = Value::Is::Text;
            v.text = std::move(value);
            add(name, v);
        };
        for (const char *prefix : { "", "constants." }) {
            const auto p = [prefix](const char *name) { return std::string(prefix) + name; };
            text(p("vbcrlf").c_str(), u"\r\n"_s);
            text(p("vbnewline").c_str(), u"\r\n"_s);
            text(p("vbcr").c_str(), u"\r"_s);
            text(p("vblf").c_str(), u"\n"_s);
            text(p("vbtab").c_str(), u"\t"_s);
            text(p("vbback").c_str(), QString(QChar(8)));
            text(p("vbformfeed").c_str(), QString(QChar(12)));
            text(p("vbverticaltab").c_str(), QString(QChar(11)));
            text(p("vbnullstring").c_str(), QString());
            // A text of one character whose code is 0, not an empty text: QString carries its
            // length, so the zero does not end it.
            text(p("vbnullchar").c_str(), QString(QChar(0)));
        }
        // VB.NET's names for the same characters.
        text("controlchars.crlf", u"\r\n"_s);
        text("controlchars.newline", u"\r\n"_s);
        text("environment.newline", u"\r\n"_s);
        text("controlchars.cr", u"\r"_s);
        text("controlchars.lf", u"\n"_s);
        text("controlchars.tab", u"\t"_s);
        text("controlchars.back", QString(QChar(8)));
        text("controlchars.formfeed", QString(QChar(12)));
        text("controlchars.verticaltab", QString(QChar(11)));
        text("controlchars.nullchar", QString(QChar(0)));
        text("controlchars.quote", u"\""_s);

        // Enters a number with marks that tell later what it was. The value alone cannot: 4 is
        // both vbYesNo and vbRetry, so an answer also sets the bit of its number in answers
        // (vbRetry 1 << 4 = 16, vbNo 1 << 7 = 128, the top bit of the byte). Zero for answer or
        // icon means that the constant is none; that works because both count from 1.
        const auto number = [this](const std::string &name, std::int64_t n, int answer = 0, int icon = 0) {
            Value v;
            v.is = Value::Is::Number;
            v.number = n;
            if (answer)
                v.answers = std::uint8_t(1u << answer);
            // An icon constant counts as one icon term. The first slot of icons says which icon it
            // is, in steps of mb::IconError; the second stays 0 until another icon is added to it.
            if (icon) {
                v.iconTerms = 1;
                v.icons = { std::uint8_t(icon), 0 };
            }
            add(name, v);
        };
        for (const StyleConstant &c : styleConstants()) {
            if (c.name[0] == '&')
                continue; // a value, written where VBA has no name
            // With mb::IconError at 16, vbCritical (16) gives step 1, vbQuestion (32) step 2,
            // vbExclamation (48) step 3 and vbInformation (64) step 4. iconSumNote multiplies the
            // step by mb::IconError to get back to the value, so both places have to use the same
            // unit.
            const int icon = c.field == StyleField::Icon ? int(c.value / mb::IconError) : 0;
            for (const char *prefix : { "", "vbmsgboxstyle.", "constants." })
                number(prefix + lower(c.name), c.value, 0, icon);
        }
        // VB.NET's MsgBoxStyle holds the same values under its own names.
        static constexpr std::pair<const char *, std::uint32_t> netStyles[] = { { "okonly", 0 }, { "okcancel", 1 },
            { "abortretryignore", 2 }, { "yesnocancel", 3 }, { "yesno", 4 }, { "retrycancel", 5 },
            { "critical", mb::IconError }, { "question", mb::IconQuestion }, { "exclamation", mb::IconWarning },
            { "information", mb::IconInformation }, { "defaultbutton1", 0 }, { "defaultbutton2", 0x100 },
            { "defaultbutton3", 0x200 }, { "applicationmodal", 0 }, { "systemmodal", mb::SystemModal },
            { "msgboxhelp", mb::Help }, { "msgboxsetforeground", mb::SetForeground }, { "msgboxright", mb::Right },
            { "msgboxrtlreading", mb::RtlReading } };
        for (const auto &[name, value] : netStyles) {
            // This list has no field to tell an icon by, so the value decides: it is an icon when
            // all its bits lie within the icon mask. okonly, which is 0, has no bit outside the
            // mask either and would pass, hence the second condition.
            const bool icon = (value & mb::IconMask) == value && value;
            number(std::string("msgboxstyle.") + name, value, 0, icon ? int(value / mb::IconError) : 0);
        }
        // In the order of the answers' numbers, because the loop below picks a name by answer - 1:
        // answer 6 takes the sixth entry, yes. An entry moved or left out would give the names
        // after it the wrong numbers.
        static constexpr const char *netAnswers[] = { "ok", "cancel", "abort", "retry", "ignore", "yes", "no" };
        // Counts from Ok to No, so the enumeration has to number its seven results without a gap.
        // The VBA names come from answerConstant, which answerNote uses as well, so the name that
        // is looked up and the name that is shown stay the same.
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer) {
            const std::string name = lower(answerConstant(MessageBoxResult(answer)).toStdString());
            for (const char *prefix : { "", "vbmsgboxresult.", "constants." })
                number(prefix + name, answer, answer);
            number(std::string("msgboxresult.") + netAnswers[answer - 1], answer, answer);
        }
        for (const char *name : { "true", "false" }) {
            Value v;
            v.is = Value::Is::Boolean;
            // VBA's True is -1, all bits set. Evaluator::unary depends on that: it does Not as a
            // bitwise complement, which turns -1 into 0 and 0 into -1, but would turn 1 into -2.
            v.number = name[0] == 't' ? -1 : 0;
            add(name, v);
        }
        // VBA's other constants: known to VBA, but none of MsgBox's.
        for (const char *name : { "vbblack", "vbred", "vbgreen", "vbyellow", "vbblue", "vbmagenta", "vbcyan", "vbwhite",
                 "vbbinarycompare", "vbtextcompare", "vbdatabasecompare", "vbusecompareoption", "vbempty", "vbnull",
                 "vbinteger", "vblong", "vbsingle", "vbdouble", "vbcurrency", "vbdate", "vbstring", "vbobject",
                 "vberror", "vbboolean", "vbvariant", "vbdataobject", "vbdecimal", "vbbyte", "vblonglong",
                 "vbuserdefinedtype", "vbarray", "vbsunday", "vbmonday", "vbtuesday", "vbwednesday", "vbthursday",
                 "vbfriday", "vbsaturday", "vbusesystem", "vbusesystemdayofweek", "vbfirstjan1", "vbfirstfourdays",
                 "vbfirstfullweek", "vbgeneraldate", "vblongdate", "vbshortdate", "vblongtime", "vbshorttime",
                 "vbuppercase", "vblowercase", "vbpropercase", "vbwide", "vbnarrow", "vbkatakana", "vbhiragana",
                 "vbunicode", "vbfromunicode", "vbnormal", "vbreadonly", "vbhidden", "vbsystem", "vbvolume",
                 "vbdirectory", "vbarchive", "vbalias", "vbmethod", "vbget", "vblet", "vbset", "vbobjecterror",
                 "vbtrue", "vbfalse", "vbusedefault", "vbhide", "vbnormalfocus", "vbminimizedfocus", "vbmaximizedfocus",
                 "vbnormalnofocus", "vbminimizednofocus", "vbcalgreg", "vbcalhijri" })
            m_entries.push_back({ name, Constant { Value {}, true } });
        // find searches by halves, which works on sorted entries only, so nothing may be added
        // after this. The order is that of the lower-case names' characters, the same comparison
        // find makes. The names just above go in without add and its lower-casing, so they have to
        // be written in lower case. If a name were entered twice, it would be left open which of
        // the two find returns, since std::sort does not keep equal entries in order.
        std::sort(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    // The constant of a name, qualified or not ("vbYesNo", "MsgBoxStyle.YesNo"), in any case.
    const Constant *find(QStringView name) const
    {
        // The name is folded on the stack, so a lookup allocates nothing. A name of 64 characters
        // or more is answered as not found before anything is written, so a key of that length in
        // the table could not be reached. No closing zero is needed: the string_view below carries
        // the length.
        char buffer[64];
        if (name.size() >= qsizetype(sizeof buffer))
            return nullptr;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            // Has to come before the cast to char, which would drop the upper byte: U+0176 would
            // become 0x76, the letter v, and a name that is not VBA's could match one that is.
            if (c > 0x7F)
                return nullptr;
            buffer[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        const std::string_view key(buffer, std::size_t(name.size()));
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
            [](const auto &entry, std::string_view k) { return std::string_view(entry.first) < k; });
        // lower_bound stops at the first entry that is not less than the key, which for an unknown
        // name is merely its neighbour, or the end: vbYesN would stop at vbyesno or before it.
        // Hence the test for the end first, and then for equality.
        return it != m_entries.end() && it->first == key ? &it->second : nullptr;
    }

private:
    // Folds A to Z and nothing else, whatever the locale, exactly as find does with the name it is
    // given. The two have to change together, or keys would be stored that no lookup can produce.
    static std::string lower(std::string s)
    {
        for (char &c : s)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }
    // Constant { v } leaves otherVba false, so what comes through here counts as usable in a
    // MsgBox call. The names VBA has for other things are pushed directly, with an empty Value and
    // the flag set.
    void add(const std::string &name, const Value &v) { m_entries.push_back({ lower(name), Constant { v } }); }

    // The lower-case key and its constant, sorted by key once the constructor is done. find hands
    // out pointers into these entries, so the vector must not grow or be reordered later: the
    // pointers would dangle or show another constant.
    std::vector<std::pair<std::string, Constant>> m_entries;
};

const ConstantTable &constants()
{
    // A local static is built when control first gets here, so the first lookup pays for it, and
    // the language sees to it that two threads arriving together build it once. It lives until the
    // program exits, and with it the pointers findConstant returns.
    static const ConstantTable table;
    return table;
}

// VB6's runtime constants (VBRUN) that VBA has no name for; VBRUN's names that VBA has too (vbCancel,
// vbNormal, the key codes and the system colours) are VBA's and left out.
constexpr Vb6Constant kVb6Constants[] = {
    { "vbDefault", 0, "MousePointerConstants" },
    { "vbArrow", 1, "MousePointerConstants" },
    { "vbCrosshair", 2, "MousePointerConstants" },
    { "vbIbeam", 3, "MousePointerConstants" },
    { "vbIconPointer", 4, "MousePointerConstants" },
    { "vbSizePointer", 5, "MousePointerConstants" },
    { "vbSizeNESW", 6, "MousePointerConstants" },
    { "vbSizeNS", 7, "MousePointerConstants" },
    { "vbSizeNWSE", 8, "MousePointerConstants" },
    { "vbSizeWE", 9, "MousePointerConstants" },
    { "vbUpArrow", 10, "MousePointerConstants" },
    { "vbHourglass", 11, "MousePointerConstants" },
    { "vbNoDrop", 12, "MousePointerConstants" },
    { "vbArrowHourglass", 13, "MousePointerConstants" },
    { "vbArrowQuestion", 14, "MousePointerConstants" },
    { "vbSizeAll", 15, "MousePointerConstants" },
    { "vbCustom", 99, "MousePointerConstants" },
    { "vbBeginDrag", 1, "DragConstants" },
    { "vbEndDrag", 2, "DragConstants" },
    { "vbManual", 0, "DragModeConstants" },
    { "vbAutomatic", 1, "DragModeConstants" },
    { "vbEnter", 0, "DragOverConstants" },
    { "vbLeave", 1, "DragOverConstants" },
    { "vbOver", 2, "DragOverConstants" },
    { "vbModeless", 0, "FormShowConstants" },
    { "vbModal", 1, "FormShowConstants" },
    { "vbBSNone", 0, "FormBorderStyleConstants" },
    { "vbFixedSingle", 1, "FormBorderStyleConstants" },
    { "vbSizable", 2, "FormBorderStyleConstants" },
    { "vbFixedDouble", 3, "FormBorderStyleConstants" },
    { "vbFixedToolWindow", 4, "FormBorderStyleConstants" },
    { "vbSizableToolWindow", 5, "FormBorderStyleConstants" },
    { "vbMinimized", 1, "FormWindowStateConstants" },
    { "vbMaximized", 2, "FormWindowStateConstants" },
    { "vbFormControlMenu", 0, "QueryUnloadConstants" },
    { "vbFormCode", 1, "QueryUnloadConstants" },
    { "vbAppWindows", 2, "QueryUnloadConstants" },
    { "vbAppTaskManager", 3, "QueryUnloadConstants" },
    { "vbFormMDIForm", 4, "QueryUnloadConstants" },
    { "vbFormOwner", 5, "QueryUnloadConstants" },
    { "vbStartUpManual", 0, "StartUpPositionConstants" },
    { "vbStartUpOwner", 1, "StartUpPositionConstants" },
    { "vbStartUpScreen", 2, "StartUpPositionConstants" },
    { "vbStartUpWindowsDefault", 3, "StartUpPositionConstants" },
    { "vbCascade", 0, "FormArrangeConstants" },
    { "vbTileHorizontal", 1, "FormArrangeConstants" },
    { "vbTileVertical", 2, "FormArrangeConstants" },
    { "vbArrangeIcons", 3, "FormArrangeConstants" },
    { "vbUser", 0, "ScaleModeConstants" },
    { "vbTwips", 1, "ScaleModeConstants" },
    { "vbPoints", 2, "ScaleModeConstants" },
    { "vbPixels", 3, "ScaleModeConstants" },
    { "vbCharacters", 4, "ScaleModeConstants" },
    { "vbInches", 5, "ScaleModeConstants" },
    { "vbMillimeters", 6, "ScaleModeConstants" },
    { "vbCentimeters", 7, "ScaleModeConstants" },
    { "vbHimetric", 8, "ScaleModeConstants" },
    { "vbContainerPosition", 9, "ScaleModeConstants" },
    { "vbContainerSize", 10, "ScaleModeConstants" },
    { "vbAlignNone", 0, "AlignConstants" },
    { "vbAlignTop", 1, "AlignConstants" },
    { "vbAlignBottom", 2, "AlignConstants" },
    { "vbAlignLeft", 3, "AlignConstants" },
    { "vbAlignRight", 4, "AlignConstants" },
    { "vbLeftJustify", 0, "AlignmentConstants" },
    { "vbRightJustify", 1, "AlignmentConstants" },
    { "vbCenter", 2, "AlignmentConstants" },
    { "vbTransparent", 0, "BorderStyleConstants" },
    { "vbBSSolid", 1, "BorderStyleConstants" },
    { "vbBSDash", 2, "BorderStyleConstants" },
    { "vbBSDot", 3, "BorderStyleConstants" },
    { "vbBSDashDot", 4, "BorderStyleConstants" },
    { "vbBSDashDotDot", 5, "BorderStyleConstants" },
    { "vbBSInsideSolid", 6, "BorderStyleConstants" },
    { "vbBlackness", 1, "DrawModeConstants" },
    { "vbNotMergePen", 2, "DrawModeConstants" },
    { "vbMaskNotPen", 3, "DrawModeConstants" },
    { "vbNotCopyPen", 4, "DrawModeConstants" },
    { "vbMaskPenNot", 5, "DrawModeConstants" },
    { "vbInvert", 6, "DrawModeConstants" },
    { "vbXorPen", 7, "DrawModeConstants" },
    { "vbNotMaskPen", 8, "DrawModeConstants" },
    { "vbMaskPen", 9, "DrawModeConstants" },
    { "vbNotXorPen", 10, "DrawModeConstants" },
    { "vbNop", 11, "DrawModeConstants" },
    { "vbMergeNotPen", 12, "DrawModeConstants" },
    { "vbCopyPen", 13, "DrawModeConstants" },
    { "vbMergePenNot", 14, "DrawModeConstants" },
    { "vbMergePen", 15, "DrawModeConstants" },
    { "vbWhiteness", 16, "DrawModeConstants" },
    { "vbSolid", 0, "DrawStyleConstants" },
    { "vbDash", 1, "DrawStyleConstants" },
    { "vbDot", 2, "DrawStyleConstants" },
    { "vbDashDot", 3, "DrawStyleConstants" },
    { "vbDashDotDot", 4, "DrawStyleConstants" },
    { "vbInvisible", 5, "DrawStyleConstants" },
    { "vbInsideSolid", 6, "DrawStyleConstants" },
    { "vbFSSolid", 0, "FillStyleConstants" },
    { "vbFSTransparent", 1, "FillStyleConstants" },
    { "vbHorizontalLine", 2, "FillStyleConstants" },
    { "vbVerticalLine", 3, "FillStyleConstants" },
    { "vbUpwardDiagonal", 4, "FillStyleConstants" },
    { "vbDownwardDiagonal", 5, "FillStyleConstants" },
    { "vbCross", 6, "FillStyleConstants" },
    { "vbDiagonalCross", 7, "FillStyleConstants" },
    { "vbShapeRectangle", 0, "ShapeConstants" },
    { "vbShapeSquare", 1, "ShapeConstants" },
    { "vbShapeOval", 2, "ShapeConstants" },
    { "vbShapeCircle", 3, "ShapeConstants" },
    { "vbShapeRoundedRectangle", 4, "ShapeConstants" },
    { "vbShapeRoundedSquare", 5, "ShapeConstants" },
    { "vbShiftMask", 1, "ShiftConstants" },
    { "vbCtrlMask", 2, "ShiftConstants" },
    { "vbAltMask", 4, "ShiftConstants" },
    { "vbLeftButton", 1, "MouseButtonConstants" },
    { "vbRightButton", 2, "MouseButtonConstants" },
    { "vbMiddleButton", 4, "MouseButtonConstants" },
    { "vbCFText", 1, "ClipBoardConstants" },
    { "vbCFBitmap", 2, "ClipBoardConstants" },
    { "vbCFMetafile", 3, "ClipBoardConstants" },
    { "vbCFDIB", 8, "ClipBoardConstants" },
    { "vbCFPalette", 9, "ClipBoardConstants" },
    { "vbCFEMetafile", 14, "ClipBoardConstants" },
    { "vbCFFiles", 15, "ClipBoardConstants" },
    { "vbCFLink", -16640, "ClipBoardConstants" },
    { "vbCFRTF", -16639, "ClipBoardConstants" },
    { "vbUnchecked", 0, "CheckBoxConstants" },
    { "vbChecked", 1, "CheckBoxConstants" },
    { "vbGrayed", 2, "CheckBoxConstants" },
    { "vbButtonStandard", 0, "ButtonConstants" },
    { "vbButtonGraphical", 1, "ButtonConstants" },
    { "vbListBoxStandard", 0, "ListBoxConstants" },
    { "vbListBoxCheckbox", 1, "ListBoxConstants" },
    { "vbComboDropdown", 0, "ComboBoxConstants" },
    { "vbComboSimple", 1, "ComboBoxConstants" },
    { "vbComboDropdownList", 2, "ComboBoxConstants" },
    { "vbMultiSelectNone", 0, "MultiSelectConstants" },
    { "vbMultiSelectSimple", 1, "MultiSelectConstants" },
    { "vbMultiSelectExtended", 2, "MultiSelectConstants" },
    { "vbSBNone", 0, "ScrollBarConstants" },
    { "vbHorizontal", 1, "ScrollBarConstants" },
    { "vbVertical", 2, "ScrollBarConstants" },
    { "vbBoth", 3, "ScrollBarConstants" },
    { "vbBringToFront", 0, "ZOrderConstants" },
    { "vbSendToBack", 1, "ZOrderConstants" },
    { "vbResBitmap", 0, "LoadResConstants" },
    { "vbResIcon", 1, "LoadResConstants" },
    { "vbResCursor", 2, "LoadResConstants" },
    { "vbLinkNone", 0, "LinkModeConstants" },
    { "vbLinkAutomatic", 1, "LinkModeConstants" },
    { "vbLinkManual", 2, "LinkModeConstants" },
    { "vbLinkNotify", 3, "LinkModeConstants" },
    { "vbOLEDragManual", 0, "OLEDragConstants" },
    { "vbOLEDragAutomatic", 1, "OLEDragConstants" },
    { "vbOLEDropNone", 0, "OLEDropConstants" },
    { "vbOLEDropManual", 1, "OLEDropConstants" },
    { "vbOLEDropAutomatic", 2, "OLEDropConstants" },
    { "vbDropEffectNone", 0, "OLEDropEffectConstants" },
    { "vbDropEffectCopy", 1, "OLEDropEffectConstants" },
    { "vbDropEffectMove", 2, "OLEDropEffectConstants" },
    { "vbDropEffectScroll", -2147483647 - 1, "OLEDropEffectConstants" },
    { "vbPopupMenuLeftAlign", 0, "MenuControlConstants" },
    { "vbPopupMenuLeftButton", 0, "MenuControlConstants" },
    { "vbPopupMenuRightButton", 2, "MenuControlConstants" },
    { "vbPopupMenuCenterAlign", 4, "MenuControlConstants" },
    { "vbPopupMenuRightAlign", 8, "MenuControlConstants" },
    { "vbPicTypeNone", 0, "PictureTypeConstants" },
    { "vbPicTypeBitmap", 1, "PictureTypeConstants" },
    { "vbPicTypeMetafile", 2, "PictureTypeConstants" },
    { "vbPicTypeIcon", 3, "PictureTypeConstants" },
    { "vbPicTypeEMetafile", 4, "PictureTypeConstants" },
    { "vbPaletteModeHalftone", 0, "PaletteModeConstants" },
    { "vbPaletteModeUseZOrder", 1, "PaletteModeConstants" },
    { "vbPaletteModeCustom", 2, "PaletteModeConstants" },
    { "vbPaletteModeContainer", 3, "PaletteModeConstants" },
    { "vbPaletteModeNone", 4, "PaletteModeConstants" },
    { "vbPaletteModeObject", 5, "PaletteModeConstants" },
    { "vbDstInvert", 0x550009, "RasterOpConstants" },
    { "vbMergeCopy", 0xC000CA, "RasterOpConstants" },
    { "vbMergePaint", 0xBB0226, "RasterOpConstants" },
    { "vbNotSrcCopy", 0x330008, "RasterOpConstants" },
    { "vbNotSrcErase", 0x1100A6, "RasterOpConstants" },
    { "vbPatCopy", 0xF00021, "RasterOpConstants" },
    { "vbPatInvert", 0x5A0049, "RasterOpConstants" },
    { "vbPatPaint", 0xFB0A09, "RasterOpConstants" },
    { "vbSrcAnd", 0x8800C6, "RasterOpConstants" },
    { "vbSrcCopy", 0xCC0020, "RasterOpConstants" },
    { "vbSrcErase", 0x440328, "RasterOpConstants" },
    { "vbSrcInvert", 0x660046, "RasterOpConstants" },
    { "vbSrcPaint", 0xEE0086, "RasterOpConstants" },
    { "vbPRORPortrait", 1, "PrinterObjectConstants" },
    { "vbPRORLandscape", 2, "PrinterObjectConstants" },
    { "vbPRPQDraft", -1, "PrinterObjectConstants" },
    { "vbPRPQLow", -2, "PrinterObjectConstants" },
    { "vbPRPQMedium", -3, "PrinterObjectConstants" },
    { "vbPRPQHigh", -4, "PrinterObjectConstants" },
    { "vbPRCMMonochrome", 1, "PrinterObjectConstants" },
    { "vbPRCMColor", 2, "PrinterObjectConstants" },
    { "vbPRDPSimplex", 1, "PrinterObjectConstants" },
    { "vbPRDPHorizontal", 2, "PrinterObjectConstants" },
    { "vbPRDPVertical", 3, "PrinterObjectConstants" },
    { "vbPRPSLetter", 1, "PrinterObjectConstants" },
    { "vbPRPSLegal", 5, "PrinterObjectConstants" },
    { "vbPRPSA4", 9, "PrinterObjectConstants" },
    { "vbLogEventTypeError", 1, "LogEventTypeConstants" },
    { "vbLogEventTypeWarning", 2, "LogEventTypeConstants" },
    { "vbLogEventTypeInformation", 4, "LogEventTypeConstants" },
};

// Whether the text starts with the word and a dot, in any case; the rest after them.
bool strip(QStringView &text, QLatin1StringView word)
{
    // The length is tested first because text[word.size()] would otherwise read past the end of a
    // text such as "VBRUN" alone. On false the text is left as it was, which findVb6Constant
    // counts on when it goes on with the unstripped name.
    if (text.size() <= word.size() || text[word.size()] != u'.' || !isName(text.first(word.size()), word))
        return false;
    // One more than the word, to drop the dot too: "VBRUN.vbModal" becomes "vbModal". The view is
    // only moved; the characters stay the caller's.
    text = text.sliced(word.size() + 1);
    return true;
}

} // namespace

// Null when the table does not hold the name. A constant that is found may still be of no use to
// MsgBox: otherVba tells, and its value is then an empty one. Blanks around the dot and a leading
// VBA. are not taken off here; answerNamed and Evaluator::name do that before they ask.
const Constant *findConstant(QStringView name) { return constants().find(name); }

const Vb6Constant *findVb6Constant(QStringView name)
{
    // VBRUN.vbHourglass, VBRUN.MousePointerConstants.vbHourglass.
    const bool library = strip(name, "vbrun"_L1);
    for (const Vb6Constant &c : kVb6Constants) {
        // Started afresh from name for each entry, because strip shortens rest when the group
        // fits.
        QStringView rest = name;
        // The group is accepted after VBRUN only, and only the entry's own:
        // VBRUN.DragConstants.vbHourglass finds nothing, as vbHourglass belongs to
        // MousePointerConstants, and neither does MousePointerConstants.vbHourglass without the
        // library. The group may be left out, since a strip that fails leaves rest as it is.
        if (library)
            strip(rest, QLatin1StringView(c.group));
        if (isName(rest, QLatin1StringView(c.name)))
            return &c;
    }
    return nullptr;
}

int answerNamed(QStringView name)
{
    // Blanks may stand around the dots in code, while the table's keys have none: "VbMsgBoxResult
    // . vbNo" is looked up as "VbMsgBoxResult.vbNo".
    QString key = name.toString().remove(u' ').remove(u'\t');
    // One pass in this order takes off several libraries in a row:
    // Microsoft.VisualBasic.MsgBoxResult.Cancel loses microsoft. first and visualbasic. next,
    // which leaves a key the table has. With the last two swapped, visualbasic. would stay in
    // front and the name would not be found.
    for (QLatin1StringView library : { "vba."_L1, "microsoft."_L1, "visualbasic."_L1 })
        if (key.startsWith(library, Qt::CaseInsensitive))
            key.remove(0, library.size());
    // The range alone would not do in the test below: vbYesNo is 4 and lies between 1 and 7, but
    // it was entered without an answer bit, whereas vbRetry, also 4, has bit 4 set.
    const Constant *c = findConstant(key);
    // An answer is 1 to 7, each its own bit of answers; a style constant (vbExclamation, 48) is none.
    if (!c || c->value.is != Value::Is::Number || c->value.number < 1 || c->value.number > 7
        || c->value.answers != (1u << c->value.number))
        return 0;
    return int(c->value.number);
}

QString answerNote(int answer)
{
    const QString name = answerConstant(MessageBoxResult(answer));
    QString note = QStringLiteral("%1 is an answer of MsgBox, not a style: it counts as %2").arg(name).arg(answer);
    // Adds what the number means as a style, if a set of buttons has that value. For vbCancel,
    // which is 2, the note goes on with "which is vbAbortRetryIgnore"; with no such set it ends
    // after the number.
    for (const StyleConstant &c : styleConstants())
        if (c.field == StyleField::Set && c.value == std::uint32_t(answer))
            note += u", which is "_s + QLatin1StringView(c.name);
    return note;
}

// Expects the icons of a sum in v.icons, as steps of mb::IconError, and in icon the value the sum
// really selects. For vbCritical + vbQuestion that is 16 + 32 = 48, so the note names those two
// and says that the box shows Exclamation.
QString iconSumNote(const Value &v, std::uint32_t icon)
{
    // Finds the name of an icon by its value; the view is empty when no icon constant has it.
    const auto nameOf = [](std::uint32_t value) -> QLatin1StringView {
        for (const StyleConstant &c : styleConstants())
            if (c.field == StyleField::Icon && c.value == value)
                return QLatin1StringView(c.name);
        return {};
    };
    const QLatin1StringView first = nameOf(v.icons[0] * mb::IconError);
    // A second slot of 0 is read as the first icon added again: vbCritical + vbCritical leaves one
    // step to name, and the note gives it twice.
    const QLatin1StringView second = nameOf((v.icons[1] ? v.icons[1] : v.icons[0]) * mb::IconError);
    const QLatin1StringView shown = nameOf(icon);
    // sliced(2) drops the vb in front, so icon has to be the value of a named icon constant:
    // sliced requires at least two characters.
    return QStringLiteral("%1 + %2 adds two icons; the box shows %3").arg(first, second, shown.sliced(2));
}

} // namespace tarnwell
