/*
 * Resolves the names of VBA and VB.NET constants to values, and words the notes on answers and
 * summed icons. One table is filled and sorted on first use and only read from then on;
 * findConstant searches it and hands out pointers into it. answerNamed uses the same lookup after
 * taking off blanks and library names, and tells an answer from a style by the bit its entry
 * carries. The two note functions leave the table alone and go through styleConstants() to turn
 * numbers back into names.
 */
#include "reader/constants.h"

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
    // The groups may be added in any order, since the sort comes last. A library prefix such as
    // VBA. is not stored: callers take it off before they look a name up, so only the prefixes of
    // enums and modules appear here.
    ConstantTable()
    {
        const auto text = [this](const char *name, QString value) {
            Value v;
            v.is = Value::Is::Text;
            v.text = std::move(value);
            add(name, v);
        };
        for (const char *prefix : { "", "constants." }) {
            // The string p returns lives until the end of the full expression, so its c_str() is
            // good for the call to text, and add copies the name within that call.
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
            // One character with code 0, not an empty text.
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

        // answer and icon record what kind of constant a number came from, which the number cannot
        // tell: vbOK and vbOKCancel are both 1. 0 stands for neither.
        const auto number = [this](const std::string &name, std::int64_t n, int answer = 0, int icon = 0) {
            Value v;
            v.is = Value::Is::Number;
            v.number = n;
            // One bit for each answer: vbYes, 6, gives 1 << 6 = 64, and vbNo, 7, gives 128, the
            // highest bit a std::uint8_t has.
            if (answer)
                v.answers = std::uint8_t(1u << answer);
            if (icon) {
                v.iconTerms = 1;
                v.icons = { std::uint8_t(icon), 0 };
            }
            add(name, v);
        };
        for (const StyleConstant &c : styleConstants()) {
            if (c.name[0] == '&')
                continue; // a value, written where VBA has no name
            // Icons are kept as multiples of mb::IconError so that they fit a byte: vbExclamation
            // is 48 / 16 = 3. iconSumNote multiplies them back.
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
            // Holds for a value made of icon bits alone. The last test keeps out okonly, whose 0
            // passes the mask as well.
            const bool icon = (value & mb::IconMask) == value && value;
            number(std::string("msgboxstyle.") + name, value, 0, icon ? int(value / mb::IconError) : 0);
        }
        static constexpr const char *netAnswers[] = { "ok", "cancel", "abort", "retry", "ignore", "yes", "no" };
        // netAnswers follows the numbers of the results, from Ok, 1, to No, 7, so answer - 1 is
        // the index; the enum and the array have to stay in step.
        for (int answer = int(MessageBoxResult::Ok); answer <= int(MessageBoxResult::No); ++answer) {
            const std::string name = lower(answerConstant(MessageBoxResult(answer)).toStdString());
            for (const char *prefix : { "", "vbmsgboxresult.", "constants." })
                number(prefix + name, answer, answer);
            number(std::string("msgboxresult.") + netAnswers[answer - 1], answer, answer);
        }
        for (const char *name : { "true", "false" }) {
            Value v;
            v.is = Value::Is::Boolean;
            // True is -1 in VBA, all bits set, so the evaluator can work out Not as a plain
            // complement: ~-1 is 0.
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
        // find searches by halves and relies on this order, so every entry has to be added before
        // this line. The sort is not stable: of two entries with the same name, either could be
        // the one found.
        std::sort(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    // The constant of a name, qualified or not ("vbYesNo", "MsgBoxStyle.YesNo"), in any case.
    const Constant *find(QStringView name) const
    {
        // The name is folded into a buffer on the stack, which spares an allocation. Names of 64
        // characters or more are turned away before anything is written, and no closing zero is
        // needed because key carries the length.
        char buffer[64];
        if (name.size() >= qsizetype(sizeof buffer))
            return nullptr;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            // Cutting such a character down to a char could turn it into a letter that matches, so
            // the name is given up instead.
            if (c > 0x7F)
                return nullptr;
            buffer[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        const std::string_view key(buffer, std::size_t(name.size()));
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
            [](const auto &entry, std::string_view k) { return std::string_view(entry.first) < k; });
        // For a name that is not in the table, lower_bound gives its neighbour or the end, hence
        // both tests.
        return it != m_entries.end() && it->first == key ? &it->second : nullptr;
    }

private:
    static std::string lower(std::string s)
    {
        for (char &c : s)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }
    // Folds the name to the form find searches for. The list of VBA's other constants is pushed
    // without this step and has to be written in lower case.
    void add(const std::string &name, const Value &v) { m_entries.push_back({ lower(name), Constant { v } }); }

    std::vector<std::pair<std::string, Constant>> m_entries;
};

// Built by the first call, which C++ makes safe between threads. Nothing changes the table
// afterwards, so the pointers find returns stay valid.
const ConstantTable &constants()
{
    static const ConstantTable table;
    return table;
}

} // namespace

const Constant *findConstant(QStringView name) { return constants().find(name); }

// Blanks go first, so "VBA . vbYes" becomes "VBA.vbYes", then "vbYes", and gives 6. Each library
// is tried once in the order listed, which takes Microsoft.VisualBasic. off in two steps.
int answerNamed(QStringView name)
{
    QString key = name.toString().remove(u' ').remove(u'\t');
    for (QLatin1StringView library : { "vba."_L1, "microsoft."_L1, "visualbasic."_L1 })
        if (key.startsWith(library, Qt::CaseInsensitive))
            key.remove(0, library.size());
    // The number alone does not settle it: vbCancel and vbAbortRetryIgnore are both 2, but only
    // the first has the bit 1 << 2 = 4 in answers.
    const Constant *c = findConstant(key);
    // An answer is 1 to 7, each its own bit of answers; a style constant (vbExclamation, 48) is none.
    if (!c || c->value.is != Value::Is::Number || c->value.number < 1 || c->value.number > 7
        || c->value.answers != (1u << c->value.number))
        return 0;
    return int(c->value.number);
}

// For vbOK the note gives the number 1 and then vbOKCancel, the button set with the same value.
// Without such a set it ends at the number.
QString answerNote(int answer)
{
    const QString name = answerConstant(MessageBoxResult(answer));
    QString note = QStringLiteral("%1 is an answer of MsgBox, not a style: it counts as %2").arg(name).arg(answer);
    for (const StyleConstant &c : styleConstants())
        if (c.field == StyleField::Set && c.value == std::uint32_t(answer))
            note += u", which is "_s + QLatin1StringView(c.name);
    return note;
}

// Icons 1 and 2 in v become 16 and 32, vbCritical and vbQuestion; with 48 as icon the note says
// that the box shows Exclamation.
QString iconSumNote(const Value &v, std::uint32_t icon)
{
    const auto nameOf = [](std::uint32_t value) -> QLatin1StringView {
        for (const StyleConstant &c : styleConstants())
            if (c.field == StyleField::Icon && c.value == value)
                return QLatin1StringView(c.name);
        return {};
    };
    const QLatin1StringView first = nameOf(v.icons[0] * mb::IconError);
    // A second place of 0 means there is no other icon to name, so the first is named twice.
    const QLatin1StringView second = nameOf((v.icons[1] ? v.icons[1] : v.icons[0]) * mb::IconError);
    // icon has to be the value of a named icon: for any other, nameOf gives an empty name, and
    // sliced(2), which drops the "vb", would reach past its end.
    const QLatin1StringView shown = nameOf(icon);
    return QStringLiteral("%1 + %2 adds two icons; the box shows %3").arg(first, second, shown.sliced(2));
}

} // namespace tarnwell
