// Writing a file in place while another program acts at the worst moments: a link swapped in for
// the file, an edit landing in the old file, a file held open for writing, a file put in its place.
// The hooks of replaceFileSafely stop it there.

#include "source/inplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

const QByteArray was = "MsgBox \"x\", 36\n", fixed = "MsgBox \"x\", vbQuestion + vbYesNo\n";

bool appendTo(int fd, const QByteArray &bytes) { return ::write(fd, bytes.constData(), bytes.size()) == bytes.size(); }

} // namespace

class TestInPlace : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(u"tree/sub"_s));
        QVERIFY(QDir(m_dir->path()).mkpath(u"outside"_s));
        m_tree = m_dir->filePath(u"tree"_s);
        m_file = m_tree + u"/sub/a.bas"_s;
        m_outside = m_dir->filePath(u"outside/a.bas"_s);
        QVERIFY(writeFile(m_file, was));
        QVERIFY(writeFile(m_outside, was));
    }

    // Nothing but the file is left in its folder.
    void cleanup()
    {
        if (m_dir && QFileInfo(m_tree + u"/sub"_s).isDir())
            QCOMPARE(QDir(m_tree + u"/sub"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList { u"a.bas"_s });
    }

    void mendedWithItsMode()
    {
        QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QString why;
        QVERIFY2(replaceFileSafely(m_tree, m_file, was, fixed, &why), qPrintable(why));
        QCOMPARE(readFile(m_file), fixed);
        QCOMPARE(QFileInfo(m_file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Named itself rather than by its folder.
        QVERIFY2(replaceFileSafely(m_file, m_file, fixed, was, &why), qPrintable(why));
        QCOMPARE(readFile(m_file), was);
    }

    // A link put where the file was, after it was read, is neither followed nor replaced.
    void linkSwappedIn()
    {
        const auto swap = [this] {
            QVERIFY(QFile::remove(m_file));
            QVERIFY(QFile::link(m_outside, m_file));
        };
        for (const bool late : { false, true }) {
            ReplaceHooks hooks;
            if (late)
                hooks.written = swap;
            else
                swap();
            QString why;
            QVERIFY(!replaceFileSafely(m_tree, m_file, was, fixed, &why, hooks));
            QCOMPARE(why,
                late ? u"changed since it was read: left as it is"_s
                     : u"a symbolic link: --in-place writes no file through one; name the file it points to"_s);
            QCOMPARE(readFile(m_outside), was);
            QVERIFY(QFileInfo(m_file).isSymLink());
            QVERIFY(QFile::remove(m_file));
            QVERIFY(writeFile(m_file, was));
        }
    }

    // A folder swapped for a link to one outside: the file is written in the folder that was opened.
    void folderSwappedIn()
    {
        ReplaceHooks hooks;
        hooks.written = [this] {
            QVERIFY(QDir(m_tree).rename(u"sub"_s, u"moved"_s));
            QVERIFY(QFile::link(m_dir->filePath(u"outside"_s), m_tree + u"/sub"_s));
        };
        QString why;
        QVERIFY2(replaceFileSafely(m_tree, m_file, was, fixed, &why, hooks), qPrintable(why));
        QCOMPARE(readFile(m_outside), was);
        QCOMPARE(readFile(m_tree + u"/moved/a.bas"_s), fixed);
        QVERIFY(QFile::remove(m_tree + u"/sub"_s));
        QVERIFY(QDir(m_tree).rename(u"moved"_s, u"sub"_s));
    }

    // Another program's edit that reaches the old file just as the new one takes its name wins, and
    // what it then appends to the file under the name is kept too.
    void editWhileRenamed_data()
    {
        QTest::addColumn<bool>("appendsAfter");
        QTest::addColumn<bool>("swapNames");
        for (const bool swap : { true, false }) {
            const char *how = swap ? "names swapped" : "a plain rename";
            QTest::addRow("one edit into the old file, %s", how) << false << swap;
            QTest::addRow("and one more into the file under the name, %s", how) << true << swap;
        }
    }
    void editWhileRenamed()
    {
        QFETCH(bool, appendsAfter);
        QFETCH(bool, swapNames);
        int editor = -1;
        ReplaceHooks hooks;
        hooks.swapNames = swapNames;
        hooks.written = [&] { editor = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_APPEND); };
        hooks.renamed = [&] {
            QVERIFY(appendTo(editor, "' theirs\n"));
            ::close(editor);
            if (appendsAfter) {
                QFile file(m_file);
                QVERIFY(file.open(QIODevice::Append));
                file.write("' later\n");
            }
        };
        QString why;
        QVERIFY(!replaceFileSafely(m_tree, m_file, was, fixed, &why, hooks));
        QCOMPARE(why, u"edited by another program while it was written: left as that program made it"_s);
        QCOMPARE(readFile(m_file), was + "' theirs\n" + (appendsAfter ? "' later\n" : ""));
    }

    // A file another program holds open for writing would get its next write in the old file.
    void heldOpenForWriting()
    {
        const int before = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_APPEND);
        QVERIFY(before >= 0);
        QString why;
        const bool written = replaceFileSafely(m_tree, m_file, was, fixed, &why);
        ::close(before);
        if (written && ::getuid() != 0)
            QSKIP("leases cannot be had here: only the bytes are compared");
        QVERIFY(!written);
        QCOMPARE(why, u"open for writing in another program: left as it is"_s);

        int editor = -1;
        ReplaceHooks hooks;
        hooks.written = [&] { editor = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_APPEND); };
        QVERIFY(!replaceFileSafely(m_tree, m_file, was, fixed, &why, hooks));
        QCOMPARE(why, u"opened for writing by another program while it was written: left as it is"_s);
        QVERIFY(appendTo(editor, "' theirs\n"));
        ::close(editor);
        QCOMPARE(readFile(m_file), was + "' theirs\n");
    }

    // Another program saving its own file under the name after it was read keeps it.
    void replacedBeforeTheRename()
    {
        ReplaceHooks hooks;
        hooks.written = [this] {
            QVERIFY(writeFile(m_file + u".new"_s, "' theirs\n"));
            QVERIFY(::rename(QFile::encodeName(m_file + u".new"_s).constData(), QFile::encodeName(m_file).constData())
                == 0);
        };
        QString why;
        QVERIFY(!replaceFileSafely(m_tree, m_file, was, fixed, &why, hooks));
        QCOMPARE(why, u"changed since it was read: left as it is"_s);
        QCOMPARE(readFile(m_file), "' theirs\n");
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_tree, m_file, m_outside;
};

QTEST_GUILESS_MAIN(TestInPlace)
#include "tst_inplace.moc"
