#include "mainwindow/calltable.h"
#include "mainwindow/filecalls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const CallSource> sourceOf(const QString &file, const QString &code, const QString &path = {})
{
    return std::make_shared<const CallSource>(CallSource { file, code, path });
}

// What a view shows, row by row: the cells of the columns asked for, joined by |.
QStringList shown(const CallTableModel &model, std::initializer_list<CallColumn> columns, int role = Qt::DisplayRole)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (CallColumn c : columns)
            cells << model.index(r, model.columnOf(c)).data(role).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

#ifndef Q_OS_WIN
// A copy of a folder of fixtures, outside this repository: a project of its own, as a user's is.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(file, target));
    }
}
#endif

QStringList headersOf(const QAbstractItemModel &model)
{
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    return headers;
}

// Has to return void, because QVERIFY leaves the function with a plain return. A failed open
// therefore ends this helper and marks the test failed, but the calling test runs on. The file is
// closed when the function returns, so its bytes are on disk before a reader opens it.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestCallTable : public QObject {
    Q_OBJECT
private slots:
    void rowsInWords_data();
    void rowsInWords();
    void modelNamesItsColumnsAndRows();
    void sortsByAnyColumnAndFilters();
    void columnsOfEachList();
    void partsOfFilesAppendedAsOneChange();
    void manyRowsSortedOffTheThread();
    void chosenRowReadsItsCallAgain();
    void filesReadAsTheCheckReadsThem();
    void filesComeInOffTheThread();
    void theListSaysWhatCheckSays();
};

void TestCallTable::rowsInWords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("row"); // line|column|prompt|buttons|title|findings
    QTest::addColumn<QString>("shownButtons");
    QTest::addColumn<QStringList>("rules");
    QTest::addRow("every part known")
        << u"x = 1\r\n  If MsgBox(\"Save?\", vbQuestion + vbYesNo + vbDefaultButton2, \"Doc\") = vbYes Then"_s
        << QStringList { u"2"_s, u"6"_s, u"Save?"_s, u"vbQuestion + vbYesNo + vbDefaultButton2 + vbApplicationModal"_s,
               u"Doc"_s, u""_s }
        << u"vbQuestion + vbYesNo + vbDefaultButton2"_s << QStringList();
    QTest::addRow("line breaks and tabs of a prompt show on one line")
        << u"MsgBox \"a\" & vbCrLf & \"b\" & vbLf & \"c\" & vbTab & \"d\""_s
        << QStringList { u"1"_s, u"1"_s, u"a\u21b5b\u21b5c d"_s, u"vbOKOnly + vbDefaultButton1 + vbApplicationModal"_s,
               u"(none: the application's name)"_s, u""_s }
        << u"vbOKOnly"_s << QStringList();
    QTest::addRow("what only the running program knows, in words")
        << u"MsgBox Err.Description, style, App.Title"_s
        << QStringList { u"1"_s, u"1"_s, u"the prompt is Err.Description, which is only known when the program runs"_s,
               u"Buttons is style, which is only known when the program runs"_s,
               u"the title is App.Title, which is only known when the program runs"_s, u""_s }
        << u"Buttons is style, which is only known when the program runs"_s << QStringList();
    QTest::addRow("a value no constant names")
        << u"MsgBox \"x\", 7"_s
        << QStringList { u"1"_s, u"1"_s, u"x"_s,
               u"vbDefaultButton1 + vbApplicationModal; the button-set value 7 is above 5, and VBA names no such set"_s,
               u"(none: the application's name)"_s,
               u"Buttons is 7: the button-set value 7 is above 5, and VBA names no such set; Buttons is written as 7: "
               u"VBA's constants would say what the box shows"_s }
        << u"the button-set value 7 is above 5, and VBA names no such set"_s
        << QStringList { u"no-such-icon"_s, u"magic-number"_s };
    QTest::addRow("the findings of --check's rules, in words")
        << u"If MsgBox(\"Done\", vbInformation) = vbYes Then"_s
        << QStringList { u"1"_s, u"4"_s, u"Done"_s,
               u"vbInformation + vbOKOnly + vbDefaultButton1 + vbApplicationModal"_s,
               u"(none: the application's name)"_s, u"the box shows only OK, so MsgBox never returns vbYes"_s }
        << u"vbInformation"_s << QStringList { u"answer-never-returned"_s };
    QTest::addRow("a call that cannot be read is a finding")
        << u"' first\nMsgBox \"open"_s
        << QStringList { u"2"_s, u"1"_s, u""_s, u""_s, u""_s,
               u"the call cannot be read: the string that starts at line 2, column 8 has no closing quote"_s }
        << u""_s << QStringList { u""_s }; // a finding of no rule
}

void TestCallTable::rowsInWords()
{
    QFETCH(QString, code);
    QFETCH(QStringList, row);
    QFETCH(QString, shownButtons);
    QFETCH(QStringList, rules);
    const QList<CallRow> rows = rowsOf(sourceOf(QString(), code), callsIn(code).calls);
    QCOMPARE(rows.size(), 1);
    const CallRow &r = rows.first();
    QCOMPARE((QStringList { QString::number(r.line), QString::number(r.column), r.prompt, r.buttons, r.title,
                 r.findings.join(u"; "_s) }),
        row);
    QCOMPARE(r.rules, rules);
    QCOMPARE(r.rules.size(), r.findings.size());
    // The list shows what is not a default; the whole value is its tooltip.
    CallTableModel model(CallList::Clipboard);
    model.append(rows);
    const QModelIndex buttons = model.index(0, model.columnOf(CallColumn::Buttons));
    QCOMPARE(buttons.data().toString(), shownButtons);
    QCOMPARE(buttons.data(Qt::ToolTipRole).toString(), r.buttons);
    QStringList named = rules;
    named.removeAll(QString());
    QCOMPARE(model.index(0, model.columnOf(CallColumn::Rule)).data().toString(), named.join(u"; "_s));
}

void TestCallTable::modelNamesItsColumnsAndRows()
{
    CallTableModel model;
    const QString code = u"MsgBox \"a\"\nMsgBox \"b\""_s;
    model.append(rowsOf(sourceOf(u"sub/Module1.bas"_s, code, u"/p/sub/Module1.bas"_s), callsIn(code).calls));
    model.append(rowsOf(sourceOf(QString(), code), callsIn(code).calls.mid(1)));
    QCOMPARE(headersOf(model),
        (QStringList {
            u"File"_s, u"Line"_s, u"Prompt"_s, u"Buttons"_s, u"Title"_s, u"Rule"_s, u"Findings"_s, u"Code page"_s }));
    // The names a screen reader gives the rows: where each call stands.
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), u"sub/Module1.bas, line 1"_s);
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), u"line 2"_s);
    QCOMPARE(shown(model, { CallColumn::File, CallColumn::Line, CallColumn::Prompt }),
        (QStringList { u"sub/Module1.bas|1|a"_s, u"sub/Module1.bas|2|b"_s, u"|2|b"_s }));
    // The File column's tooltip is the whole path; only a file on disk opens in an editor.
    QCOMPARE(shown(model, { CallColumn::File }, Qt::ToolTipRole),
        (QStringList { u"/p/sub/Module1.bas"_s, u"/p/sub/Module1.bas"_s, u""_s }));
    QCOMPARE(shown(model, { CallColumn::Line }, CallTableModel::OpensInEditorRole),
        (QStringList { u"true"_s, u"true"_s, u"false"_s }));
    QCOMPARE(model.pathAt(1), u"/p/sub/Module1.bas"_s);
    QCOMPARE(model.lineAt(1), 2);

    // A document's module: named after its document, its path whole in the tooltip, and no editor.
    CallTableModel document;
    document.append(rowsOf(
        std::make_shared<const CallSource>(CallSource { u"xl/Book.xlsm"_s, code, u"/p/xl/Book.xlsm"_s, u"Module1"_s }),
        callsIn(code).calls));
    QCOMPARE(
        shown(document, { CallColumn::File }), (QStringList { u"xl/Book.xlsm!Module1"_s, u"xl/Book.xlsm!Module1"_s }));
    QCOMPARE(document.index(0, 0).data(Qt::ToolTipRole).toString(), u"/p/xl/Book.xlsm!Module1"_s);
    QVERIFY(!document.index(0, 0).data(CallTableModel::OpensInEditorRole).toBool());
    QCOMPARE(document.pathAt(0), QString());
}

void TestCallTable::columnsOfEachList()
{
    // No column that says nothing: the clipboard has no file and no code page, one file no File.
    QCOMPARE(headersOf(CallTableModel(CallList::Clipboard)),
        (QStringList { u"Line"_s, u"Prompt"_s, u"Buttons"_s, u"Title"_s, u"Rule"_s, u"Findings"_s }));
    const CallTableModel oneFile(CallList::OneFile);
    QCOMPARE(headersOf(oneFile),
        (QStringList { u"Line"_s, u"Prompt"_s, u"Buttons"_s, u"Title"_s, u"Rule"_s, u"Findings"_s, u"Code page"_s }));
    QCOMPARE(oneFile.columnOf(CallColumn::File), -1);
    QCOMPARE(oneFile.columnOf(CallColumn::Title), 3);
}

void TestCallTable::sortsByAnyColumnAndFilters()
{
    CallTableModel model;
    const QString first = u"MsgBox \"b\", vbYesNo\nMsgBox \"A\", vbCritical\nMsgBox \"open\n"_s;
    const QString second = u"\n\nMsgBox \"a\", vbYesNo, \"t\"\nMsgBox \"10\"\nMsgBox \"9\""_s;
    model.append(rowsOf(sourceOf(u"b.bas"_s, first), callsIn(first).calls));
    model.append(rowsOf(sourceOf(u"a.bas"_s, second), callsIn(second).calls));
    const auto sorted = [&](CallColumn c, Qt::SortOrder order = Qt::AscendingOrder) {
        model.sort(model.columnOf(c), order);
        return shown(model, { CallColumn::File, CallColumn::Line });
    };
    QCOMPARE(sorted(CallColumn::File),
        (QStringList { u"a.bas|3"_s, u"a.bas|4"_s, u"a.bas|5"_s, u"b.bas|1"_s, u"b.bas|2"_s, u"b.bas|3"_s }));
    QCOMPARE(sorted(CallColumn::File, Qt::DescendingOrder),
        (QStringList { u"b.bas|3"_s, u"b.bas|2"_s, u"b.bas|1"_s, u"a.bas|5"_s, u"a.bas|4"_s, u"a.bas|3"_s }));
    // Lines as numbers, the same line in two files by the file.
    QCOMPARE(sorted(CallColumn::Line),
        (QStringList { u"b.bas|1"_s, u"b.bas|2"_s, u"a.bas|3"_s, u"b.bas|3"_s, u"a.bas|4"_s, u"a.bas|5"_s }));
    // Texts as a person orders them: case aside, numbers by value; an empty cell first; ties by place.
    QCOMPARE(sorted(CallColumn::Prompt),
        (QStringList { u"b.bas|3"_s, u"a.bas|5"_s, u"a.bas|4"_s, u"a.bas|3"_s, u"b.bas|2"_s, u"b.bas|1"_s }));
    QCOMPARE(sorted(CallColumn::Prompt, Qt::DescendingOrder),
        (QStringList { u"b.bas|1"_s, u"b.bas|2"_s, u"a.bas|3"_s, u"a.bas|4"_s, u"a.bas|5"_s, u"b.bas|3"_s }));
    QCOMPARE(sorted(CallColumn::Buttons).first(), u"b.bas|3"_s);
    QCOMPARE(sorted(CallColumn::Buttons).mid(4), (QStringList { u"a.bas|3"_s, u"b.bas|1"_s }));

    // Rows that come in later go to their places in the order in force.
    model.sort(model.columnOf(CallColumn::File));
    const QString third = u"MsgBox \"x\", , , , 1, 2\nMsgBox \"fine\""_s;
    model.append(rowsOf(sourceOf(u"a0.bas"_s, third), callsIn(third).calls));
    QCOMPARE(shown(model, { CallColumn::File, CallColumn::Line }).mid(2, 3),
        (QStringList { u"a.bas|5"_s, u"a0.bas|1"_s, u"a0.bas|2"_s }));

    model.setOnlyWithFindings(true);
    QCOMPARE(shown(model, { CallColumn::File, CallColumn::Line }), (QStringList { u"a0.bas|1"_s, u"b.bas|3"_s }));
    QCOMPARE(model.withFindings(), 2);
    // Through the filter too.
    const QString fourth = u"MsgBox \"y\", vbAlarm\nMsgBox \"fine\""_s;
    model.append(rowsOf(sourceOf(u"c.bas"_s, fourth), callsIn(fourth).calls));
    QCOMPARE(shown(model, { CallColumn::File, CallColumn::Line }),
        (QStringList { u"a0.bas|1"_s, u"b.bas|3"_s, u"c.bas|1"_s }));
    model.setOnlyWithFindings(false);
    QCOMPARE(model.rowCount(), 10);
}

void TestCallTable::partsOfFilesAppendedAsOneChange()
{
    // Whole files and parts of one, appended together, are shown as the same files appended one
    // by one would be, each row once, in one change of the table.
    const QString big = u"MsgBox \"1\"\nMsgBox \"2\"\nMsgBox \"3\"\nMsgBox \"4\", vbAlarm\n"_s;
    const QString small = u"\nMsgBox \"s\"\n"_s;
    const QList<CallRow> b = rowsOf(sourceOf(u"b.bas"_s, big), callsIn(big).calls);
    const QList<CallRow> a = rowsOf(sourceOf(u"a.bas"_s, small), callsIn(small).calls);
    const QList<CallRow> c = rowsOf(sourceOf(u"c.bas"_s, small), callsIn(small).calls);
    CallTableModel byParts, byFiles;
    for (CallTableModel *model : { &byParts, &byFiles })
        model->sort(model->columnOf(CallColumn::File));
    QSignalSpy changes(&byParts, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&byParts, &QAbstractItemModel::rowsInserted);
    byParts.append({ std::span(b.constData(), 1), std::span(b.constData() + 1, 2) });
    QCOMPARE(changes.size(), 1);
    QCOMPARE(inserted.size(), 1);
    byParts.append({ std::span(b.constData() + 3, 1), std::span(c.constData(), c.size()),
        std::span(a.constData(), a.size()), std::span(a.constData(), 0) });
    QCOMPARE(changes.size(), 2);
    QCOMPARE(inserted.size(), 2);
    for (const QList<CallRow> &file : { b, c, a })
        byFiles.append(file);
    const auto rows = [](const CallTableModel &model) {
        return shown(model, { CallColumn::File, CallColumn::Line, CallColumn::Prompt });
    };
    QCOMPARE(rows(byParts),
        (QStringList {
            u"a.bas|2|s"_s, u"b.bas|1|1"_s, u"b.bas|2|2"_s, u"b.bas|3|3"_s, u"b.bas|4|4"_s, u"c.bas|2|s"_s }));
    QCOMPARE(rows(byParts), rows(byFiles));
    QCOMPARE(byParts.calls(), 6);
    QCOMPARE(byParts.withFindings(), byFiles.withFindings());
    QCOMPARE(byParts.files(), 3);
    // Nothing appended changes nothing.
    byParts.append({ std::span(a.constData(), 0) });
    QCOMPARE(changes.size(), 2);
    QCOMPARE(inserted.size(), 2);
}

void TestCallTable::manyRowsSortedOffTheThread()
{
#if defined(Q_OS_WIN)
    QSKIP("on Windows every sort stays on the window's thread");
#endif
    // More rows than a sort on the window's thread takes: files of calls whose prompts run against
    // their order of arrival.
    CallTableModel model;
    const auto fileOf = [](int n) {
        QString code;
        for (int c = 0; c < 100; ++c)
            code += u"MsgBox \"Prompt %1\"\n"_s.arg(99999 - n * 100 - c);
        return rowsOf(sourceOf(u"Module%1.bas"_s.arg(n), code), callsIn(code).calls);
    };
    for (int n = 0; n < 150; ++n)
        model.append(fileOf(n));
    QSignalSpy done(&model, &CallTableModel::sorted);
    model.sort(model.columnOf(CallColumn::Prompt));
    QVERIFY(model.sorting());
    // Meanwhile the order stays and new rows join at the end.
    QCOMPARE(model.index(0, model.columnOf(CallColumn::Prompt)).data().toString(), u"Prompt 99999"_s);
    model.append(fileOf(150));
    QCOMPARE(model.rowCount(), 15100);
    QVERIFY(done.wait(20000));
    QVERIFY(!model.sorting());
    const QStringList prompts = shown(model, { CallColumn::Prompt });
    QCOMPARE(prompts.first(), u"Prompt 84900"_s); // the last file's, sorted in with the others
    QCOMPARE(prompts.last(), u"Prompt 99999"_s);
    for (qsizetype i = 1; i < prompts.size(); ++i)
        QVERIFY2(prompts[i - 1].mid(7).toInt() < prompts[i].mid(7).toInt(), qPrintable(prompts[i]));
    // The other way round at once, and the rows still come to their places.
    model.sort(model.columnOf(CallColumn::Prompt), Qt::DescendingOrder);
    QVERIFY(!model.sorting());
    model.append(fileOf(200));
    QCOMPARE(model.index(0, model.columnOf(CallColumn::Prompt)).data().toString(), u"Prompt 99999"_s);
    QCOMPARE(
        model.index(model.rowCount() - 1, model.columnOf(CallColumn::Prompt)).data().toString(), u"Prompt 79900"_s);
}

void TestCallTable::chosenRowReadsItsCallAgain()
{
    // The row keeps no call of its own: a chosen one is read again from its code, the same call.
    const QString code = u"MsgBox \"one\"\nx = MsgBox(\"two\", vbYesNo, \"T\")\nMsgBox \"open\n"_s;
    const QList<CallRow> rows = rowsOf(sourceOf(u"m.bas"_s, code), callsIn(code).calls);
    CallTableModel model;
    model.append(rows);
    model.append(unreadableRow(u"gone.bas"_s, u"No such file"_s));
    model.sort(model.columnOf(CallColumn::Prompt), Qt::DescendingOrder);
    for (int at = 0; at < model.rowCount(); ++at) {
        const CallRow row = model.row(at);
        const auto original = std::find_if(
            rows.begin(), rows.end(), [&](const CallRow &r) { return r.line == row.line && r.source == row.source; });
        if (original == rows.end()) {
            QCOMPARE(row.call.offset, -1);
            QCOMPARE(row.call.error.message, u"gone.bas cannot be read: No such file"_s);
            continue;
        }
        QCOMPARE(row.call.offset, original->call.offset);
        QCOMPARE(row.call.prompt.value, original->call.prompt.value);
        QCOMPARE(row.call.error.message, original->call.error.message);
        QCOMPARE(row.findings, original->findings);
        QCOMPARE(row.source->code, code);
    }
    // Counted apart: calls (one unreadable) and the file that cannot be read; a finding of a file as
    // a whole (its encoding) is neither, and opens the file at its line as a call does.
    CallRow encoding;
    encoding.source = std::make_shared<const CallSource>(CallSource { u"e.bas"_s, code, u"/p/e.bas"_s });
    encoding.call.error = { -1, u"the file is in UTF-8"_s };
    encoding.aboutFile = true;
    encoding.line = 1;
    encoding.findings << u"the file is in UTF-8"_s;
    encoding.rules << u"file-encoding"_s;
    model.append({ encoding });
    QCOMPARE(model.calls(), 3);
    QCOMPARE(model.unreadableCalls(), 1);
    QCOMPARE(model.unreadableFiles(), 1);
    QCOMPARE(model.withFindings(), 1);
    int aboutAt = -1;
    for (int at = 0; at < model.rowCount(); ++at)
        if (model.row(at).aboutFile)
            aboutAt = at;
    QVERIFY(aboutAt >= 0);
    QCOMPARE(model.row(aboutAt).call.error.message, u"the file is in UTF-8"_s);
    QCOMPARE(model.index(aboutAt, model.columnOf(CallColumn::Rule)).data().toString(), u"file-encoding"_s);
    QCOMPARE(model.pathAt(aboutAt), u"/p/e.bas"_s);
}

void TestCallTable::filesReadAsTheCheckReadsThem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A form: its designer block holds a caption that reads like a call, and is no code.
    write(dir.filePath(u"Form1.frm"_s),
        "VERSION 5.00\r\nBegin VB.Form Form1\r\n   Caption = \"MsgBox \"\"no\"\"\"\r\nEnd\r\n"
        "Attribute VB_Name = \"Form1\"\r\nPrivate Sub Form_Load()\r\n    MsgBox \"yes\"\r\nEnd Sub\r\n");
    // Windows-1252, as an Italian VB6 saves it.
    write(dir.filePath(u"it.bas"_s),
        "Sub Main()\r\n    MsgBox \"Perch\xe9 non \xe8 gi\xe0 finito? La citt\xe0 \xe8 chiusa.\", vbExclamation\r\nEnd "
        "Sub\r\n");
    const QList<CallRow> form = rowsOfFile(dir.filePath(u"Form1.frm"_s), u"Form1.frm"_s);
    QCOMPARE(form.size(), 1);
    QCOMPARE(form.first().line, 7);
    QCOMPARE(form.first().prompt, u"yes"_s);
    const QList<CallRow> italian = rowsOfFile(dir.filePath(u"it.bas"_s), u"it.bas"_s);
    QCOMPARE(italian.size(), 1);
    QCOMPARE(italian.first().prompt, u"Perché non è già finito? La città è chiusa."_s);
    // The rules as --check applies them to the file: a constant it declares itself is no finding, and
    // text in UTF-8 outside ASCII is one, which the 1252 file's is not.
    write(dir.filePath(u"own.bas"_s),
        "Const vbAlert = 48\r\nSub A()\r\n    MsgBox \"Caf\xc3\xa9\", vbAlert\r\n    MsgBox \"x\", vbAlarm\r\nEnd "
        "Sub\r\n");
    const QList<CallRow> own = rowsOfFile(dir.filePath(u"own.bas"_s), u"own.bas"_s);
    QCOMPARE(own.size(), 2);
    QCOMPARE(own[0].findings.size(), 1);
    QVERIFY2(own[0].findings.first().contains(u"outside ASCII"_s), qPrintable(own[0].findings.first()));
    QCOMPARE(own[1].findings.size(), 1);
    QVERIFY2(own[1].findings.first().startsWith(u"vbAlarm is no VBA constant"_s), qPrintable(own[1].findings.first()));
    QVERIFY(italian.first().findings.isEmpty());
    const QList<CallRow> missing = rowsOfFile(dir.filePath(u"gone.bas"_s), u"gone.bas"_s);
    QCOMPARE(missing.size(), 1);
    QVERIFY(missing.first().findings.first().startsWith(u"cannot be read: "_s));
    QVERIFY(missing.first().call.error.message.startsWith(u"gone.bas cannot be read: "_s));
    // What the list shows of each file: its whole path, the code page it was read in.
    QCOMPARE(italian.first().source->path, QFileInfo(dir.filePath(u"it.bas"_s)).absoluteFilePath());
    QCOMPARE(italian.first().codePage, codePageName(1252));
    QCOMPARE(form.first().codePage, codePageName(65001));
    QCOMPARE(own[1].rules, QStringList { u"unknown-constant"_s });
}

void TestCallTable::filesComeInOffTheThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"Project"_s);
    constexpr int files = 40;
    for (int i = 0; i < files; ++i)
        write(root + u"/sub%1/Module%2.bas"_s.arg(i % 3).arg(i), "MsgBox \"a\"\r\nMsgBox \"b\"\r\n");
    write(root + u"/notes.txt"_s, "MsgBox \"not a VB file\"");

    QCOMPARE(listName({ root }), u"Project"_s);
    QVERIFY(listShowsFiles({ root }));
    QVERIFY(!listShowsFiles({ root + u"/sub0/Module0.bas"_s }));
    QCOMPARE(listName({ root + u"/sub0/Module0.bas"_s, root }), u"Module0.bas and 1 more"_s);

    FileCalls reading;
    QList<CallRow> rows;
    connect(&reading, &FileCalls::rowsRead, this, [&](const QList<QList<CallRow>> &files) {
        for (const QList<CallRow> &file : files)
            rows << file;
    });
    QSignalSpy finished(&reading, &FileCalls::finished);
    reading.start({ root });
    QVERIFY(rows.isEmpty()); // nothing is read on this thread
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(reading.filesFound(), files);
    QCOMPARE(reading.filesRead(), files);
    QCOMPARE(rows.size(), 2 * files);
    QSet<QString> names;
    for (const CallRow &r : std::as_const(rows))
        names.insert(r.source->file);
    QCOMPARE(names.size(), files);
    QVERIFY(names.contains(QDir::toNativeSeparators(u"sub1/Module4.bas"_s)));

    // A folder of no VB file ends at once, with nothing.
    FileCalls none;
    QSignalSpy noneFinished(&none, &FileCalls::finished);
    none.start({ dir.filePath(u"empty"_s) });
    QVERIFY(noneFinished.wait(10000));
    QCOMPARE(none.filesRead(), none.filesFound());
}

void TestCallTable::theListSaysWhatCheckSays()
{
#ifdef Q_OS_WIN
    QSKIP("the program is run by the Linux suite; under Wine the exe's own test reads the same fixtures");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    copyTree(QStringLiteral(TARNWELL_FIXTURES "/check"), dir.filePath(u"check"_s));
    // Each folder a project of its own, as tests/cli/check.sh checks them, and all of them as one.
    const QList<QStringList> runs
        = { { u"check/japanese"_s, u"check/private"_s, u"check/project"_s, u"check/shadow"_s }, { u"check"_s } };
    for (const QStringList &paths : runs) {
        QProcess check;
        check.setWorkingDirectory(dir.path());
        check.start(QStringLiteral(TARNWELL_PROGRAM), QStringList { u"--check"_s } + paths);
        QVERIFY(check.waitForFinished(30000));
        QStringList said = QString::fromUtf8(check.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!said.isEmpty());

        QStringList absolute;
        for (const QString &p : paths)
            absolute << dir.filePath(p);
        FileCalls reading;
        QList<CallRow> rows;
        connect(&reading, &FileCalls::rowsRead, this, [&](const QList<QList<CallRow>> &files) {
            for (const QList<CallRow> &file : files)
                rows << file;
        });
        QSignalSpy finished(&reading, &FileCalls::finished);
        reading.start(absolute);
        QVERIFY(finished.wait(30000));
        QStringList listed;
        for (const CallRow &r : std::as_const(rows))
            for (const QString &finding : r.findings) {
                listed << u"check/"_s + listedName(*r.source) + u": warning: "_s + finding;
            }
        // The list shows a finding on its call's row, --check where its code is (a compared answer
        // lines below): the file and the words are compared, the rule's id shown apart.
        static const QRegularExpression place(u":[0-9]+:[0-9]+: warning: "_s);
        for (QString &line : said)
            line = line.left(line.lastIndexOf(u" ["_s)).replace(place, u": warning: "_s);
        said.sort();
        listed.sort();
        QCOMPARE(listed, said);
    }
#endif
}

// Builds a QCoreApplication, which gives the signal waits their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestCallTable)
#include "tst_calltable.moc"
