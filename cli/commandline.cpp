#include "cli/commandline.h"

#include "statement/codeforms.h"
#include "statement/reader.h"
#include "statement/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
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

template <class T, std::size_t N> QString wordList(const Word<T> (&words)[N])
{
    QStringList names;
    for (const Word<T> &w : words)
        names << QLatin1StringView(w.name);
    return names.join(QStringLiteral(", "));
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

void print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fflush(to);
}

int refuse(const QString &why)
{
    print(stderr, QStringLiteral("tarnwell: ") + why + u'\n');
    return 2;
}

const QString kHelp = QStringLiteral(
    "Usage: tarnwell                 opens the window\n"
    "       tarnwell --write --style STYLE [--buttons SET] [--message TEXT] [--title TEXT]\n"
    "                        [--form statement|if|select] [--answer ANSWER] [--ascii]\n"
    "       tarnwell --read < CODE\n"
    "\n"
    "--write prints the Visual Basic code the window writes for the same choices.\n"
    "  --style STYLE    none | critical | question | exclamation | information    (needs --buttons)\n"
    "                   caption-icon | caption-no-icon | help    (the style fixes the buttons)\n"
    "  --buttons SET    ok | ok-cancel | abort-retry-ignore | yes-no-cancel | yes-no | retry-cancel\n"
    "  --message TEXT   the prompt (the OK buttons need one, as in the window)\n"
    "  --title TEXT     the title\n"
    "  --form FORM      statement (the default), if (If ... Then on one answer), select (Select Case)\n"
    "  --answer ANSWER  ok | cancel | abort | retry | ignore | yes | no: the answer --form if tests;\n"
    "                   the first button of the set when left out\n"
    "  --ascii          every character outside printable ASCII as ChrW(n), for the VBA editor\n"
    "\n"
    "--read reads the first MsgBox call of the code on standard input (UTF-8) and prints on one line\n"
    "a JSON object: prompt, buttons and title (null where unknown or left out), the constants the\n"
    "Buttons value is made of, Tarnwell's statement for the same box and what it leaves out, and an\n"
    "error that says which parts only the running program knows.\n"
    "\n"
    "  -h, --help       this text\n"
    "  -v, --version    the version\n"
    "\n"
    "Exit status: 0 done; 1 (--read) a part unknown or no call; 2 an argument was wrong (one line on\n"
    "standard error).\n");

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

std::variant<WriteRequest, Refusal> writeRequest(const QCommandLineParser &parser)
{
    const auto refusal = [](const QString &line) { return Refusal { line }; };
    if (!parser.isSet(QStringLiteral("style")))
        return refusal(QStringLiteral("--write needs --style (%1)").arg(wordList(kStyleWords)));
    const QString styleName = parser.value(QStringLiteral("style"));
    const std::optional<Style> style = lookUp(kStyleWords, styleName);
    if (!style)
        return refusal(QStringLiteral("--style: '%1' is not a style (%2)").arg(styleName, wordList(kStyleWords)));

    WriteRequest request;
    const bool buttonsGiven = parser.isSet(QStringLiteral("buttons"));
    if (const auto *special = std::get_if<SpecialStyle>(&*style)) {
        if (buttonsGiven)
            return refusal(QStringLiteral("--buttons: the style %1 comes with its own buttons; leave --buttons out")
                               .arg(styleName));
        request.code.recipe = recipeFor(*special);
    } else {
        if (!buttonsGiven)
            return refusal(QStringLiteral("--style %1 needs --buttons (%2)").arg(styleName, wordList(kButtonWords)));
        const QString setName = parser.value(QStringLiteral("buttons"));
        const std::optional<ButtonSet> buttons = lookUp(kButtonWords, setName);
        if (!buttons)
            return refusal(
                QStringLiteral("--buttons: '%1' is not a button set (%2)").arg(setName, wordList(kButtonWords)));
        request.code.recipe = recipeFor(*buttons, std::get<IconStyle>(*style));
    }
    const ButtonSet buttons = buttonSetOf(request.code.recipe.previewStyle);

    request.code.message = parser.value(QStringLiteral("message"));
    request.code.title = parser.value(QStringLiteral("title"));
    if (buttons == ButtonSet::Ok && request.code.message.isEmpty() && std::holds_alternative<IconStyle>(*style))
        return refusal(QStringLiteral("--message: the OK buttons need a message, as in the window"));

    if (parser.isSet(QStringLiteral("form"))) {
        const QString formName = parser.value(QStringLiteral("form"));
        const std::optional<CodeForm> form = lookUp(kFormWords, formName);
        if (!form)
            return refusal(QStringLiteral("--form: '%1' is not a form (%2)").arg(formName, wordList(kFormWords)));
        if (!formFits(*form, buttons))
            return refusal(QStringLiteral("--form %1: a box with OK alone has no answer to test").arg(formName));
        request.form = *form;
    }

    const QList<MessageBoxResult> answers = answersOf(buttons);
    request.code.answer = answers.first();
    if (parser.isSet(QStringLiteral("answer"))) {
        if (request.form != CodeForm::IfThen)
            return refusal(QStringLiteral("--answer goes with --form if"));
        const QString answerName = parser.value(QStringLiteral("answer"));
        const std::optional<MessageBoxResult> answer = lookUp(kAnswerWords, answerName);
        if (!answer)
            return refusal(
                QStringLiteral("--answer: '%1' is not an answer (%2)").arg(answerName, wordList(kAnswerWords)));
        if (!answers.contains(*answer)) {
            QStringList theirs;
            for (MessageBoxResult a : answers)
                theirs << nameOf(kAnswerWords, a);
            return refusal(QStringLiteral("--answer: the buttons %1 give no '%2' (they give %3)")
                               .arg(nameOf(kButtonWords, buttons), answerName, theirs.join(QStringLiteral(", "))));
        }
        request.code.answer = *answer;
    }
    if (parser.isSet(QStringLiteral("ascii")))
        request.code.spelling = Spelling::AsciiChrW;
    return request;
}

// A text as a JSON string: exactly its UTF-16 content, a lone surrogate escaped.
QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool paired = (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            || (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate());
        switch (c) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || (QChar::isSurrogate(c) && !paired))
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += QChar(c);
        }
    }
    return out + u'"';
}

QString jsonList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << jsonString(item);
    return u'[' + quoted.join(u',') + u']';
}

// The reading as one line of JSON, and the exit status: 0 read whole, 1 a part unknown or no call.
std::pair<QString, int> readingJson(const CallReading &r)
{
    if (!r.call.error.isEmpty())
        return { QStringLiteral("{\"error\":%1}").arg(jsonString(r.call.error)), 1 };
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
    if (!r.error.isEmpty())
        field("error", jsonString(r.error));
    return { u'{' + fields.join(u',') + u'}', r.error.isEmpty() ? 0 : 1 };
}

int readCommand()
{
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdin), _O_BINARY); // the line ends as they come
#endif
    QByteArray input;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, qsizetype(got));
    const std::optional<QString> code = strictUtf8(input);
    if (!code) {
        print(stdout, QStringLiteral("{\"error\":\"the input is not valid UTF-8\"}\n"));
        return 1;
    }
    const auto [json, status] = readingJson(readBack(*code));
    print(stdout, json + u'\n');
    return status;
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
    const char *first = argv[1];
    if (std::strcmp(first, "--keep-clipboard") == 0)
        return false;
    // The toolkit's own options (-platform, -style, -reverse ...) take one dash and go to the window.
    return std::strncmp(first, "--", 2) == 0 || first[0] != '-' || std::strcmp(first, "-h") == 0
        || std::strcmp(first, "-v") == 0 || std::strcmp(first, "-?") == 0;
}

int runCommandLine(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    attachStreams();
#endif
    const std::optional<Refusal> badText = notUtf8(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") }, QStringLiteral("this text"));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("the version"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption({ QStringLiteral("write"), QStringLiteral("print the code") });
    parser.addOption({ QStringLiteral("read"), QStringLiteral("read a call") });
    parser.addOption({ QStringLiteral("ascii"), QStringLiteral("ChrW for non-ASCII") });
    for (const char *valued : { "style", "buttons", "message", "title", "form", "answer" })
        parser.addOption({ QLatin1StringView(valued), QString(), QStringLiteral("value") });

    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        print(stdout, kHelp);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tarnwell " TARNWELL_VERSION "\n"));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(
            QStringLiteral("unexpected argument '%1' (see tarnwell --help)").arg(parser.positionalArguments().first()));
    for (const QString &name : parser.optionNames())
        if (parser.optionNames().count(name) > 1)
            return refuse(QStringLiteral("--%1 is given more than once").arg(name));
    if (badText)
        return refuse(badText->line);
    const bool write = parser.isSet(QStringLiteral("write")), read = parser.isSet(QStringLiteral("read"));
    if (write && read)
        return refuse(QStringLiteral("--read and --write do not go together"));
    if (read) {
        for (const QString &name : parser.optionNames())
            if (name != u"read")
                return refuse(QStringLiteral("--%1 goes with --write, not --read").arg(name));
        return readCommand();
    }
    if (!write)
        return refuse(QStringLiteral("say what to do: --write or --read (see tarnwell --help)"));

    const auto request = writeRequest(parser);
    if (const auto *refusal = std::get_if<Refusal>(&request))
        return refuse(refusal->line);
    const WriteRequest &asked = std::get<WriteRequest>(request);
    // One line end each; on Windows the text mode of the stream makes them CR LF.
    print(stdout, writeCode(asked.form, asked.code, u"\n") + u'\n');
    return 0;
}

} // namespace tarnwell
