/*
 * Makes unified diffs of old and new bytes and checks them in two ways: against exact expected
 * text, and by letting the real patch and git programs apply them to a copy of the old file. The
 * table rows and the random rounds both go through checkApplies, which writes the old bytes, pipes
 * the diff to each tool through run and compares the resulting file with the new bytes. Text is
 * handled as raw bytes throughout, so mixed line ends and code page bytes must come out unchanged.
 */
#include "cli/diff.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// Runs a tool in the folder with the diff on its standard input: its exit status, and what it said.
int run(const QString &folder, const QString &program, const QStringList &arguments, const QByteArray &input,
    QByteArray *said)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // Sends end of file once the diff is written; a tool that reads its input to the end would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return -1;
    *said = process.readAll();
    // A crash gives -1, as does a tool that never starts or runs past 30 seconds, so a caller
    // comparing with 0 fails in each case. After a timeout or a failed start, said keeps its
    // former value.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Lines for the random cases: CR LF and LF, bytes of code pages, a line without its LF.
QByteArray randomLines(QRandomGenerator &random, int count)
{
    // The last piece ends in a CR alone, so the piece added after it continues the same line as
    // far as LF is concerned.
    static const QByteArray pieces[] = { "MsgBox \"x\", 36\r\n", "End Sub\n", "\x93quoted\x94 \x80\r\n",
        "\x95\x5c\x8e\xa6\r\n", "\r\n", "\n", "' same\r\n", "x = 1\r" };
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += pieces[random.bounded(int(std::size(pieces)))];
    if (random.bounded(4) == 0)
        out += "no line end";
    return out;
}

} // namespace

class TestDiff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void appliedByPatchAndGit_data();
    void appliedByPatchAndGit();
    void hunks_data();
    void hunks();
    void headerNames_data();
    void headerNames();
    void randomEditsApply();

private:
    // Applies the diff of old → new to a copy of old at name, with patch -p1 and with git apply,
    // each in a folder of its own; both must give new, byte for byte.
    void checkApplies(const QString &name, const QByteArray &oldBytes, const QByteArray &newBytes);
};

void TestDiff::initTestCase()
{
    // A failure here makes Qt Test skip the other test functions, so missing tools are reported
    // once and not by each row.
    if (QStandardPaths::findExecutable(u"patch"_s).isEmpty() || QStandardPaths::findExecutable(u"git"_s).isEmpty())
        QFAIL("the test needs patch and git (tools/setup installs them)");
}

void TestDiff::checkApplies(const QString &name, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    for (const QString &tool : { u"patch"_s, u"git"_s }) {
        // A new folder for each tool, so git starts from the old bytes and not from what patch has
        // written.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(name), oldBytes));
        QVERIFY(QDir::setCurrent(dir.path()));
        const QByteArray diff = unifiedDiff(oldBytes, newBytes, diffPath(name));
        // The current folder belongs to the whole process and is changed only while the diff is
        // made. It is left again before QTemporaryDir removes it; run gives the tool its own
        // working directory.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QByteArray said;
        if (tool == u"patch") {
            // With --batch patch asks no questions, which nobody could answer here. The other
            // option stops it from leaving a .orig file when a hunk matches only at an offset or
            // with fuzz.
            QCOMPARE(run(dir.path(), tool, { u"-p1"_s, u"--batch"_s, u"--no-backup-if-mismatch"_s }, diff, &said), 0);
        } else {
            QCOMPARE(run(dir.path(), tool, { u"apply"_s, u"--check"_s }, diff, &said), 0);
            QCOMPARE(run(dir.path(), tool, { u"apply"_s }, diff, &said), 0);
        }
        // Exit status 0 is not enough: a tool can succeed and still write other line ends or put a
        // hunk elsewhere.
        if (readFile(dir.filePath(name)) != newBytes)
            QFAIL(qPrintable(tool + u" did not give the new bytes; the diff was\n"_s + QString::fromLatin1(diff)
                + u"\nand it said\n"_s + QString::fromLocal8Bit(said)));
        QDirIterator left(dir.path(), { u"*.orig"_s, u"*.rej"_s }, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!left.hasNext(), qPrintable(tool + u" left "_s + left.next()));
    }
}

void TestDiff::appliedByPatchAndGit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("oldBytes");
    QTest::addColumn<QByteArray>("newBytes");

    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += "Line " + QByteArray::number(i) + "\r\n";
    QByteArray two = lines;
    two.replace("Line 3\r\n", "MsgBox \"x\", vbQuestion + vbYesNo\r\n").replace("Line 27\r\n", "Changed\r\n");
    QTest::addRow("CR LF, two hunks apart") << u"Module1.bas"_s << lines << two;
    QByteArray near = lines;
    near.replace("Line 10\r\n", "Ten\r\n").replace("Line 16\r\n", "Sixteen\r\n");
    QTest::addRow("changes six lines apart in one hunk") << u"m.bas"_s << lines << near;
    QTest::addRow("the last line without its line end")
        << u"a.bas"_s << QByteArray("a\nb\nMsgBox \"x\", 36") << QByteArray("a\nb\nMsgBox \"x\", vbQuestion + vbYesNo");
    QTest::addRow("the first line, LF") << u"a.vbs"_s << QByteArray("MsgBox 1, 16\nx\n")
                                        << QByteArray("MsgBox 1, vbCritical\nx\n");
    QTest::addRow("Windows-1252 bytes kept")
        << u"a.bas"_s << QByteArray("' \x93\x80\x94\r\nMsgBox \"caf\xe9\", 36\r\n")
        << QByteArray("' \x93\x80\x94\r\nMsgBox \"caf\xe9\", vbQuestion + vbYesNo\r\n");
    QTest::addRow("Shift-JIS with a backslash byte inside a letter")
        << u"a.bas"_s << QByteArray("MsgBox \"\x95\x5c\", 64\r\n' \x95\x5c\r\n")
        << QByteArray("MsgBox \"\x95\x5c\", vbInformation + vbOKOnly\r\n' \x95\x5c\r\n");
    // Without any LF the whole file counts as one line that lacks its line end, so the diff
    // replaces all of it.
    QTest::addRow("lines of a lone CR are one line")
        << u"mac.bas"_s << QByteArray("a\rMsgBox 1, 16\rb\r") << QByteArray("a\rMsgBox 1, vbCritical\rb\r");
    QTest::addRow("a blank and a letter beyond ASCII in the path") << u"Mein Projekt/Módulo 1.bas"_s << lines << two;
    QTest::addRow("a quote and a backslash in the name") << u"say \"hi\" \\ bye.bas"_s << lines << two;
}

void TestDiff::appliedByPatchAndGit()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    checkApplies(name, oldBytes, newBytes);
}

void TestDiff::hunks_data()
{
    QTest::addColumn<QByteArray>("oldBytes");
    QTest::addColumn<QByteArray>("newBytes");
    QTest::addColumn<QByteArray>("diff");

    QTest::addRow("three lines of context, the counts of one line left out")
        << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n") << QByteArray("1\n2\n3\n4\nV\n6\n7\n8\n9\n")
        << QByteArray("--- a/f\n+++ b/f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+V\n 6\n 7\n 8\n");
    QTest::addRow("one line file") << QByteArray("a\r\n") << QByteArray("b\r\n")
                                   << QByteArray("--- a/f\n+++ b/f\n@@ -1 +1 @@\n-a\r\n+b\r\n");
    // The marker follows the removed and the added line separately, since each lacks its LF.
    QTest::addRow("no line end at the end, on both sides")
        << QByteArray("a\nb") << QByteArray("a\nc")
        << QByteArray(
               "--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of "
               "file\n");
    QTest::addRow("the same bytes, no diff") << QByteArray("a\n") << QByteArray("a\n") << QByteArray();
}

void TestDiff::hunks()
{
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    QFETCH(QByteArray, diff);
    QCOMPARE(unifiedDiff(oldBytes, newBytes, "f"), diff);
}

void TestDiff::headerNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("header");
    QTest::addRow("plain") << QByteArray("a/src/Module1.bas") << QByteArray("a/src/Module1.bas");
    QTest::addRow("a blank: a tab ends it") << QByteArray("a/My Project/x.bas") << QByteArray("a/My Project/x.bas\t");
    // The literal is split because the d of "dulo" is a hex digit and would be read as part of the
    // escape before it.
    QTest::addRow("UTF-8 as it is") << QByteArray("a/M\xc3\xb3"
                                                  "dulo.bas")
                                    << QByteArray("a/M\xc3\xb3"
                                                  "dulo.bas");
    // The quotes enclose the a/ prefix as well, and byte 1, having no short escape, becomes the
    // three octal digits \001.
    QTest::addRow("quoted as git quotes")
        << QByteArray("a/\"x\"\\\t\x01.bas") << QByteArray("\"a/\\\"x\\\"\\\\\\t\\001.bas\"");
}

void TestDiff::headerNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, header);
    QCOMPARE(headerName(name), header);
}

// Random files and random changes of their lines: whatever the lines, both tools give the new file.
void TestDiff::randomEditsApply()
{
    QRandomGenerator random(20261221);
    for (int round = 0; round < 25; ++round) {
        const QByteArray oldBytes = randomLines(random, random.bounded(40));
        // Splitting at LF leaves each CR on its line, and a file ending in LF yields an empty last
        // piece, so joining restores the bytes exactly. Replacing that last piece gives a new file
        // without a final LF.
        QList<QByteArray> lines = oldBytes.split('\n');
        // The upper bound is exclusive: one to five edits.
        for (int k = random.bounded(1, 6); k > 0; --k) {
            const qsizetype at = random.bounded(int(lines.size()));
            switch (random.bounded(3)) {
            case 0: lines[at] = "MsgBox \"changed\", vbCritical\r"; break;
            case 1: lines.insert(at, "Added"); break;
            default: lines.removeAt(at); break;
            }
        }
        const QByteArray newBytes = lines.join('\n');
        checkApplies(u"r.bas"_s, oldBytes, newBytes);
        // A failed check in checkApplies returns only from that function, so the loop has to ask.
        // The bytes are printed percent-encoded to keep control and code page bytes readable.
        if (QTest::currentTestFailed()) {
            qWarning("round %d: %s\n→ %s", round, oldBytes.toPercentEncoding().constData(),
                newBytes.toPercentEncoding().constData());
            return;
        }
    }
}

QTEST_GUILESS_MAIN(TestDiff)
#include "tst_diff.moc"
