#include "cli/commandline.h"

#include "cli/check.h"
#include "cli/json.h"

#include "reader/readback.h"
#include "source/sourcefile.h"
#include "statement/codeforms.h"
#include "statement/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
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

// Set where the program was started with its standard output closed.
bool g_outputClosed = false;

// Writes all of the text, or says false with errno set: a full disk or a closed stream.
bool print(std::FILE *to, const QString &text)
{
    if (to == stdout && g_outputClosed) {
        errno = EBADF;
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to) == std::size_t(bytes.size());
    return std::fflush(to) == 0 && written;
}

int refuse(const QString &why)
{
    print(stderr, QStringLiteral("tarnwell: ") + why + u'\n');
    return 2;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The text printed on standard output and the exit status; where the text could not be
// written, a refusal that says why: a caller must not take an empty output for the answer.
int printOut(const QString &text, int status)
{
    if (print(stdout, text))
        return status;
    return refuse(QStringLiteral("cannot write to standard output: %1").arg(systemError(errno)));
}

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
    const CheckCommandOptions checks;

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

// An option as written on the command line: its long name after two dashes.
QString dashed(const QCommandLineOption &option)
{
    for (const QString &name : option.names())
        if (name.size() > 1)
            return QStringLiteral("--") + name;
    Q_UNREACHABLE();
}

// dashed, and the word that stands for the option's value.
QString withValue(const QCommandLineOption &option) { return dashed(option) + u' ' + option.valueName(); }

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
            return Refusal {
                QStringLiteral("%1: did you mean %2?").arg(argument.section(u'=', 0, 0), dashed(*option))
            };
        if (!argument.startsWith(u'-') || argument.contains(u'='))
            continue;
        const std::optional<QCommandLineOption> option
            = o.named(argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1));
        if (option && !option->valueName().isEmpty())
            ++i;
    }
    return std::nullopt;
}

QString helpText(const Options &o)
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

    return QStringLiteral("Usage: tarnwell                 opens the window\n"
                          "       tarnwell %1 %2 [%3] [%4] [%5]\n"
                          "                        [%6 %7] [%8] [%9]\n")
               .arg(dashed(o.write), withValue(o.style), withValue(o.buttons), withValue(o.message), withValue(o.title),
                   dashed(o.form), wordList(kFormWords, u"|"), withValue(o.answer), dashed(o.ascii))
        + QStringLiteral("                        [%1] [%2]\n").arg(withValue(o.defaultButton), dashed(o.systemModal))
        + QStringLiteral("       tarnwell %1 [FILE]\n\n").arg(dashed(o.read))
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
            return Refusal { QStringLiteral("argument %1 is not valid UTF-8").arg(i) };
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
        return refusal(
            QStringLiteral("%1: '%2' is not a style (%3)").arg(dashed(o.style), styleName, wordList(kStyleWords)));

    WriteRequest request;
    const bool buttonsGiven = parser.isSet(o.buttons);
    if (const auto *special = std::get_if<SpecialStyle>(&*style)) {
        if (buttonsGiven)
            return refusal(QStringLiteral("%1: the style %2 comes with its own buttons; leave %1 out")
                               .arg(dashed(o.buttons), styleName));
        request.code.recipe = recipeFor(*special);
    } else {
        if (!buttonsGiven)
            return refusal(QStringLiteral("%1 %2 needs %3 (%4)")
                               .arg(dashed(o.style), styleName, dashed(o.buttons), wordList(kButtonWords)));
        const QString setName = parser.value(o.buttons);
        const std::optional<ButtonSet> buttons = lookUp(kButtonWords, setName);
        if (!buttons)
            return refusal(QStringLiteral("%1: '%2' is not a button set (%3)")
                               .arg(dashed(o.buttons), setName, wordList(kButtonWords)));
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
            return refusal(
                QStringLiteral("%1: '%2' is not a form (%3)").arg(dashed(o.form), formName, wordList(kFormWords)));
        if (!formFits(*form, buttons))
            return refusal(
                QStringLiteral("%1 %2: a box with OK alone has no answer to test").arg(dashed(o.form), formName));
        request.form = *form;
    }

    const QList<MessageBoxResult> answers = answersOf(buttons);
    request.code.answer = answers.first();
    if (parser.isSet(o.answer)) {
        if (request.form != CodeForm::IfThen)
            return refusal(QStringLiteral("%1 goes with %2 %3")
                               .arg(dashed(o.answer), dashed(o.form), nameOf(kFormWords, CodeForm::IfThen)));
        const QString answerName = parser.value(o.answer);
        const std::optional<MessageBoxResult> answer = lookUp(kAnswerWords, answerName);
        if (!answer)
            return refusal(QStringLiteral("%1: '%2' is not an answer (%3)")
                               .arg(dashed(o.answer), answerName, wordList(kAnswerWords)));
        if (!answers.contains(*answer)) {
            QStringList theirs;
            for (MessageBoxResult a : answers)
                theirs << nameOf(kAnswerWords, a);
            return refusal(QStringLiteral("%1: the buttons %2 give no '%3' (they give %4)")
                               .arg(dashed(o.answer), nameOf(kButtonWords, buttons), answerName,
                                   theirs.join(QStringLiteral(", "))));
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
            return refusal(
                QStringLiteral("%1: '%2' is not a button's number (1 to 4)").arg(dashed(o.defaultButton), number));
        const std::uint32_t style = styleWithExtras(request.code.recipe, request.code.extras);
        if (button > buttonCount(style))
            return refusal(QStringLiteral("%1 %2: the box has %3 buttons%4")
                               .arg(dashed(o.defaultButton), number)
                               .arg(buttonCount(style))
                               .arg((style & mb::Help) ? QStringLiteral(", Help among them") : QString()));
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
    const auto place = [&lines](qsizetype offset) {
        const LineColumn at = lines.at(offset);
        return QStringLiteral("\"line\":%1,\"column\":%2").arg(at.line).arg(at.column);
    };
    if (!r.error.isEmpty()) {
        QString json = QStringLiteral("{\"error\":%1").arg(jsonString(r.error.message));
        if (r.error.offset >= 0)
            json += u',' + place(r.error.offset);
        return { json + u'}', kNoCallRead };
    }
    QStringList fields;
    const auto field = [&fields](const char *name, const QString &json) {
        fields << jsonString(QLatin1StringView(name)) + u':' + json;
    };
    const auto textOrNull
        = [](const std::optional<QString> &text) { return text ? jsonString(*text) : QStringLiteral("null"); };
    field("prompt", textOrNull(r.call.prompt.value));
    field("buttons", r.call.buttons.value ? QString::number(*r.call.buttons.value) : QStringLiteral("null"));
    field("title", textOrNull(r.call.title.value));
    if (r.meaning)
        field("parts", jsonList(r.meaning->parts));
    if (!r.odd.isEmpty())
        field("odd", jsonList(r.odd));
    if (r.statement) {
        field("statement", jsonString(*r.statement));
        if (!r.dropped.isEmpty())
            field("dropped", jsonList(r.dropped));
    } else {
        field("noStatement", jsonString(r.noStatement));
    }
    if (!r.unknown.isEmpty())
        field("error", jsonString(r.unknown.join(QStringLiteral("; "))));
    fields << place(r.call.offset);
    return { u'{' + fields.join(u',') + u'}', r.unknown.isEmpty() ? 0 : kPartsUnknown };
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
std::variant<QByteArray, Refusal> readInput(const std::optional<QString> &path)
{
    if (path) {
        QFile file(*path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Refusal { QStringLiteral("cannot read %1: %2").arg(*path, file.errorString()) };
        return bytes;
    }
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdin), _O_BINARY); // the line ends as they come
    const QString endOfFile = QStringLiteral("Ctrl+Z, then Enter");
#else
    const QString endOfFile = QStringLiteral("Ctrl+D");
#endif
    if (inputIsTerminal())
        print(stderr,
            QStringLiteral("tarnwell: reading the code from standard input until end of file (%1)\n").arg(endOfFile));
    QByteArray input;
    char chunk[65536];
    // Until the stream says it ended: asking again would wait for a second end of file on a
    // terminal, and a pipe may hand over less than was asked for before its end.
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        input.append(chunk, qsizetype(got));
        if (got == 0 || std::feof(stdin) || std::ferror(stdin))
            break;
    }
    if (std::ferror(stdin))
        return Refusal { QStringLiteral("cannot read standard input: %1").arg(systemError(errno)) };
    return input;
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

int readCommand(const std::optional<QString> &path)
{
    const auto input = readInput(path);
    if (const auto *refusal = std::get_if<Refusal>(&input))
        return refuse(refusal->line);
    const auto decoded = decodeCode(std::get<QByteArray>(input), path.has_value());
    if (decoded.index() == 1)
        return printOut(QStringLiteral("{\"error\":%1}\n").arg(jsonString(std::get<1>(decoded))), kNoCallRead);
    const QString &code = std::get<0>(decoded);
    const auto [json, status] = readingJson(readBack(code), code);
    return printOut(json + u'\n', status);
}

#if defined(Q_OS_WIN)
// A window program has no standard streams of its own unless its caller handed it some (a pipe
// or a file). Started from a console, it writes to that console.
void attachStreams()
{
    const auto missing = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOut = missing(STD_OUTPUT_HANDLE), noErr = missing(STD_ERROR_HANDLE);
    if ((noOut || noErr) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (noOut)
            std::freopen("CONOUT$", "w", stdout);
        if (noErr)
            std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
}
#endif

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
#if defined(Q_OS_WIN)
    attachStreams();
#endif
#if !defined(Q_OS_WIN)
    // Started with standard output closed, the first file the program opens would take its
    // place and receive what is printed: the place is held by /dev/null, and printing fails.
    if (::fcntl(1, F_GETFD) == -1 && errno == EBADF) {
        g_outputClosed = true;
        ::open("/dev/null", O_WRONLY);
    }
#endif
    const std::optional<Refusal> badText = notUtf8(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));

    const Options o;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(o.all());

    if (const std::optional<Refusal> refusal = oneDashRefusal(QCoreApplication::arguments(), o))
        return refuse(refusal->line);
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    if (parser.isSet(o.help))
        return printOut(helpText(o), 0);
    if (parser.isSet(o.version))
        return printOut(QStringLiteral("tarnwell " TARNWELL_VERSION "\n"), 0);
    if (parser.isSet(o.checks.check))
        return runCheck(parser, o.checks, o.ascii);
    if (const std::optional<QString> stray = strayCheckOption(parser, o.checks))
        return refuse(*stray);
    // --read takes the one file it reads; nothing else takes a word that is not an option.
    QStringList positional = parser.positionalArguments();
    std::optional<QString> file;
    if (parser.isSet(o.read) && !positional.isEmpty())
        file = positional.takeFirst();
    if (!positional.isEmpty())
        return refuse(
            QStringLiteral("unexpected argument '%1' (see tarnwell %2)").arg(positional.first(), dashed(o.help)));
    for (const QString &name : parser.optionNames())
        if (parser.optionNames().count(name) > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(name));
    if (badText)
        return refuse(badText->line);
    const bool write = parser.isSet(o.write), read = parser.isSet(o.read);
    if (write && read)
        return refuse(QStringLiteral("%1 and %2 do not go together").arg(dashed(o.read), dashed(o.write)));
    if (read) {
        for (const QString &name : parser.optionNames())
            if (!o.read.names().contains(name))
                return refuse(QStringLiteral("--%1 goes with %2, not %3").arg(name, dashed(o.write), dashed(o.read)));
        return readCommand(file);
    }
    if (!write)
        return refuse(QStringLiteral("say what to do: %1 or %2 (see tarnwell %3)")
                          .arg(dashed(o.write), dashed(o.read), dashed(o.help)));

    const auto request = writeRequest(parser, o);
    if (const auto *refusal = std::get_if<Refusal>(&request))
        return refuse(refusal->line);
    const WriteRequest &asked = std::get<WriteRequest>(request);
    // One line end each; on Windows the text mode of the stream makes them CR LF.
    return printOut(writeCode(asked.form, asked.code, u"\n") + u'\n', 0);
}

} // namespace tarnwell
