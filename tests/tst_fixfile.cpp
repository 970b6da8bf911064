#include "cli/fix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// Puts the byte order mark FF FE first, then each UTF-16 unit with its low byte first: x, U+0078,
// becomes 78 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    return bytes;
}

} // namespace

class TestFixFile : public QObject {
    Q_OBJECT

private slots:
    void fixedInTheFilesBytes_data();
    void fixedInTheFilesBytes();
    void replacedOnlyWhenUnchanged();
};

// A code page of 0 means that none is given.
void TestFixFile::fixedInTheFilesBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("fixed");

    // 表 is 0x95 0x5C in Shift-JIS: its second byte is a backslash, and stays one.
    QTest::addRow("Shift-JIS, LF") << QByteArray("MsgBox \"\x95\x5c\x8e\xa6\", 64\n' \x95\x5c\n") << 932
                                   << QByteArray("MsgBox \"\x95\x5c\x8e\xa6\", vbInformation\n' \x95\x5c\n");
    // 0x80 and the curly quotes 0x93 and 0x94 are Windows-1252 bytes that must come back as they
    // were. The second call, with 80, has no fix and keeps its line.
    QTest::addRow("Windows-1252, CR LF")
        << QByteArray("MsgBox \"caf\xe9 \x80\", 36, \"\x93T\x94\"\r\nMsgBox \"x\", 80\r\n") << 1252
        << QByteArray("MsgBox \"caf\xe9 \x80\", vbQuestion + vbYesNo, \"\x93T\x94\"\r\nMsgBox \"x\", 80\r\n");
    // The right-to-left mark is 0xFE in the Arabic page: raw in the literal, then named outside it.
    QTest::addRow("Arabic, a mark outside the quotes")
        << QByteArray("MsgBox \"\xe3\xd1\xcd\xc8\xc7\xfe 1\", 49\r\n") << 1256
        << QByteArray("MsgBox \"\xe3\xd1\xcd\xc8\xc7\" & ChrW(8207) & \" 1\", vbExclamation + vbOKCancel\r\n");
    QTest::addRow("UTF-16 LE with its BOM")
        << utf16le(u"MsgBox \"x\", 16\r\n"_s) << 0 << utf16le(u"MsgBox \"x\", vbCritical\r\n"_s);
}

void TestFixFile::fixedInTheFilesBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(QByteArray, fixed);

    // For the row with 0 no page is passed, so decodeSource has to tell the encoding from the
    // bytes.
    const SourceText source = decodeSource(bytes, codePage ? std::optional<int>(codePage) : std::nullopt);
    QVERIFY2(source.error.isEmpty(), qPrintable(source.error));
    const CallsOfCode found = callsIn(source.text);
    const QList<QStringList> rules(found.calls.size(), { u"magic-number"_s, u"hidden-character"_s });
    const FileFix fix = fixFile(source, source.text, found.calls, rules, {});
    QVERIFY2(fix.error.isEmpty(), qPrintable(fix.error));
    QCOMPARE(fix.fixed, fixed);
    // One in every row: where there is a second call, it is the one that cannot be mended.
    QCOMPARE(fix.mendedCalls, 1);
    // The icon no constant names is left, and said at its call.
    if (found.calls.size() > 1) {
        QCOMPARE(fix.notes.size(), 1);
        QCOMPARE(fix.notes[0].offset, found.calls[1].offset);
        QCOMPARE(fix.notes[0].note.message, u"not mended: the icon value 80 is no icon"_s);
    }
}

void TestFixFile::replacedOnlyWhenUnchanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Module 1.bas"_s);
    const QByteArray was = "MsgBox \"x\", 36\r\n", fixed = "MsgBox \"x\", vbQuestion + vbYesNo\r\n";
    QVERIFY(writeFile(path, was));
    const QFile::Permissions mode
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path, mode));
    QString why;
    QVERIFY2(replaceFile(path, path, was, fixed, &why), qPrintable(why));
    QCOMPARE(readFile(path), fixed);
#ifndef Q_OS_WIN
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
#endif
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"Module 1.bas"_s });

    // Changed since it was read (here: the fix made already): left as it is, and said.
    QVERIFY(!replaceFile(path, path, was, "MsgBox \"other\"\r\n", &why));
    QCOMPARE(why, u"changed since it was read: left as it is"_s);
    QCOMPARE(readFile(path), fixed);

    // A read-only file stays read-only, where its owner may write it at all.
    const QString readOnly = dir.filePath(u"read-only.bas"_s);
    QVERIFY(writeFile(readOnly, was));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (QFileInfo(readOnly).isWritable()) {
        QVERIFY2(replaceFile(readOnly, readOnly, was, fixed, &why), qPrintable(why));
        QCOMPARE(readFile(readOnly), fixed);
        QCOMPARE(QFile::permissions(readOnly) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else {
        QVERIFY(!replaceFile(readOnly, readOnly, was, fixed, &why));
        QCOMPARE(readFile(readOnly), was);
    }

    QVERIFY(!replaceFile(dir.filePath(u"gone.bas"_s), dir.filePath(u"gone.bas"_s), was, fixed, &why));
    QVERIFY(why.startsWith(u"cannot be read again: "_s));
    QVERIFY(!QFile::exists(dir.filePath(u"gone.bas"_s)));
}

QTEST_GUILESS_MAIN(TestFixFile)
#include "tst_fixfile.moc"
