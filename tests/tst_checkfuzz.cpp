// The whole-file path of --check against thousands of files made at random, from a fixed seed: the
// fixtures' bytes mutated (bytes inserted, flipped, cut, spliced from another file) and files of
// random bytes, each decoded as it comes or in one of the code pages, read as a module, a form and a
// script, every call checked by the rules. Nothing crashes (the sanitizer build runs this too), the
// code keeps the text's offsets, and every call, argument and finding stands inside the text.
#include "project/baseline.h"
#include "reader/rules.h"
#include "reader/search.h"
#include "samereading.h"
#include "source/sourcefile.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

class TestCheckFuzz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void randomAndMutatedFiles();
    void callTextsFoldAsTheExpressionsDo();

private:
    QList<QByteArray> m_seeds;
};

namespace {

constexpr int kCodePages[] = { 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950 };
constexpr SourceKind kKinds[] = { SourceKind::Code, SourceKind::Designer, SourceKind::Script };

// Bytes that matter to the readers: quotes, line ends, continuations, markup, lead bytes of the
// double-byte code pages, UTF-8's and UTF-16's byte-order marks.
const QByteArray kBytes
    = QByteArrayLiteral("\"'()_&,:=+\r\n \t<>/#MsgBoxEnd Sub\x81\x82\x9f\xa4\xe0\xef\xbb\xbf\xfe\xff\x00");

QByteArray mutate(QByteArray s, const QList<QByteArray> &seeds, QRandomGenerator &random)
{
    const int edits = 1 + int(random.bounded(8));
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = qsizetype(random.bounded(quint32(s.size() + 1)));
        const char c = random.bounded(3) == 0 ? char(random.bounded(256))
                                              : kBytes[qsizetype(random.bounded(quint32(kBytes.size())))];
        switch (random.bounded(5)) {
        case 0: s.insert(at, c); break;
        case 1: s.remove(at, 1 + qsizetype(random.bounded(8))); break;
        case 2:
            if (at < s.size())
                s[at] = c;
            break;
        case 3: {
            const QByteArray &other = seeds[qsizetype(random.bounded(quint32(seeds.size())))];
            const qsizetype from = qsizetype(random.bounded(quint32(other.size())));
            s.insert(at, other.mid(from, 1 + qsizetype(random.bounded(200))));
            break;
        }
        default:
            if (random.bounded(4) == 0)
                s.truncate(at);
            break;
        }
    }
    return s;
}

QByteArray randomBytes(QRandomGenerator &random)
{
    QByteArray s(qsizetype(random.bounded(2000)), Qt::Uninitialized);
    for (char &c : s)
        c = random.bounded(2) ? char(random.bounded(256)) : kBytes[qsizetype(random.bounded(quint32(kBytes.size())))];
    return s;
}

bool inside(Span s, qsizetype size) { return s.start >= 0 && s.start <= s.end && s.end <= size; }

} // namespace

void TestCheckFuzz::initTestCase()
{
    for (QDirIterator it(u":/fixtures"_s, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_seeds << f.readAll();
    }
    QVERIFY2(m_seeds.size() >= 10, qPrintable(QString::number(m_seeds.size())));
}

void TestCheckFuzz::randomAndMutatedFiles()
{
    QRandomGenerator random(20261222);
    qsizetype calls = 0, findings = 0;
    for (int round = 0; round < 10000; ++round) {
        const QByteArray bytes
            = round % 5 == 0 ? randomBytes(random) : mutate(m_seeds[round % m_seeds.size()], m_seeds, random);
        const quint32 pick = random.bounded(quint32(std::size(kCodePages) + 1));
        const std::optional<int> given
            = pick == std::size(kCodePages) ? std::nullopt : std::optional<int>(kCodePages[pick]);
        const SourceText source = decodeSource(bytes, given);
        if (!source.error.isEmpty())
            continue;
        const QByteArray what = "round " + QByteArray::number(round);
        RuleContext context;
        context.codePage = source.codePage;
        // What the bytes are said to name before they are decoded holds of the text in every
        // ASCII-based code page (all but UTF-16): a file is decoded for its project whenever its
        // text may define a MsgBox or declare a vb… name.
        const bool asciiBased = source.codePage != 1200 && source.codePage != 1201;
        const Mentions ofBytes = mentionsIn(QByteArrayView(bytes)), ofText = mentionsIn(QStringView(source.text));
        for (SourceKind kind : kKinds) {
            const QString code = codeOf(source.text, kind);
            QVERIFY2(code.size() == source.text.size(), what.constData());
            const CallsOfCode found = callsIn(code, code.size() + 1);
            // Passing over the procedures that name no MsgBox changes nothing that is found.
            QCOMPARE(readingText(found), readingText(callsInEveryLine(code)));
            const bool namesMsgBox = code.contains(u"msgbox"_s, Qt::CaseInsensitive);
            const bool declares = !declaredVbNames(code).isEmpty(), defines = !found.definitions.isEmpty();
            for (const Mentions &m : { ofText, asciiBased ? ofBytes : ofText }) {
                QVERIFY2(m.msgBox || !namesMsgBox, what.constData());
                QVERIFY2(m.definesMsgBox || !defines, what.constData());
                QVERIFY2(m.declaresVbName || !declares, what.constData());
                QVERIFY2(m.tarnwell || !code.contains(u"tarnwell"_s, Qt::CaseInsensitive), what.constData());
            }
            // A call takes at least its name: a reader that reads one call twice over stops here.
            QVERIFY2(found.calls.size() <= code.size() / 6, (what + " " + QByteArray::number(int(kind))).constData());
            for (qsizetype d : found.definitions)
                QVERIFY2(d >= 0 && d < code.size(), what.constData());
            for (const MsgBoxCall &call : found.calls) {
                ++calls;
                QVERIFY2(call.offset >= 0 && call.offset < code.size(), what.constData());
                QVERIFY2(call.end >= call.offset && call.end <= code.size(), what.constData());
                QVERIFY2(code.sliced(call.offset, 6).compare(u"msgbox"_s, Qt::CaseInsensitive) == 0, what.constData());
                for (const std::optional<Span> &argument : call.arguments)
                    QVERIFY2(!argument || inside(*argument, code.size()), what.constData());
                for (const Finding &f : findingsOf(call, code, context)) {
                    ++findings;
                    QVERIFY2(inside(f.span, code.size()), (what + ' ' + f.rule.toUtf8()).constData());
                    QVERIFY2(!f.message.isEmpty(), what.constData());
                }
            }
        }
    }
    // The mutations leave enough calls for the rules to have been run on.
    QVERIFY2(calls > 3000 && findings > 1000, qPrintable(u"%1 calls, %2 findings"_s.arg(calls).arg(findings)));
}

void TestCheckFuzz::callTextsFoldAsTheExpressionsDo()
{
    // A baseline knows a call by its folded text: the hand-written folding is the regular
    // expressions' to the character, on texts made of what the folding looks at.
    QRandomGenerator random(20270102);
    const QString alphabet = u" \t\r\n\v\f_&_ab\"(é\u00a0\u2028\u3000\u0085"_s;
    QStringList texts = { u"MsgBox \"a\" & _\r\n    \"b\", vbOK"_s, u"MsgBox \"a\" &_\n\"b\""_s, u"x_\r\n y"_s,
        u"  MsgBox  \t\"a\"  "_s, u"a &&_ \r\n\r\n b"_s, u"__\n"_s, u"MsgBox \"é\" & _\r\n \"ü\""_s };
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int k = int(random.bounded(24)); k > 0; --k)
            text += alphabet[qsizetype(random.bounded(quint32(alphabet.size())))];
        texts << text;
    }
    for (const QString &text : std::as_const(texts))
        QCOMPARE(foldedText(text), foldedTextByExpressions(text));
}

QTEST_GUILESS_MAIN(TestCheckFuzz)
#include "tst_checkfuzz.moc"
