// The reader against 10,000 calls made at random, by mutating real ones and as long runs of one
// token, from a fixed seed: it never crashes or hangs (the sanitizer build runs this too), what it
// calls an error carries no values, and every statement it writes back reads back to the same box.
// Each reading runs on a stack as large as the program's own on Windows, so that a recursion that
// fits only in a Linux main thread's 8 MB fails here.
#include "reader/readback.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>

using namespace tarnwell;
using namespace Qt::StringLiterals;

class TestReaderFuzz : public QObject {
    Q_OBJECT
private slots:
    void randomAndMutatedCalls();
};

namespace {

const QStringList kSeeds = {
    u"MsgBox \"Save changes?\", 36, App.Title"_s,
    u"x = MsgBox(\"Done\" & vbCrLf & \"3 files\", vbInformation Or vbOKOnly)"_s,
    u"If MsgBox(Prompt:=\"Go?\", Buttons:=vbYesNo + vbDefaultButton2, Title:=\"T\") = vbYes Then"_s,
    u"10 Ask: Call VBA.MsgBox(\"a\" & Chr(65) & ChrW$(&H263A), &H4015&, \"T\", \"f.hlp\", 7) ' done"_s,
    u"MsgBox (\"a\"), vbOK + vbExclamation, String(3, \"x\") & Space(2)"_s,
    u"Select Case MsgBox(\"a\" & _\r\n  \"b\", -(-4) * 1 Mod 9 \\ 1, \"\"\"q\"\"\")"_s,
    u"If x Then MsgBox \"a\", 4 Else MsgBox \"b\""_s,
    QString::fromUtf8("MsgBox \"مرحبا 😀\" & vbLf & ChrW(-10179) & ChrW(-8704), vbQuestion + vbYesNoCancel"),
};

const QString kAlphabet = QString::fromUtf8("\"()_,&+-*/\\^=<>:.' \t\r\nabcHOvbMsgBox0123456789$%!#@;é😀") + QChar(0)
    + QChar(0xD800) + QChar(0xDC00);

QString mutate(QString s, QRandomGenerator &random)
{
    const int edits = 1 + int(random.bounded(6));
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = s.isEmpty() ? 0 : qsizetype(random.bounded(quint32(s.size() + 1)));
        const QChar c = kAlphabet[qsizetype(random.bounded(quint32(kAlphabet.size())))];
        switch (random.bounded(5)) {
        case 0: s.insert(at, c); break;
        case 1: s.remove(at, 1 + qsizetype(random.bounded(3))); break;
        case 2:
            if (at < s.size())
                s[at] = c;
            break;
        case 3: { // splice in a piece of another seed
            const QString &other = kSeeds[qsizetype(random.bounded(quint32(kSeeds.size())))];
            const qsizetype from = qsizetype(random.bounded(quint32(other.size())));
            s.insert(at, other.mid(from, 1 + qsizetype(random.bounded(12))));
            break;
        }
        default: s.truncate(at); break;
        }
    }
    return s;
}

QString randomText(QRandomGenerator &random)
{
    QString s = u"MsgBox "_s;
    const int n = int(random.bounded(60));
    for (int i = 0; i < n; ++i)
        s += kAlphabet[qsizetype(random.bounded(quint32(kAlphabet.size())))];
    return s;
}

// Thousands of one token, the shapes that drive a reader deepest (unary operators, nesting) or make
// it copy most (joins, sums), in each place of a call where a value goes.
QString longRun(QRandomGenerator &random)
{
    const int n = 1000 + int(random.bounded(30000));
    QString value;
    switch (random.bounded(5)) {
    case 0: value = QString(n, u'-') + u'4'; break;
    case 1: value = u"Not "_s.repeated(n) + u'4'; break;
    case 2: // closed or, now and then, left open
        value = QString(n, u'(') + u'4' + QString(random.bounded(4) == 0 ? n / 2 : n, u')');
        break;
    case 3: value = u"\"a\""_s + u" & \"a\""_s.repeated(n); break;
    default: value = u"vbOK"_s + u" + vbOK"_s.repeated(n); break;
    }
    static const QStringList kPlaces = { u"MsgBox %1"_s, u"MsgBox \"x\", %1"_s, u"MsgBox \"x\", vbOKOnly, %1"_s,
        u"If MsgBox(%1, vbYesNo) = vbYes Then"_s };
    return kPlaces[qsizetype(random.bounded(quint32(kPlaces.size())))].arg(value);
}

// Windows reserves 2 MB for the program's main thread, where the window and the command line read.
constexpr uint kProgramStack = 2 * 1024 * 1024;

// Runs the work on a thread with the program's stack: one thread for all of it, as starting one a
// reading is slow under Wine.
template <class Work> void onProgramStack(Work work)
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(kProgramStack);
    thread->start();
    thread->wait();
}

// The code as a failure message shows it: a long run cut to its start.
QByteArray shown(const QString &code)
{
    return code.size() <= 200 ? code.toUtf8() : (code.left(200) + u"… (%1 characters)"_s.arg(code.size())).toUtf8();
}

} // namespace

void TestReaderFuzz::randomAndMutatedCalls()
{
    QRandomGenerator random(20261221);
    QStringList codes;
    for (int round = 0; round < 10000; ++round)
        codes << (round % 200 == 199 ? longRun(random)
                : round % 4 == 0     ? randomText(random)
                                     : mutate(kSeeds[round % kSeeds.size()], random));
    // Every reading on the program's stack, the statements written back read again there too.
    QList<CallReading> readings;
    QList<MsgBoxCall> again;
    onProgramStack([&] {
        for (const QString &code : codes) {
            readings << readBack(code);
            again << (readings.last().statement ? readMsgBoxCall(*readings.last().statement) : MsgBoxCall {});
        }
    });
    int statements = 0;
    for (qsizetype round = 0; round < codes.size(); ++round) {
        const QString &code = codes[round];
        const CallReading &r = readings[round];
        if (!r.call.error.isEmpty()) {
            QVERIFY2(!r.call.prompt.value && !r.call.buttons.value && !r.call.title.value && !r.statement,
                shown(code).constData());
            continue;
        }
        // Each part is known or has a reason, never both.
        QVERIFY2(r.call.prompt.value.has_value() != !r.call.prompt.unknown.isEmpty(), shown(code).constData());
        QVERIFY2(r.call.buttons.value.has_value() != !r.call.buttons.unknown.isEmpty(), shown(code).constData());
        if (!r.statement)
            continue;
        ++statements;
        QVERIFY2(again[round].error.isEmpty(), qPrintable(*r.statement));
        QCOMPARE(again[round].prompt.value, r.call.prompt.value);
        // The statement keeps what the call has beyond its recipe: the same Buttons value comes back.
        QCOMPARE(again[round].buttons.value,
            std::optional<std::int64_t>(std::int32_t(styleWithExtras(r.choice->recipe, r.choice->extras))));
    }
    // The mutations keep enough calls whole for the round trip to mean something.
    QVERIFY2(statements > 200, qPrintable(QString::number(statements)));
}

QTEST_GUILESS_MAIN(TestReaderFuzz)
#include "tst_readerfuzz.moc"
