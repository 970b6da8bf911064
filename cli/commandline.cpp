#include "cli/commandline.h"

#include "cli/check.h"
#include "cli/json.h"
#include "cli/streams.h"

#include "reader/readback.h"
#include "source/filename.h"
#include "source/officedocument.h"
#include "source/sourcefile.h"
#include "statement/codeforms.h"
#include "statement/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarnwell {
namespace {

// A name on the command line and the value it stands for.
template <class T> struct Word {
    const char *name;
    T value;
};

using Style = std::variant<IconStyle, SpecialStyle>;
constexpr Word<Style> kStyleWords[] = { { "none", IconStyle::NoIcon }, { "critical", IconStyle::Critical },
    { "question", IconStyle::Question }, { "exclamation", IconStyle::Exclamation },
    { "information", IconStyle::Information }, { "caption-icon", SpecialStyle::CaptionIcon },
    { "caption-no-icon", SpecialStyle::CaptionNoIcon }, { "help", SpecialStyle::IncludeHelp } };
constexpr Word<ButtonSet> kButtonWords[] = { { "ok", ButtonSet::Ok }, { "ok-cancel", ButtonSet::OkCancel },
    { "abort-retry-ignore", ButtonSet::AbortRetryIgnore }, { "yes-no-cancel", ButtonSet::YesNoCancel },
    { "yes-no", ButtonSet::YesNo }, { "retry-cancel", ButtonSet::RetryCancel } };
constexpr Word<CodeForm> kFormWords[]
    = { { "statement", CodeForm::Statement }, { "if", CodeForm::IfThen }, { "select", CodeForm::SelectCase } };
constexpr Word<MessageBoxResult> kAnswerWords[] = { { "ok", MessageBoxResult::Ok },
    { "cancel", MessageBoxResult::Cancel }, { "abort", MessageBoxResult::Abort }, { "retry", MessageBoxResult::Retry },
    { "ignore", MessageBoxResult::Ignore }, { "yes", MessageBoxResult::Yes }, { "no", MessageBoxResult::No } };

template <class T, std::size_t N>
QString wordList(const Word<T> (&words)[N], QStringView separator = u", ", bool (*which)(const T &) = nullptr)
{
    QStringList names;
    for (const Word<T> &w : words)
        if (!which || which(w.value))
            names << QLatin1StringView(w.name);
    return names.join(separator);
}

template <class T, std::size_t N> std::optional<T> lookUp(const Word<T> (&words)[N], const QString &name)
{
    for (const Word<T> &w : words)
        if (name == QLatin1StringView(w.name))
            return w.value;
    return std::nullopt;
}

template <class T, std::size_t N> QString nameOf(const Word<T> (&words)[N], T value)
{
    for (const Word<T> &w : words)
        if (w.value == value)
            return QLatin1StringView(w.name);
    Q_UNREACHABLE();
}

// Refused arguments: the one line that says which option and why.
struct Refusal {
    QString line;
};

// The options, each one object: the parser, the refusals and --help all name an option through
// it, so that no option's name is written twice.
struct Options {
    const QCommandLineOption write { QStringLiteral("write") };
    const QCommandLineOption read { QStringLiteral("read") };
    const QCommandLineOption style { QStringLiteral("style"), QString(), QStringLiteral("STYLE") };
    const QCommandLineOption buttons { QStringLiteral("buttons"), QString(), QStringLiteral("SET") };
    const QCommandLineOption message { QStringLiteral("message"), QString(), QStringLiteral("TEXT") };
    const QCommandLineOption title { QStringLiteral("title"), QString(), QStringLiteral("TEXT") };
    const QCommandLineOption form { QStringLiteral("form"), QString(), QStringLiteral("FORM") };
    const QCommandLineOption answer { QStringLiteral("answer"), QString(), QStringLiteral("ANSWER") };
    const QCommandLineOption ascii { QStringLiteral("ascii") };
    const QCommandLineOption defaultButton { QStringLiteral("default"), QString(), QStringLiteral("N") };
    const QCommandLineOption systemModal { QStringLiteral("system-modal") };
    const QCommandLineOption help { { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") } };
    const QCommandLineOption version { { QStringLiteral("v"), QStringLiteral("version") } };
    const CheckCommandOptions checks {};

    QList<QCommandLineOption> all() const
    {
        return QList<QCommandLineOption> { write, read, style, buttons, message, title, form, answer, ascii,
            defaultButton, systemModal, help, version }
        + checks.all();
    }
    // Ours that the toolkit also takes with one dash (-style fusion, -title T): as the first
    // argument, with one dash, they are the toolkit's and open the window.
    QList<QCommandLineOption> toolkitsToo() const { return { style, title }; }

    std::optional<QCommandLineOption> named(const QString &name) const
    {
        for (const QCommandLineOption &option : all())
            if (option.names().contains(name))
                return option;
        return std::nullopt;
    }
};

// What a mode takes after its options: no word, one it may go without, or one or more.
enum class Words { None, Optional, Some };

// An option a mode takes. `needs`: the option of the same mode it goes with (--ascii with --fix),
// in whose brackets the usage line shows it; `value`: the usage line's words for its value, where
// not its value name.
struct ModeOption {
    const QCommandLineOption *option;
    bool required = false;
    const QCommandLineOption *needs = nullptr;
    QString value = {};
};

// A mode of the command line, one row: the option that picks it, the options it takes, the words
// after them and what runs it. --help's usage lines and the refusals of options that do not go
// together are made from the rows, so that a new mode is one row more.
struct Mode {
    const QCommandLineOption *option;
    QList<ModeOption> options = {};
    Words words = Words::None;
    const char *wordName = "";
    bool texts = true; // its arguments are texts, refused where not UTF-8; --check's paths are the system's bytes
    int (*run)(const QCommandLineParser &, const Options &, const QStringList &words);
};

// One of our long options written with one dash: the word of that option, or nothing. With one
// dash the parser would take it, and, as the first argument, the window would take it for the
// toolkit's and ignore it: it is refused instead.
std::optional<QCommandLineOption> oneDashed(const QString &argument, const Options &o)
{
    if (!argument.startsWith(u'-') || argument.startsWith(QStringLiteral("--")))
        return std::nullopt;
    const QString word = argument.mid(1).section(u'=', 0, 0);
    if (word.size() < 2)
        return std::nullopt;
    return o.named(word);
}

// The first argument that is one of our long options with one dash, refused with the right
// spelling. The values of options (--message -read) are texts and are skipped.
std::optional<Refusal> oneDashRefusal(const QStringList &arguments, const Options &o)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QStringLiteral("--"))
            break;
        if (const std::optional<QCommandLineOption> option = oneDashed(argument, o))
            return Refusal { argument.section(u'=', 0, 0) + QStringLiteral(": did you mean ") + dashed(*option)
                + u'?' };
        if (!argument.startsWith(u'-') || argument.contains(u'='))
            continue;
        const std::optional<QCommandLineOption> option
            = o.named(argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1));
        if (option && !option->valueName().isEmpty())
            ++i;
    }
    return std::nullopt;
}

// An option of the usage line with its value, and the options that go with it inside its
// brackets; in brackets itself unless the mode needs it.
QString usageItem(const Mode &mode, const ModeOption &entry)
{
    QString item = dashed(*entry.option);
    if (const QString value = entry.value.isEmpty() ? entry.option->valueName() : entry.value; !value.isEmpty())
        item += u' ' + value;
    for (const ModeOption &inner : mode.options)
        if (inner.needs && inner.needs->names() == entry.option->names())
            item += u' ' + usageItem(mode, inner);
    return entry.required ? item : u'[' + item + u']';
}

// A mode's usage, wrapped at the width of --help under the first option.
QString usageLines(const Mode &mode)
{
    QStringList items;
    for (const ModeOption &entry : mode.options)
        if (!entry.needs)
            items << usageItem(mode, entry);
    const QString word = QLatin1StringView(mode.wordName);
    if (mode.words == Words::Optional)
        items << u'[' + word + u']';
    else if (mode.words == Words::Some)
        items << word + QStringLiteral("...");
    QString line = QStringLiteral("       tarnwell ") + dashed(*mode.option), lines;
    const QString indent(line.size() + 1, u' ');
    for (const QString &item : items) {
        if (line.size() + 1 + item.size() > kHelpWidth) {
            lines += line + u'\n';
            line = indent + item;
        } else {
            line += u' ' + item;
        }
    }
    return lines + line + u'\n';
}

QString helpText(const Options &o, const QList<Mode> &modes)
{
    // A row of the option lists: the option's names and value, then from column 20 what it does;
    // a row of its own for each line of that.
    const QString indent(19, u' ');
    const auto row = [&indent](const QCommandLineOption &option, const QStringList &lines) {
        QStringList names;
        for (const QString &name : option.names())
            if (name.size() > 1 || name.front().isLetter())
                names << (name.size() > 1 ? QStringLiteral("--") : QStringLiteral("-")) + name;
        QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            head += u' ' + option.valueName();
        return head.leftJustified(indent.size() - 1) + u' ' + lines.join(u'\n' + indent) + u'\n';
    };
    const auto styles = [](bool (*which)(const Style &)) { return wordList(kStyleWords, u" | ", which); };
    const QString statement = nameOf(kFormWords, CodeForm::Statement), ifThen = nameOf(kFormWords, CodeForm::IfThen),
                  select = nameOf(kFormWords, CodeForm::SelectCase);

    QString usage = QStringLiteral("Usage: tarnwell                 opens the window\n");
    for (const Mode &mode : modes)
        usage += usageLines(mode);
    // The language server starts before these options are read: it has no row of its own.
    usage += QStringLiteral("       tarnwell --lsp           a language server for editors, on standard input and "
                            "output\n");
    return usage + u'\n'
        + QStringLiteral("%1 prints the Visual Basic code the window writes for the same choices.\n")
              .arg(dashed(o.write))
        + row(o.style,
            { QStringLiteral("%1    (needs %2)")
                    .arg(
                        styles([](const Style &s) { return std::holds_alternative<IconStyle>(s); }), dashed(o.buttons)),
                QStringLiteral("%1    (the style fixes the buttons)").arg(styles([](const Style &s) {
                    return std::holds_alternative<SpecialStyle>(s);
                })) })
        + row(o.buttons, { wordList(kButtonWords, u" | ") })
        + row(o.message, { QStringLiteral("the prompt (the OK buttons need one, as in the window)") })
        + row(o.title, { QStringLiteral("the title") })
        + row(o.form,
            { QStringLiteral("%1 (the default), %2 (If ... Then on one answer), %3 (Select Case)")
                    .arg(statement, ifThen, select) })
        + row(o.answer,
            { QStringLiteral("%1: the answer %2 %3 tests;").arg(wordList(kAnswerWords, u" | "), dashed(o.form), ifThen),
                QStringLiteral("the first button of the set when left out") })
        + row(o.ascii, { QStringLiteral("every character outside printable ASCII as ChrW(n), for the VBA editor") })
        + row(o.defaultButton,
            { QStringLiteral("the default button, 1 to 4 from the left, Help counted as one (vbDefaultButtonN);"),
                QStringLiteral("the first when left out") })
        + row(o.systemModal, { QStringLiteral("a box that stays above every window (vbSystemModal)") })
        + QStringLiteral(
            "\n"
            "%1 reads the first MsgBox call of the code in FILE (in its BOM's encoding, UTF-8 or the Windows\n"
            "code page it was saved in), or on standard input to its end (UTF-8) when FILE is left out, and\n"
            "prints on one line a JSON object: prompt, buttons and title (null where unknown or left out),\n"
            "the constants the Buttons value is made of, Tarnwell's statement for the same box and what it\n"
            "leaves out, an error that says which parts only the running program knows, and the line and\n"
            "column of the call.\n"
            "\n")
              .arg(dashed(o.read))
        + row(o.help, { QStringLiteral("this text") }) + row(o.version, { QStringLiteral("the version") })
        + QStringLiteral("\n"
                         "Exit status: 0 done; 2 an argument was wrong, or the code or the output could not be read\n"
                         "or written (one line on standard error). %1: 0 the call read whole; 1 a call with parts\n"
                         "only the running program knows; 3 no MsgBox call, or code it cannot read (the JSON error\n"
                         "says why).\n")
              .arg(dashed(o.read))
        + checkHelp(o.checks, o.ascii);
}

// The text of UTF-8 bytes, or nothing where they are not UTF-8 (a sequence cut short included):
// texts must reach the code as typed, so they are refused rather than mended.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<Refusal> notUtf8(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return std::nullopt; // Windows hands the arguments over as UTF-16
#else
    for (int i = 1; i < argc; ++i) {
        if (strictUtf8(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i])))))
            continue;
        QString option = QString::fromUtf8(argv[i]).section(u'=', 0, 0);
        if (!option.startsWith(u'-') && i > 1)
            option = QString::fromUtf8(argv[i - 1]);
        if (!option.startsWith(u'-'))
            return Refusal { QStringLiteral("argument ") + QString::number(i) + QStringLiteral(" is not valid UTF-8") };
        return Refusal { option + QStringLiteral(": the text is not valid UTF-8") };
    }
    return std::nullopt;
#endif
}

struct WriteRequest {
    CodeForm form = CodeForm::Statement;
    CodeRequest code;
};

std::variant<WriteRequest, Refusal> writeRequest(const QCommandLineParser &parser, const Options &o)
{
    const auto refusal = [](const QString &line) { return Refusal { line }; };
    if (!parser.isSet(o.style))
        return refusal(QStringLiteral("%1 needs %2 (%3)").arg(dashed(o.write), dashed(o.style), wordList(kStyleWords)));
    const QString styleName = parser.value(o.style);
    const std::optional<Style> style = lookUp(kStyleWords, styleName);
    if (!style)
        return refusal(dashed(o.style) + QStringLiteral(": '") + styleName + QStringLiteral("' is not a style (")
            + wordList(kStyleWords) + u')');

    WriteRequest request;
    const bool buttonsGiven = parser.isSet(o.buttons);
    if (const auto *special = std::get_if<SpecialStyle>(&*style)) {
        if (buttonsGiven)
            return refusal(dashed(o.buttons) + QStringLiteral(": the style ") + styleName
                + QStringLiteral(" comes with its own buttons; leave ") + dashed(o.buttons) + QStringLiteral(" out"));
        request.code.recipe = recipeFor(*special);
    } else {
        if (!buttonsGiven)
            return refusal(dashed(o.style) + u' ' + styleName + QStringLiteral(" needs ") + dashed(o.buttons)
                + QStringLiteral(" (") + wordList(kButtonWords) + u')');
        const QString setName = parser.value(o.buttons);
        const std::optional<ButtonSet> buttons = lookUp(kButtonWords, setName);
        if (!buttons)
            return refusal(dashed(o.buttons) + QStringLiteral(": '") + setName
                + QStringLiteral("' is not a button set (") + wordList(kButtonWords) + u')');
        request.code.recipe = recipeFor(*buttons, std::get<IconStyle>(*style));
    }
    const ButtonSet buttons = buttonSetOf(request.code.recipe.previewStyle);

    request.code.message = parser.value(o.message);
    request.code.title = parser.value(o.title);
    if (buttons == ButtonSet::Ok && request.code.message.isEmpty() && std::holds_alternative<IconStyle>(*style))
        return refusal(QStringLiteral("%1: the OK buttons need a message, as in the window").arg(dashed(o.message)));

    if (parser.isSet(o.form)) {
        const QString formName = parser.value(o.form);
        const std::optional<CodeForm> form = lookUp(kFormWords, formName);
        if (!form)
            return refusal(dashed(o.form) + QStringLiteral(": '") + formName + QStringLiteral("' is not a form (")
                + wordList(kFormWords) + u')');
        if (!formFits(*form, buttons))
            return refusal(
                dashed(o.form) + u' ' + formName + QStringLiteral(": a box with OK alone has no answer to test"));
        request.form = *form;
    }

    const QList<MessageBoxResult> answers = answersOf(buttons);
    request.code.answer = answers.first();
    if (parser.isSet(o.answer)) {
        if (request.form != CodeForm::IfThen)
            return refusal(dashed(o.answer) + QStringLiteral(" goes with ") + dashed(o.form) + u' '
                + nameOf(kFormWords, CodeForm::IfThen));
        const QString answerName = parser.value(o.answer);
        const std::optional<MessageBoxResult> answer = lookUp(kAnswerWords, answerName);
        if (!answer)
            return refusal(dashed(o.answer) + QStringLiteral(": '") + answerName
                + QStringLiteral("' is not an answer (") + wordList(kAnswerWords) + u')');
        if (!answers.contains(*answer)) {
            QStringList theirs;
            for (MessageBoxResult a : answers)
                theirs << nameOf(kAnswerWords, a);
            return refusal(dashed(o.answer) + QStringLiteral(": the buttons ") + nameOf(kButtonWords, buttons)
                + QStringLiteral(" give no '") + answerName + QStringLiteral("' (they give ")
                + theirs.join(QStringLiteral(", ")) + u')');
        }
        request.code.answer = *answer;
    }
    if (parser.isSet(o.ascii))
        request.code.spelling = Spelling::AsciiChrW;
    if (parser.isSet(o.systemModal))
        request.code.extras.flags |= mb::SystemModal;
    if (parser.isSet(o.defaultButton)) {
        const QString number = parser.value(o.defaultButton);
        const int button = number.size() == 1 ? number.front().unicode() - u'0' : -1;
        if (button < 1 || button > 4)
            return refusal(dashed(o.defaultButton) + QStringLiteral(": '") + number
                + QStringLiteral("' is not a button's number (1 to 4)"));
        const std::uint32_t style = styleWithExtras(request.code.recipe, request.code.extras);
        if (button > buttonCount(style))
            return refusal(dashed(o.defaultButton) + u' ' + number + QStringLiteral(": the box has ")
                + QString::number(buttonCount(style)) + QStringLiteral(" buttons")
                + ((style & mb::Help) ? QStringLiteral(", Help among them") : QString()));
        request.code.extras.defaultButton = button;
    }
    return request;
}

} // namespace

namespace {

// --read's exit statuses besides 0 (read whole) and 2 (a wrong argument, a failed read or write).
constexpr int kPartsUnknown = 1, kNoCallRead = 3;

// The reading as one line of JSON, and the exit status. Places are the line and column of the
// code as given.
std::pair<QString, int> readingJson(const CallReading &r, QStringView code)
{
    const LineIndex lines(code);
    JsonObject json;
    const auto place = [&lines, &json](qsizetype offset) {
        const LineColumn at = lines.at(offset);
        json.number("line", at.line).number("column", at.column);
    };
    if (!r.error.isEmpty()) {
        json.string("error", r.error.message);
        if (r.error.offset >= 0)
            place(r.error.offset);
        return { json.toString(), kNoCallRead };
    }
    json.string("prompt", r.call.prompt.value);
    if (r.call.buttons.value)
        json.number("buttons", *r.call.buttons.value);
    else
        json.null("buttons");
    json.string("title", r.call.title.value);
    if (r.meaning)
        json.json("parts", jsonList(r.meaning->parts));
    if (!r.odd.isEmpty())
        json.json("odd", jsonList(r.odd));
    if (r.statement) {
        json.string("statement", *r.statement);
        if (!r.dropped.isEmpty())
            json.json("dropped", jsonList(r.dropped));
    } else {
        json.string("noStatement", r.noStatement);
    }
    if (!r.unknown.isEmpty())
        json.string("error", r.unknown.join(QStringLiteral("; ")));
    place(r.call.offset);
    return { json.toString(), r.unknown.isEmpty() ? 0 : kPartsUnknown };
}

bool inputIsTerminal()
{
#if defined(Q_OS_WIN)
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode); // _isatty holds for NUL too
#else
    return ::isatty(0);
#endif
}

// The bytes of the file, or of standard input to its end; or why they could not be read.
std::variant<QByteArray, Refusal> readInput(const std::optional<QString> &path, qint64 limit)
{
    if (path) {
        QFile file;
        if (!openForReading(file, *path))
            return Refusal { QStringLiteral("cannot read ") + *path + QStringLiteral(": ") + file.errorString() };
        QString why;
        std::optional<QByteArray> bytes = readAtMost(file, limit, &why);
        if (!bytes)
            return Refusal { QStringLiteral("cannot read ") + *path + QStringLiteral(": ") + why };
        return std::move(*bytes);
    }
#if defined(Q_OS_WIN)
    const QString endOfFile = QStringLiteral("Ctrl+Z, then Enter");
#else
    const QString endOfFile = QStringLiteral("Ctrl+D");
#endif
    if (inputIsTerminal())
        tell(QStringLiteral("tarnwell: reading the code from standard input until end of file (%1)\n").arg(endOfFile));
    std::variant<QByteArray, QString> input = readStandardInput(limit);
    if (const QString *why = std::get_if<QString>(&input))
        return Refusal { *why };
    return std::get<QByteArray>(std::move(input));
}

// The code as text, or why the bytes are not text. A file is read as the VB editors wrote it (a
// BOM, UTF-8, or a Windows code page); standard input is UTF-8, as pipes and terminals carry it.
std::variant<QString, QString> decodeCode(const QByteArray &bytes, bool fromFile)
{
    if (fromFile) {
        SourceText source = decodeSource(bytes, std::nullopt);
        if (!source.error.isEmpty())
            return std::variant<QString, QString>(std::in_place_index<1>, source.error);
        return std::variant<QString, QString>(std::in_place_index<0>, std::move(source.text));
    }
    if (std::optional<QString> text = strictUtf8(bytes))
        return std::variant<QString, QString>(std::in_place_index<0>, std::move(*text));
    return std::variant<QString, QString>(std::in_place_index<1>, QStringLiteral("the input is not valid UTF-8"));
}

int readCommand(const std::optional<QString> &path, qint64 limit)
{
    const auto input = readInput(path, limit);
    if (const auto *refusal = std::get_if<Refusal>(&input))
        return refuse(refusal->line);
    const QByteArray &bytes = std::get<QByteArray>(input);
    // An Office document: the first of its modules that calls MsgBox, as its editor shows it.
    if (path
        && (isOfficeDocumentName(QFileInfo(*path).fileName()) || bytes.startsWith("PK\x03\x04")
            || bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) {
        const OfficeDocument document = readOfficeDocument(bytes, QFileInfo(*path).fileName());
        if (!document.error.isEmpty())
            return printOut(JsonObject().string("error", document.error).toString() + u'\n', kNoCallRead);
        for (const VbaModule &module : document.project ? document.project->modules : QList<VbaModule>()) {
            // Read from the editor's first line, so that the lines are the ones it numbers.
            qsizetype start = 0;
            for (int hidden = 0; hidden < module.hiddenLines && start >= 0; ++hidden)
                start = module.text.indexOf(u'\n', start) < 0 ? -1 : module.text.indexOf(u'\n', start) + 1;
            const QString code = codeOf(module.text.mid(std::max<qsizetype>(start, 0)),
                module.kind == VbaModuleKind::Standard ? SourceKind::Code : SourceKind::Designer);
            if (callsIn(code, 1).calls.isEmpty())
                continue;
            const auto [json, status] = readingJson(readBack(code), code);
            return printOut(
                QStringLiteral("{\"module\":") + jsonString(module.name) + u',' + json.mid(1) + u'\n', status);
        }
        return printOut(JsonObject()
                            .string("error", QStringLiteral("there is no MsgBox call in the document's VBA project"))
                            .toString()
                + u'\n',
            kNoCallRead);
    }
    const auto decoded = decodeCode(bytes, path.has_value());
    if (decoded.index() == 1)
        return printOut(JsonObject().string("error", std::get<1>(decoded)).toString() + u'\n', kNoCallRead);
    const QString &code = std::get<0>(decoded);
    const auto [json, status] = readingJson(readBack(code), code);
    return printOut(json + u'\n', status);
}

int writeCommand(const QCommandLineParser &parser, const Options &o, const QStringList &)
{
    const auto request = writeRequest(parser, o);
    if (const auto *refusal = std::get_if<Refusal>(&request))
        return refuse(refusal->line);
    const WriteRequest &asked = std::get<WriteRequest>(request);
    // One line end each; on Windows the text mode of the stream makes them CR LF.
    return printOut(writeCode(asked.form, asked.code, u"\n") + u'\n', 0);
}

// The modes, in the order --help shows them.
QList<Mode> modesOf(const Options &o)
{
    const CheckCommandOptions &c = o.checks;
    return {
        { .option = &o.write,
            .options = { { .option = &o.style, .required = true }, { .option = &o.buttons }, { .option = &o.message },
                { .option = &o.title }, { .option = &o.form, .value = wordList(kFormWords, u"|") },
                { .option = &o.answer }, { .option = &o.ascii }, { .option = &o.defaultButton },
                { .option = &o.systemModal } },
            .run = writeCommand },
        { .option = &o.read,
            .options = { { .option = &c.maxSize } },
            .words = Words::Optional,
            .wordName = "FILE",
            .run =
                [](const QCommandLineParser &parser, const Options &o, const QStringList &words) {
                    qint64 limit = kInputLimit;
                    if (parser.isSet(o.checks.maxSize)) {
                        const std::optional<qint64> size = sizeNamed(parser.value(o.checks.maxSize));
                        if (!size)
                            return refuse(dashed(o.checks.maxSize) + QStringLiteral(": '")
                                + parser.value(o.checks.maxSize)
                                + QStringLiteral("' is not a size (bytes, or a number of KB, MB or GB)"));
                        limit = *size;
                    }
                    return readCommand(words.isEmpty() ? std::nullopt : std::optional(words.first()), limit);
                } },
        { .option = &c.check,
            .options = { { .option = &c.format }, { .option = &c.codePage }, { .option = &c.fix },
                { .option = &o.ascii, .needs = &c.fix }, { .option = &c.inPlace, .needs = &c.fix },
                { .option = &c.baseline }, { .option = &c.select }, { .option = &c.ignore }, { .option = &c.maxSize } },
            .words = Words::Some,
            .wordName = "PATH",
            .texts = false,
            .run = [](const QCommandLineParser &parser, const Options &o,
                       const QStringList &) { return runCheck(parser, o.checks, o.ascii); } },
    };
}

// "--a", "--a or --b", "--a, --b or --c".
QString eitherOf(const QStringList &names)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
}

// The mode the arguments pick, or why they do not go together: said from the rows alone.
std::variant<const Mode *, Refusal> modeOf(const QList<Mode> &modes, const QCommandLineParser &parser, const Options &o)
{
    const auto same = [](const QCommandLineOption &a, const QCommandLineOption &b) { return a.names() == b.names(); };
    const auto takers = [&](const QCommandLineOption &option) {
        QList<const Mode *> found;
        for (const Mode &mode : modes)
            if (std::any_of(mode.options.cbegin(), mode.options.cend(),
                    [&](const ModeOption &entry) { return same(*entry.option, option); }))
                found << &mode;
        return found;
    };
    const QStringList names = parser.optionNames();
    const QStringList words = parser.positionalArguments();
    const auto unexpected = [&](const QString &word) {
        return Refusal { QStringLiteral("unexpected argument '") + word + QStringLiteral("' (see tarnwell ")
            + dashed(o.help) + u')' };
    };

    QList<const Mode *> picked;
    for (const QString &name : names)
        for (const Mode &mode : modes)
            if (mode.option->names().contains(name) && !picked.contains(&mode))
                picked << &mode;
    if (picked.size() > 1)
        return Refusal { dashed(*picked[0]->option) + QStringLiteral(" and ") + dashed(*picked[1]->option)
            + QStringLiteral(" do not go together") };
    if (picked.isEmpty()) {
        for (const QString &name : names)
            if (const QList<const Mode *> theirs = takers(*o.named(name)); theirs.size() == 1)
                return Refusal { dashed(*o.named(name)) + QStringLiteral(" goes with ")
                    + dashed(*theirs.first()->option) };
        if (!words.isEmpty())
            return unexpected(words.first());
        QStringList all;
        for (const Mode &mode : modes)
            all << dashed(*mode.option);
        return Refusal { QStringLiteral("say what to do: ") + eitherOf(all) + QStringLiteral(" (see tarnwell ")
            + dashed(o.help) + u')' };
    }

    const Mode &mode = *picked.first();
    for (const QString &name : names) {
        const QCommandLineOption option = *o.named(name);
        const auto entry = std::find_if(
            mode.options.cbegin(), mode.options.cend(), [&](const ModeOption &e) { return same(*e.option, option); });
        if (!same(option, *mode.option)) {
            if (entry == mode.options.cend()) {
                const QList<const Mode *> theirs = takers(option);
                if (theirs.size() == 1)
                    return Refusal { dashed(option) + QStringLiteral(" goes with ") + dashed(*theirs.first()->option)
                        + QStringLiteral(", not ") + dashed(*mode.option) };
                return Refusal { dashed(option) + QStringLiteral(" does not go with ") + dashed(*mode.option) };
            }
            if (entry->needs && !parser.isSet(*entry->needs))
                return Refusal { dashed(option) + QStringLiteral(" goes with ") + dashed(*entry->needs) };
        }
        if (names.count(name) > 1)
            return Refusal { dashed(option) + QStringLiteral(" is given more than once") };
    }
    const qsizetype most = mode.words == Words::None ? 0 : mode.words == Words::Optional ? 1 : words.size();
    if (words.size() > most)
        return unexpected(words[most]);
    return &mode;
}

} // namespace

bool wantsCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return false;
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first.startsWith(QStringLiteral("--")) || !first.startsWith(u'-'))
        return true;
    // The toolkit's own options (-platform, -style, -reverse ...) take one dash and go to the
    // window; so do ours that the toolkit also has. Ours with one dash otherwise come here, the
    // one-letter names to be taken, the others to be refused.
    const Options o;
    if (const std::optional<QCommandLineOption> option = oneDashed(first, o)) {
        for (const QCommandLineOption &toolkits : o.toolkitsToo())
            if (toolkits.names() == option->names())
                return false;
        return true;
    }
    return first.size() == 2 && o.named(first.mid(1));
}

int runCommandLine(int argc, char *argv[])
{
    prepareStreams();
    const std::optional<Refusal> badText = notUtf8(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));

    const Options o;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(o.all());

    // The arguments as the system gives them: a path that is not UTF-8 keeps its bytes.
    QStringList arguments;
#ifdef Q_OS_WIN
    arguments = QCoreApplication::arguments();
#else
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(argv[i]);
#endif
    if (const std::optional<Refusal> refusal = oneDashRefusal(arguments, o))
        return refuse(refusal->line);
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    const QList<Mode> modes = modesOf(o);
    if (parser.isSet(o.help))
        return printOut(helpText(o, modes), 0);
    if (parser.isSet(o.version))
        return printOut(QStringLiteral("tarnwell " TARNWELL_VERSION "\n"), 0);
    const auto mode = modeOf(modes, parser, o);
    if (const auto *refusal = std::get_if<Refusal>(&mode))
        return refuse(refusal->line);
    const Mode &picked = *std::get<const Mode *>(mode);
    if (picked.texts && badText)
        return refuse(badText->line);
    return picked.run(parser, o, parser.positionalArguments());
}

} // namespace tarnwell
