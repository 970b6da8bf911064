#include "project/checker.h"

#include "project/projectfile.h"
#include "reader/search.h"
#include "source/codepages.h"
#include "source/filename.h"
#include "source/language.h"
#include "source/officedocument.h"
#include "statement/statement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// How many threads read when not told: the cores, up to 8. Past that, on a machine of 15 cores,
// each thread added cost more CPU time than it saved wall time (the threads share the process's
// file table, its heaps and the page cache): 15 threads read 5,000 files in 0.062 s and 0.37 s of
// CPU time, 8 in 0.073 s and 0.32 s.
int defaultThreads() { return std::min(QThread::idealThreadCount(), 8); }

// Runs each(i) for every i below count, on `most` threads (defaultThreads() when 0): each thread
// takes the next one not taken, so that the work is shared however the sizes fall.
template <class Each> void forEach(int most, qsizetype count, Each each)
{
    const int threadCount = std::max(1, std::min<int>(most > 0 ? most : defaultThreads(), int(count)));
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < count;)
            each(i);
    };
#ifdef Q_OS_WIN
    // Windows' program under Wine hung at its exit after threads of the standard library had run
    // here: the toolkit's pool serves there, as it always has.
    QThreadPool pool;
    for (int t = 1; t < threadCount; ++t)
        pool.start(work);
    work();
    pool.waitForDone();
#else
    // Threads of the standard library, joined: each phase's writes are seen by the next, and the
    // thread sanitizer sees it too (a pool's own locks are not always of the kind it follows).
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(threadCount - 1));
    for (int t = 1; t < threadCount; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
#endif
}

// What VB files of a kind see of each other: VBScript files are each a program of their own,
// VB.NET files their project's, VB6 and VBA modules their project's.
enum class Family : quint8 { Modules, Net, Script, Input };

Family familyOf(const QString &path)
{
    if (path == u"-")
        return Family::Input;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"vbs" || suffix == u"wsf" || suffix == u"hta")
        return Family::Script;
    if (suffix == u"vb")
        return Family::Net;
    return Family::Modules;
}

QString parentOf(const QString &absolute)
{
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return slash <= 0 ? (slash == 0 ? u"/"_s : QString()) : absolute.first(slash);
}

// A file of the walk with what the model says of it, reported or read for its project alone.
struct Entry {
    CheckedFile file;
    QString absolute;     // clean and absolute: the key of the model (let go once the model is made, streamed)
    qsizetype given = -1; // the path given it was found under
    qsizetype unit = -1;
    Family family = Family::Modules;
    bool input = false;                   // standard input, "-"
    bool reported = false;                // asked for, not only read for its project
    bool unicode = false;                 // read through a BOM or as UTF-8
    bool beyondAscii = false;             // holds a character beyond ASCII
    bool textGiven = false;               // an editor's text stands for the file
    bool document = false;                // a module of an Office document (file.module), or a document without one
    bool ignoreComments = false;          // the file names tarnwell: it may hold ignore comments
    bool again = false;                   // streamed: read a second time for its calls
    bool factsDone = false;               // streamed: its facts taken as it was read
    bool sampled = false;                 // streamed: read once already
    std::optional<Mentions> bytesMention; // streamed: what its bytes name, when its facts came from them
    QByteArray sample;                    // streamed: its lines beyond ASCII, for its project's code page
    // What few files have, made when first needed: a large tree's entries are most of what its
    // check holds.
    struct Rare {
        QList<qsizetype> definitionLines; // of file.definitions
        QString serving;                  // "file:line" of the MsgBox its calls go to
        // The first character beyond ASCII, and the word it stands in, of a file that has one.
        std::optional<LineColumn> firstForeign;
        QString foreignWord;
    };
    std::shared_ptr<Rare> rare;
    Rare &rareOf()
    {
        if (!rare)
            rare = std::make_shared<Rare>();
        return *rare;
    }
    QString serving() const { return rare ? rare->serving : QString(); }
};

struct ProjectFile {
    QString path, absolute;
    ProjectFileContents contents;
    bool given = false;
    bool read = false;
};

class Model {
public:
    explicit Model(const CheckRequest &request)
        : m_request(request)
    {
    }

    CheckReport run(const FileReady &ready);

private:
    void gather();
    void addFound(const QList<FoundFile> &found, qsizetype given, bool reported);
    qsizetype add(const QString &path, const QString &error, qsizetype given, bool reported);
    void lookAbove(const QString &givenAbsolute, bool folder, QStringList *contextRoots);
    void readProjectFiles();
    void readDocuments();
    qsizetype projectOf(const Entry &e);
    void assign();
    void read(Entry &e);
    void decideCodePages();
    bool decodeText(Entry &e, bool forCalls);
    void takeDefinitions(Entry &e, const CallsOfCode &found);
    void takeFacts(Entry &e);
    void readCalls(Entry &e);
    void applyShadows(Entry &e);
    void shadows();
    void declarations();
    void encodings();
    void fileEncoding(Entry &e, const RuleContext &context, int *editedIn);
    void rules(Entry &e);
    QString findOnDisk(const QString &absolute) const;

    const CheckRequest &m_request;
    const QDir m_current = QDir::current(); // asked once: the system is asked each time
    CheckReport m_report;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_byPath;
    // The same in lower case, made once a project file's member is looked for in another case.
    QHash<QString, qsizetype> m_byLowerPath;
    bool m_lowerIndexed = false;
    QList<ProjectFile> m_projectFiles;
    QSet<QString> m_projectFilesSeen;
    QSet<QString> m_repositories;
    QHash<QString, qsizetype> m_listedBy;      // a member's absolute path: its project file
    QHash<QString, qsizetype> m_folderProject; // a folder holding project files: the first
    QHash<QString, qsizetype> m_projectIndex;  // a project's key: its index in the report
    QList<QList<qsizetype>> m_units;           // the entries of each unit
    QList<QSet<QString>> m_unitDeclared;
    QHash<qsizetype, QString> m_unitShadow; // a unit's Public MsgBox: "file:line"
    QList<bool> m_projectNeeded;
    struct ProjectEncodings {
        qsizetype unicode = 0, legacy = 0, withBom = 0;
    };
    QList<ProjectEncodings> m_projectEncodings;
    QList<QList<qsizetype>> m_projectEntries;
    // Streamed: how many files of each project in a Windows code page have been read, which bounds
    // what is kept of each for the project's code page.
    std::unique_ptr<std::atomic<qsizetype>[]> m_legacySeen;
};

qsizetype Model::add(const QString &path, const QString &error, qsizetype given, bool reported)
{
    const QString absolute = path == u"-" ? path : QDir::cleanPath(m_current.absoluteFilePath(path));
    if (const auto it = m_byPath.constFind(absolute); it != m_byPath.constEnd()) {
        Entry &known = m_entries[*it];
        known.reported = known.reported || reported;
        return *it;
    }
    Entry e;
    e.file.path = path;
    e.file.error = error;
    e.absolute = absolute;
    e.input = path == u"-";
    e.given = given;
    e.reported = reported;
    e.family = familyOf(path);
    m_byPath.insert(absolute, m_entries.size());
    if (m_lowerIndexed)
        m_byLowerPath.insert(absolute.toLower(), m_entries.size());
    m_entries.append(std::move(e));
    return m_entries.size() - 1;
}

void Model::addFound(const QList<FoundFile> &found, qsizetype given, bool reported)
{
    // The entries are most of what a large tree's check holds: made in one allocation of the size
    // needed, not grown by doubling (and copied meanwhile).
    const qsizetype needed = m_entries.size() + found.size();
    if (m_entries.capacity() < needed)
        m_entries.reserve(std::max(needed, m_entries.size() + m_entries.size() / 2));
    for (const FoundFile &f : found)
        add(f.path, f.error, given, reported);
}

// The folders above a path given: a repository holding it, or a folder with a project file, is
// walked for the rest of the project.
void Model::lookAbove(const QString &givenAbsolute, bool folder, QStringList *contextRoots)
{
    static const QStringList markers = { u".git"_s, u".hg"_s, u".svn"_s };
    // By the names listed (no pattern matched against each: a folder like /tmp lists thousands).
    const auto holdsProjectFile = [](const QString &dir) {
        for (QDirIterator it(dir, QDir::Files); it.hasNext();) {
            it.next();
            if (isProjectFileName(it.fileName()))
                return true;
        }
        return false;
    };
    const auto isRepository = [](const QString &dir) {
        return std::any_of(
            markers.begin(), markers.end(), [&](const QString &m) { return QFileInfo::exists(dir + u'/' + m); });
    };
    if (folder && isRepository(givenAbsolute))
        return; // the path is a whole repository: what it belongs to is below it
    // The nearest folder above holding a project file or a repository is where the rest of the
    // project is (a project file further up that lists files down here is not looked for).
    for (QString dir = parentOf(givenAbsolute); !dir.isEmpty(); dir = dir == u"/" ? QString() : parentOf(dir)) {
        if (isRepository(dir) || holdsProjectFile(dir)) {
            if (!contextRoots->contains(dir))
                contextRoots->append(dir);
            return;
        }
    }
}

void Model::gather()
{
    QStringList contextRoots;
    QStringList projectFilePaths;
    const auto noteWalk = [&](const WalkedPaths &walked) {
        projectFilePaths << walked.projectFiles;
        for (const QString &r : walked.repositories)
            m_repositories.insert(QDir::cleanPath(m_current.absoluteFilePath(r)));
    };
    for (qsizetype g = 0; g < m_request.paths.size(); ++g) {
        const QString &path = m_request.paths[g];
        const QFileInfo info(path);
        if (path != u"-" && isProjectFileName(info.fileName()) && info.isFile()) {
            // A project file given: its members are checked, and only those.
            ProjectFile pf { path, QDir::cleanPath(info.absoluteFilePath()), {}, true, false };
            m_projectFilesSeen.insert(pf.absolute);
            m_projectFiles.append(pf);
            lookAbove(pf.absolute, false, &contextRoots);
            continue;
        }
        const WalkedPaths walked = walkPaths({ path });
        noteWalk(walked);
        addFound(walked.files, g, true);
        if (path != u"-" && info.exists())
            lookAbove(QDir::cleanPath(info.absoluteFilePath()), info.isDir(), &contextRoots);
    }
    // The project files given are read first, so that their members come in their order.
    readProjectFiles();
    for (const QString &root : std::as_const(contextRoots)) {
        // Named from here, as the paths given are, unless they were all absolute.
        const bool relative = std::any_of(m_request.paths.begin(), m_request.paths.end(),
            [](const QString &p) { return p != u"-" && QDir::isRelativePath(p); });
        const QString from = relative ? m_current.relativeFilePath(root) : root;
        WalkedPaths walked = walkPaths({ from.isEmpty() ? u"."_s : from });
        if (from.isEmpty())
            for (FoundFile &f : walked.files)
                f.path.remove(0, 2); // ./
        noteWalk(walked);
        addFound(walked.files, -1, false);
    }
    for (const QString &p : std::as_const(projectFilePaths)) {
        const QString absolute = QDir::cleanPath(m_current.absoluteFilePath(p));
        if (!m_projectFilesSeen.contains(absolute)) {
            m_projectFilesSeen.insert(absolute);
            m_projectFiles.append({ p, absolute, {}, false, false });
        }
    }
    readProjectFiles();
}

// A path of this system whose case may differ from the one a project file writes (VB projects
// come from Windows, whose names are not case-sensitive): each component matched in its folder.
QString Model::findOnDisk(const QString &absolute) const
{
    if (QFileInfo::exists(absolute))
        return absolute;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString at = u"/"_s;
    for (const QString &part : parts) {
        const QString exact = (at == u"/" ? at : at + u'/') + part;
        if (QFileInfo::exists(exact)) {
            at = exact;
            continue;
        }
        const QStringList names
            = QDir(at).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        const auto it = std::find_if(
            names.begin(), names.end(), [&](const QString &n) { return n.compare(part, Qt::CaseInsensitive) == 0; });
        if (it == names.end())
            return {};
        at = (at == u"/" ? at : at + u'/') + *it;
    }
    return at;
}

void Model::readProjectFiles()
{
    for (qsizetype i = 0; i < m_projectFiles.size(); ++i) {
        ProjectFile &pf = m_projectFiles[i];
        if (pf.read)
            continue;
        pf.read = true;
        QFile f;
        if (!openForReading(f, pf.absolute)) {
            if (pf.given)
                add(pf.path, f.errorString(), -1, true);
            continue;
        }
        QString why;
        const std::optional<QByteArray> bytes = readAtMost(f, m_request.maxSize, &why);
        if (!bytes) {
            if (pf.given)
                add(pf.path, why, -1, true);
            continue;
        }
        const SourceText text = decodeSource(*bytes, m_request.codePage);
        pf.contents = readProjectFile(QFileInfo(pf.absolute).fileName(), text.text);
        const QString folder = parentOf(pf.absolute);
        if (!m_folderProject.contains(folder))
            m_folderProject.insert(folder, i);
        for (const QString &written : std::as_const(pf.contents.members)) {
            const QString wanted = memberPath(folder, written);
            qsizetype entry = m_byPath.value(wanted, -1);
            if (entry < 0 && !m_lowerIndexed) {
                for (qsizetype k = 0; k < m_entries.size(); ++k)
                    m_byLowerPath.insert(m_entries[k].absolute.toLower(), k);
                m_lowerIndexed = true;
            }
            if (entry < 0)
                entry = m_byLowerPath.value(wanted.toLower(), -1);
            if (entry < 0) {
                const QString onDisk = findOnDisk(wanted);
                // Written as the project file names it, from where the project file was named.
                QString shown = memberPath(QFileInfo(pf.path).path(), written);
                if (onDisk.isEmpty()) {
                    if (pf.given)
                        add(shown, u"listed in %1, but no such file"_s.arg(pf.path), -1, true);
                    continue;
                }
                if (onDisk != wanted)
                    shown = QDir::cleanPath(QFileInfo(pf.path).path() + u'/' + QDir(folder).relativeFilePath(onDisk));
                entry = add(shown, {}, -1, pf.given);
            } else if (pf.given) {
                m_entries[entry].reported = true;
            }
            if (!m_listedBy.contains(m_entries[entry].absolute))
                m_listedBy.insert(m_entries[entry].absolute, i);
        }
        // A group's projects are read as if given with it.
        for (const QString &written : std::as_const(pf.contents.projects)) {
            const QString onDisk = findOnDisk(memberPath(folder, written));
            if (onDisk.isEmpty()) {
                if (pf.given)
                    add(memberPath(QFileInfo(pf.path).path(), written),
                        u"listed in %1, but no such project"_s.arg(pf.path), -1, true);
                continue;
            }
            if (!m_projectFilesSeen.contains(onDisk)) {
                m_projectFilesSeen.insert(onDisk);
                m_projectFiles.append({ memberPath(QFileInfo(pf.path).path(), written), onDisk, {}, pf.given, false });
            }
        }
    }
}

// The project a file belongs to: the project file that lists it; else the nearest folder above it
// holding one; else its repository; else the path it was found under.
qsizetype Model::projectOf(const Entry &e)
{
    QString key, name;
    if (e.absolute == u"-") {
        key = name = u"-"_s;
    } else if (e.document) {
        key = u"document:"_s + e.absolute;
        name = e.file.path;
    } else if (const auto listed = m_listedBy.constFind(e.absolute); listed != m_listedBy.constEnd()) {
        key = m_projectFiles[*listed].absolute;
        name = m_projectFiles[*listed].path;
    } else {
        for (QString dir = parentOf(e.absolute); !dir.isEmpty() && key.isEmpty();
             dir = dir == u"/" ? QString() : parentOf(dir)) {
            if (const auto pf = m_folderProject.constFind(dir); pf != m_folderProject.constEnd()) {
                key = m_projectFiles[*pf].absolute;
                name = m_projectFiles[*pf].path;
            } else if (m_repositories.contains(dir)) {
                key = dir;
                name = QDir(dir).dirName();
            }
        }
        if (key.isEmpty()) {
            const QString given = e.given >= 0 ? m_request.paths[e.given] : e.file.path;
            key = u"path:"_s + QDir::cleanPath(m_current.absoluteFilePath(given));
            name = given;
        }
    }
    if (const auto it = m_projectIndex.constFind(key); it != m_projectIndex.constEnd())
        return *it;
    const QString suffix = QFileInfo(key).suffix().toLower();
    m_report.projects.append({ name, 0, {}, suffix == u"vbp" || suffix == u"vbg" || suffix == u"mak" });
    m_projectIndex.insert(key, m_report.projects.size() - 1);
    m_projectNeeded.append(false);
    m_projectEntries.append(QList<qsizetype>());
    return m_report.projects.size() - 1;
}

void Model::assign()
{
    QHash<std::pair<qsizetype, int>, qsizetype> units;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (!e.file.error.isEmpty())
            continue;
        e.file.project = projectOf(e);
        m_projectEntries[e.file.project].append(i);
        if (e.document) {
            m_report.projects[e.file.project].codePage = e.file.source.codePage;
            m_report.projects[e.file.project].codePageHow = u"document"_s;
        }
        if (e.reported)
            m_projectNeeded[e.file.project] = true;
        // A script is a program of its own; the other files share their project's unit.
        if (e.family == Family::Script || e.family == Family::Input) {
            e.unit = m_units.size();
            m_units.append(QList<qsizetype> { i });
            continue;
        }
        const std::pair<qsizetype, int> key { e.file.project, int(e.family) };
        auto it = units.find(key);
        if (it == units.end()) {
            it = units.insert(key, m_units.size());
            m_units.append(QList<qsizetype>());
        }
        e.unit = *it;
        m_units[e.unit].append(i);
    }
}

// Where the editor shows a place of the file: a document's module hides its Attribute lines.
LineColumn editorPlace(const CheckedFile &file, LineColumn at)
{
    if (file.hiddenLines.isEmpty())
        return at;
    const qsizetype line = at.line;
    at.line -= std::count_if(file.hiddenLines.begin(), file.hiddenLines.end(), [line](int h) { return h < line; });
    return at;
}

// One file's bytes: Unicode is read at once; the others wait for their project's code page.
void Model::read(Entry &e)
{
    if (e.document)
        return; // its modules' texts are read already
    QByteArray bytes;
    if (e.input) {
        bytes = m_request.standardInput;
    } else if (std::optional<QByteArray> whole = readRegularFile(e.file.path, m_request.maxSize)) {
        bytes = std::move(*whole);
    } else {
        QFile f;
        if (!openForReading(f, e.file.path)) {
            if (const auto open = m_request.openTexts.constFind(e.absolute); open != m_request.openTexts.constEnd()) {
                e.textGiven = true;
                e.unicode = true;
                e.file.source.text = *open;
                e.file.source.how = u"utf-8"_s;
                return;
            }
            e.file.error = f.errorString();
            return;
        }
        QString why;
        std::optional<QByteArray> read = readAtMost(f, m_request.maxSize, &why);
        if (!read) {
            e.file.error = why;
            return;
        }
        bytes = std::move(*read);
    }
    e.beyondAscii = beyondAscii(bytes);
    // A BOM or valid UTF-8 says what the file is; standard input is read alone.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const bool utf8 = !e.beyondAscii || QByteArrayView(bytes).isValidUtf8();
    // Streamed, a file is not held while the others are read: read first for what its project needs
    // of it, it is decoded then only if its bytes may define a MsgBox or declare a vb… name; its
    // encoding and, in a Windows code page, its lines beyond ASCII are what is kept of it, and it
    // is read again for its calls once its project's code page is known.
    const bool firstOfTwo = m_request.stream && !e.sampled && e.reported && !e.document && !e.input
        && !m_request.openTexts.contains(e.absolute);
    if (firstOfTwo && !bom) {
        const Mentions mentions = mentionsIn(QByteArrayView(bytes));
        if (!mentions.definesMsgBox && !mentions.declaresVbName) {
            e.sampled = e.factsDone = true;
            e.again = mentions.msgBox || mentions.tarnwell || e.beyondAscii;
            e.bytesMention = mentions;
            e.unicode = utf8;
            e.file.source.codePage = utf8 ? 65001 : 0;
            e.file.source.how = utf8 ? u"utf-8"_s : QString();
            if (!utf8)
                e.sample = linesBeyondAscii(bytes, codePageShare(++m_legacySeen[e.file.project]));
            return;
        }
    }
    if (e.input || bom || utf8) {
        e.file.source = decodeSource(std::move(bytes), m_request.codePage);
        e.unicode = e.file.source.codePage == 65001 || e.file.source.codePage == 1200 || e.file.source.codePage == 1201;
        if (!e.file.source.error.isEmpty())
            e.file.error = e.file.source.error;
    } else {
        e.file.source.bytes = std::move(bytes);
        e.file.source.codePage = 0; // its project's, once known
    }
    // One that may: a Unicode file gives its facts at once, one in a Windows code page its lines
    // beyond ASCII, and is read again for its facts once that page is known.
    if (firstOfTwo && e.file.error.isEmpty()) {
        e.sampled = true;
        if (e.file.source.codePage != 0) {
            takeFacts(e);
            e.factsDone = true;
        } else {
            e.sample = linesBeyondAscii(e.file.source.bytes, codePageShare(++m_legacySeen[e.file.project]));
            e.file.source.bytes = QByteArray();
        }
    }
    if (const auto open = m_request.openTexts.constFind(e.absolute); open != m_request.openTexts.constEnd()) {
        e.textGiven = true;
        e.file.source.text = *open;
        // Saved in ASCII, the file is in its project's code page as much as in UTF-8: the editor's
        // text will be saved in that page, as the VB editor saves it.
        if (!e.beyondAscii && e.file.source.how == u"utf-8")
            e.file.source.codePage = 0;
    }
}

// One code page a project: the one given, else the one its files that are not Unicode are in,
// detected over all of them together.
void Model::decideCodePages()
{
    // Each project on its own: the detection is a few milliseconds of a large one.
    QList<qsizetype> projects;
    for (qsizetype p = 0; p < m_report.projects.size(); ++p)
        if (m_projectNeeded[p] && m_report.projects[p].codePageHow != u"document")
            projects.append(p);
    ProjectInfo *const info = m_report.projects.data(); // not shared from here on
    forEach(m_request.threads, projects.size(), [&](qsizetype k) {
        const qsizetype p = projects[k];
        ProjectInfo &project = info[p];
        QList<QByteArrayView> legacy;
        const QList<Entry> &entries = m_entries;
        for (qsizetype i : std::as_const(m_projectEntries)[p])
            if (entries[i].file.error.isEmpty() && entries[i].file.source.codePage == 0)
                legacy.append(entries[i].sample.isEmpty() ? QByteArrayView(entries[i].file.source.bytes)
                                                          : QByteArrayView(entries[i].sample));
        if (m_request.codePage) {
            project.codePage = *m_request.codePage;
            project.codePageHow = u"given"_s;
        } else if (!legacy.isEmpty()) {
            project.codePage = projectCodePage(legacy);
#ifdef Q_OS_WIN
            project.codePageHow = u"system"_s;
#else
            project.codePageHow = u"detected"_s;
#endif
        }
    });
}

void dropText(CheckedFile &file)
{
    file.source.bytes = QByteArray();
    file.source.text = QString();
    file.code = QString();
}

// The file's text, decoded in its project's code page where it is not Unicode, and its code; what
// it declares, and where it first goes beyond ASCII. False where it cannot be read.
bool Model::decodeText(Entry &e, bool forCalls)
{
    CheckedFile &file = e.file;
    if (file.source.codePage == 0 && !e.textGiven) {
        const ProjectInfo &project = std::as_const(m_report.projects)[file.project];
        QString reason;
        file.source = decodeInProject(std::move(file.source.bytes), project.codePage, project.codePageHow, &reason);
        if (!reason.isEmpty())
            file.ownCodePage = reason;
        if (!file.source.error.isEmpty()) {
            file.error = file.source.error;
            return false;
        }
    } else if (file.source.codePage == 0) {
        const ProjectInfo &project = std::as_const(m_report.projects)[file.project];
        file.source.codePage = project.codePage ? project.codePage : 65001;
        file.source.how = project.codePage ? project.codePageHow : u"utf-8"_s;
    }
    file.kind = e.input ? SourceKind::Code : sourceKindFor(QFileInfo(file.path).fileName());
    file.code = codeOf(file.source.text, file.kind);
    if (!e.again) // read again for its calls: its declarations were taken with its facts
        file.declaredVbNames = declaredVbNames(file.code);
    if (e.reported) {
        const QString &text = file.source.text;
        const qsizetype at = findBeyondAscii(QStringView(text).utf16(), 0, text.size());
        e.beyondAscii = at >= 0;
        if (e.beyondAscii && forCalls) {
            e.rareOf().firstForeign = LineCursor(text).at(at);
            qsizetype start = at, end = at;
            while (start > 0 && text[start - 1].isLetterOrNumber() && at - start < 20)
                --start;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end].isMark()) && end - at < 20)
                ++end;
            e.rareOf().foreignWord = text.mid(start, std::max<qsizetype>(end - start, 1));
        }
    }
    return true;
}

void Model::takeDefinitions(Entry &e, const CallsOfCode &found)
{
    e.file.definitions = found.definitionRecords;
    if (e.file.definitions.isEmpty() || (e.rare && !e.rare->definitionLines.isEmpty()))
        return;
    LineCursor lines(e.file.code);
    for (const MsgBoxDefinition &d : std::as_const(e.file.definitions))
        e.rareOf().definitionLines.append(lines.at(d.offset).line);
}

// Streamed, read first: what its project needs of the file (its declarations, its own MsgBox), its
// text let go. It is read again for its calls where it has any, or its encoding or ignore
// comments may be said.
void Model::takeFacts(Entry &e)
{
    if (!decodeText(e, false))
        return;
    const Mentions mentions = e.bytesMention ? *e.bytesMention : mentionsIn(e.file.code);
    e.ignoreComments = mentions.tarnwell;
    e.again = mentions.msgBox || mentions.tarnwell || e.beyondAscii;
    if (mentions.msgBox && mentions.definesMsgBox)
        takeDefinitions(e, callsIn(e.file.code)); // its calls are read with it again
    dropText(e.file);
}

// The file's calls, where they are in its lines. Most files of a project call no MsgBox: those are
// not read token by token, nor kept (but for what the file's own encoding or its ignore comments
// may need of them).
void Model::readCalls(Entry &e)
{
    if (!decodeText(e, true))
        return;
    CheckedFile &file = e.file;
    const Mentions mentions = e.bytesMention ? *e.bytesMention : mentionsIn(file.code);
    e.ignoreComments = mentions.tarnwell;
    if (!mentions.msgBox) {
        if (!(e.reported && (e.beyondAscii || mentions.tarnwell)))
            dropText(file);
        return;
    }
    const CallsOfCode found = callsIn(file.code);
    takeDefinitions(e, found);
    if (!e.reported) {
        // Read for its project alone: what it defines is kept, its text is not.
        file.source.bytes = QByteArray();
        file.source.text = QString();
        if (found.definitions.isEmpty())
            file.code = QString();
        return;
    }
    LineCursor lines(file.code);
    file.calls.reserve(found.calls.size());
    for (const MsgBoxCall &call : found.calls)
        file.calls.append({ call, editorPlace(file, lines.at(call.offset)), {}, {}, {} });
}

// The program's own MsgBox: a module's Public one serves its unit; a method of a class or a form,
// and a script's or a VB.NET file's function, its own file only.
void Model::shadows()
{
    QHash<qsizetype, QString> ownFile;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        if (e.file.definitions.isEmpty())
            continue;
        for (qsizetype k = 0; k < e.file.definitions.size(); ++k) {
            const MsgBoxDefinition &d = e.file.definitions[k];
            const bool module = e.family == Family::Modules && e.file.kind == SourceKind::Code;
            const QString where = e.file.path + u':' + QString::number(e.rare ? e.rare->definitionLines.value(k) : 0);
            if (!ownFile.contains(i))
                ownFile.insert(i, where);
            if (module && !d.isPrivate && !m_unitShadow.contains(e.unit))
                m_unitShadow.insert(e.unit, where);
        }
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (!e.reported)
            continue;
        const QString serving = ownFile.contains(i) ? ownFile.value(i) : m_unitShadow.value(e.unit);
        if (!serving.isEmpty())
            e.rareOf().serving = serving;
        applyShadows(e);
    }
}

void Model::applyShadows(Entry &e)
{
    const QString serving = e.serving();
    if (serving.isEmpty())
        return;
    for (CheckedCall &c : e.file.calls)
        if (!c.call.qualified)
            c.shadowed = serving;
}

void Model::declarations()
{
    m_unitDeclared.resize(m_units.size());
    for (qsizetype u = 0; u < m_units.size(); ++u)
        for (qsizetype i : std::as_const(m_units[u]))
            for (const QString &name : std::as_const(m_entries[i].file.declaredVbNames))
                m_unitDeclared[u].insert(name);
}

// A comment that silences findings: ' tarnwell: ignore [RULE, …] at the end of a line of a call, or
// alone on the line above it (Rem too; in any case).
struct Ignore {
    qsizetype line = 0;
    LineColumn at;
    QStringList rules; // every rule when empty
    bool alone = false;
    bool used = false;
};

QList<Ignore> ignoresIn(const QString &code)
{
    QList<Ignore> found;
    static const QRegularExpression directive(
        u"^\\s*tarnwell\\s*:\\s*ignore\\b(.*)$"_s, QRegularExpression::CaseInsensitiveOption);
    const LineIndex lines(code);
    qsizetype lineStart = 0;
    for (qsizetype lineNumber = 1; lineStart <= code.size(); ++lineNumber) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < code.size() && code[lineEnd] != u'\n' && code[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView line = QStringView(code).sliced(lineStart, lineEnd - lineStart);
        if (line.contains(u"tarnwell"_s, Qt::CaseInsensitive)) {
            // Where the line's comment begins: a quote outside a string, or Rem as a statement.
            bool inString = false, statementStart = true;
            qsizetype comment = -1, marker = -1;
            for (qsizetype i = 0; i < line.size() && comment < 0; ++i) {
                const QChar c = line[i];
                if (c == u'"') {
                    inString = !inString;
                } else if (!inString && c == u'\'') {
                    marker = i;
                    comment = i + 1;
                } else if (!inString && statementStart && line.sliced(i).startsWith(u"rem"_s, Qt::CaseInsensitive)
                    && (i + 3 == line.size() || line[i + 3].isSpace())) {
                    marker = i;
                    comment = i + 3;
                }
                if (!inString && !c.isSpace())
                    statementStart = c == u':';
            }
            if (comment >= 0) {
                const QRegularExpressionMatch m = directive.match(line.sliced(comment).toString());
                if (m.hasMatch()) {
                    Ignore ignore;
                    ignore.line = lineNumber;
                    ignore.at = lines.at(lineStart + marker);
                    for (const QString &rule :
                        m.captured(1).split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts))
                        ignore.rules << rule.toLower();
                    ignore.alone = line.first(marker).trimmed().isEmpty();
                    found.append(ignore);
                }
            }
        }
        if (lineEnd == code.size())
            break;
        lineStart = lineEnd + (QStringView(code).sliced(lineEnd).startsWith(u"\r\n"_s) ? 2 : 1);
    }
    return found;
}

// The findings that the file's ignore comments silence move to the calls' suppressed lists; a comment
// that silences nothing is a finding of its own.
void suppress(CheckedFile &file, const RuleContext &context)
{
    QList<Ignore> ignores = ignoresIn(file.code);
    if (ignores.isEmpty())
        return;
    const LineIndex lines(file.code);
    for (CheckedCall &c : file.calls) {
        const qsizetype first = c.at.line;
        const qsizetype last = lines.at(std::max(c.call.offset, c.call.end)).line;
        QList<Finding> kept;
        for (Finding &f : c.findings) {
            bool silenced = false;
            for (Ignore &ignore : ignores) {
                const bool covers
                    = (ignore.line >= first && ignore.line <= last) || (ignore.alone && ignore.line == first - 1);
                if (covers && (ignore.rules.isEmpty() || ignore.rules.contains(f.rule))) {
                    ignore.used = true;
                    silenced = true;
                }
            }
            if (silenced)
                c.suppressed.append(std::move(f));
            else
                kept.append(std::move(f));
        }
        c.findings = kept;
    }
    if (!context.only.isEmpty() && !context.only.contains(u"unused-ignore"_s))
        return;
    for (const Ignore &ignore : std::as_const(ignores)) {
        if (ignore.used)
            continue;
        // A rule that is not checked now is no reason to say the comment is unused.
        if (!context.only.isEmpty() && std::any_of(ignore.rules.begin(), ignore.rules.end(), [&](const QString &r) {
                return !context.only.contains(r);
            }))
            continue;
        QString message = u"the ignore comment silences no finding here"_s;
        QStringList unknown;
        for (const QString &rule : ignore.rules)
            if (!ruleNamed(rule))
                unknown << rule;
        if (!unknown.isEmpty())
            message += u": "_s + unknown.join(u", "_s) + (unknown.size() == 1 ? u" is no rule"_s : u" are no rules"_s);
        else if (!ignore.rules.isEmpty())
            message += u" of "_s + ignore.rules.join(u", "_s);
        file.fileFindings.append({ ignore.at, { u"unused-ignore"_s, message, {}, {}, {} } });
    }
}

bool isUnicode(int codePage) { return codePage == 65001 || codePage == 1200 || codePage == 1201; }

// How the files of each project that hold text beyond ASCII are saved: in Unicode, or in the
// project's code page.
void Model::encodings()
{
    m_projectEncodings.resize(m_report.projects.size());
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.file.project < 0 || !e.file.error.isEmpty() || !e.beyondAscii || e.input)
            continue;
        ProjectEncodings &counts = m_projectEncodings[e.file.project];
        if (isUnicode(e.file.source.codePage)) {
            ++counts.unicode;
            counts.withBom += e.file.source.bom ? 1 : 0;
        } else {
            ++counts.legacy;
        }
    }
}

// A file saved otherwise than the rest of its project: what its editor does to its text.
void Model::fileEncoding(Entry &e, const RuleContext &context, int *editedIn)
{
    CheckedFile &file = e.file;
    const ProjectInfo &project = std::as_const(m_report.projects)[file.project];
    const ProjectEncodings counts = m_projectEncodings.value(file.project);
    if (!e.beyondAscii || !e.rare || !e.rare->firstForeign || e.textGiven)
        return;
    const QString &foreignWord = e.rare->foreignWord;
    const bool unicode = isUnicode(file.source.codePage);
    int target = 0;
    QString message;
    if (unicode && !context.unicodeRead && project.codePage && counts.legacy > 0 && counts.legacy >= counts.unicode) {
        target = project.codePage;
        const QString reader = e.family == Family::Script ? u"the script host"_s : u"the VB editor"_s;
        message = u"the file is saved in "_s + codePageName(file.source.codePage)
            + u", and the rest of its project in "_s + codePageName(project.codePage) + u": "_s + reader
            + u" reads it in "_s + codePageName(project.codePage) + u" and its text comes out as other characters"_s;
        // What the editor makes of the file's first word beyond ASCII.
        if (const std::optional<QByteArray> bytes = codepages::encode(foreignWord, file.source.codePage))
            if (const std::optional<QString> seen = codepages::decode(*bytes, project.codePage))
                if (*seen != foreignWord && std::none_of(seen->begin(), seen->end(), [](QChar c) {
                        return c.unicode() < 0x20 || writtenAsChrW(c.unicode());
                    }))
                    message += u" ("_s + foreignWord + u" as "_s + *seen + u')';
        *editedIn = project.codePage;
    } else if (!unicode && counts.unicode > counts.legacy && e.family == Family::Net) {
        // Only VB.NET reads its files as UTF-8: a VB6 or VBA module, or a script, in the system's
        // code page is what its editor or host reads right, however many UTF-8 files sit beside it
        // (those non-ascii-text tells of), and written anew in UTF-8 it would come out garbled.
        target = 65001;
        message = u"the file is saved in "_s + codePageName(file.source.codePage)
            + u", and the rest of its project in UTF-8: where the system's code page is another, it is read as other "
              "characters"_s;
    } else {
        return;
    }
    Finding finding { u"file-encoding"_s, message, {}, {}, {} };
    if (!canEncode(file.source.text, target))
        finding.unfixable = u"not mended: the file holds characters that "_s + codePageName(target) + u" cannot hold"_s;
    else
        file.reencodeTo = target;
    file.reencodeWithBom = target == 65001 && counts.withBom * 2 > counts.unicode;
    file.fileFindings.append({ *e.rare->firstForeign, finding });
}

void Model::rules(Entry &e)
{
    CheckedFile &file = e.file;
    if (!file.error.isEmpty())
        return;
    RuleContext context;
    // A file in Unicode keeps its text only in ASCII, whatever the code page the editor reads in.
    context.codePage = context.decodedFrom = file.source.codePage;
    // An editor's text is Unicode, whatever its file is saved in: what its code page cannot hold is
    // said.
    if (e.textGiven && !e.document)
        context.decodedFrom = 65001;
    const QString fileName = QFileInfo(file.path).fileName();
    // VBA saved as .vb or .vbs is read by the VBA editor, in the system's code page.
    context.unicodeRead = !e.input && unicodeReadWhereItRuns(fileName, file.source, file.kind)
        && languageOf(fileName, file.source.text) != Language::Vba;
    context.vb6 = file.project >= 0 && std::as_const(m_report.projects)[file.project].vb6;
    context.declared = m_unitDeclared.value(e.unit);
    for (const QString &rule : m_request.rules)
        context.only.insert(rule);
    if (!m_request.ignoredRules.isEmpty()) {
        if (context.only.isEmpty())
            for (const Rule &rule : tarnwell::rules())
                context.only.insert(QLatin1StringView(rule.id));
        for (const QString &rule : m_request.ignoredRules)
            context.only.remove(rule);
    }
    if (file.project >= 0 && (context.only.isEmpty() || context.only.contains(u"file-encoding"_s))) {
        // Once the file is in its project's code page, only what that page cannot hold is lost.
        int editedIn = 0;
        fileEncoding(e, context, &editedIn);
        if (editedIn)
            context.codePage = editedIn;
    }
    const bool unreadableAsked = context.only.isEmpty() || context.only.contains(u"unreadable-call"_s);
    for (CheckedCall &c : file.calls) {
        if (!c.shadowed.isEmpty())
            continue;
        if (!c.call.error.isEmpty()) {
            // Nothing goes unreported: a call that cannot be read is a finding at its place.
            if (unreadableAsked)
                c.findings = { { u"unreadable-call"_s, u"the call cannot be read: "_s + c.call.error.message,
                    { c.call.offset, c.call.offset }, {}, {} } };
            continue;
        }
        c.findings = findingsOf(c.call, file.code, context);
    }
    if (e.ignoreComments)
        suppress(file, context);
    for (const CheckedCall &c : std::as_const(file.calls))
        file.suppressed += c.suppressed.size();
    if (file.calls.isEmpty() && file.reencodeTo == 0 && file.fileFindings.isEmpty()) {
        file.source.text = QString();
        file.source.bytes = QByteArray();
        file.code = QString();
    } else if (!m_request.keepSources && file.reencodeTo == 0) {
        // What is said of the calls needs their code alone, not the file's bytes and text.
        file.source.text = QString();
        file.source.bytes = QByteArray();
    }
}

// The Office documents among the files: each is a project of its own, its modules the files.
void Model::readDocuments()
{
    // Known by name, or, for a file named on the command line, by its first bytes: a zip or a
    // compound file is no VB code (an .xlsx named alone is a document without VBA).
    const auto looksLikeDocument = [](const QString &path) {
        QFile f;
        if (!openForReading(f, path))
            return false;
        const QByteArray head = f.read(8);
        return head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    };
    QList<qsizetype> documents;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        // A document beside the files asked for is a project of its own: it gives their project
        // neither definitions nor text to tell its code page by (an .mdb's bytes are no VB code).
        if (!e.reported && e.file.error.isEmpty() && isOfficeDocumentName(QFileInfo(e.file.path).fileName())) {
            e.file.error = u"a document, no file of this project"_s;
            continue;
        }
        if (!e.file.error.isEmpty() || !e.reported || e.absolute == u"-")
            continue;
        const bool named = e.given >= 0 && m_request.paths[e.given] == e.file.path;
        if (isOfficeDocumentName(QFileInfo(e.file.path).fileName()) || (named && looksLikeDocument(e.file.path)))
            documents.append(i);
    }
    if (documents.isEmpty())
        return;
    QList<OfficeDocument> read(documents.size());
    forEach(m_request.threads, documents.size(), [&](qsizetype k) {
        QFile f;
        if (!openForReading(f, m_entries[documents[k]].file.path)) {
            read[k].error = f.errorString();
            return;
        }
        QString why;
        const std::optional<QByteArray> bytes = readAtMost(f, m_request.maxSize, &why);
        if (!bytes) {
            read[k].error = why;
            return;
        }
        read[k] = readOfficeDocument(*bytes, QFileInfo(m_entries[documents[k]].file.path).fileName());
    });
    // Each document's place taken by its modules, in the order the editor lists them.
    QList<Entry> entries;
    qsizetype k = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (k >= documents.size() || documents[k] != i) {
            entries.append(std::move(m_entries[i]));
            continue;
        }
        Entry document = std::move(m_entries[i]);
        const OfficeDocument &doc = read[k++];
        document.document = true;
        // Found by a walk, a database or a file that is no Office document at all is an
        // application's data (a VB6 program's .mdb, an old .xls): passed over, not an error.
        const bool named = document.given >= 0 && m_request.paths[document.given] == document.file.path;
        const QString name = QFileInfo(document.file.path).fileName();
        if (!named
            && (name.endsWith(u".mdb"_s, Qt::CaseInsensitive) || name.endsWith(u".accdb"_s, Qt::CaseInsensitive)
                || doc.error.endsWith(u"it is not an Office document"_s)))
            continue;
        if (!doc.error.isEmpty() || !doc.project || doc.project->modules.isEmpty()) {
            document.file.error = doc.error;
            document.file.source.how = u"document"_s;
            document.file.source.codePage = doc.project ? doc.project->codePage : 0;
            document.textGiven = true;
            entries.append(std::move(document));
            continue;
        }
        for (const VbaModule &module : doc.project->modules) {
            Entry e;
            e.file.path = document.file.path;
            e.file.module = module.name;
            e.file.source.text = module.text;
            e.file.source.codePage = doc.project->codePage;
            e.file.source.how = u"document"_s;
            e.file.kind = module.kind == VbaModuleKind::Standard ? SourceKind::Code : SourceKind::Designer;
            for (int line = 1; line <= module.hiddenLines; ++line)
                e.file.hiddenLines.append(line);
            e.file.hiddenLines += module.hiddenBelow;
            e.absolute = document.absolute;
            e.input = document.input;
            e.given = document.given;
            e.reported = true;
            e.document = true;
            e.textGiven = true;
            entries.append(std::move(e));
        }
    }
    m_entries = std::move(entries);
}

CheckReport Model::run(const FileReady &ready)
{
    // A file of its own on disk, asked for: read for its project's facts first, for its calls when
    // its turn comes.
    const auto streamed
        = [this](const Entry &e) { return m_request.stream && e.reported && !e.document && !e.textGiven && !e.input; };
    gather();
#if defined(__GLIBC__)
    // The walk's listing of the folders is let go: its pages go back now, before the files are read.
    malloc_trim(0);
#endif
    readDocuments();
    assign();
    if (m_request.stream && m_request.openTexts.isEmpty()) {
        // The model is made: the files' absolute paths and what was found by them are let go.
        m_byPath.clear();
        m_byLowerPath.clear();
        m_listedBy.clear();
        m_folderProject.clear();
        for (Entry &e : m_entries)
            e.absolute = QString();
#if defined(__GLIBC__)
        malloc_trim(0); // their pages go back before the files are read
#endif
    }
    m_legacySeen = std::make_unique<std::atomic<qsizetype>[]>(std::size_t(m_report.projects.size()) + 1);
    // Only the projects of the files asked for are read.
    QList<qsizetype> needed;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].file.error.isEmpty() && m_projectNeeded.value(m_entries[i].file.project))
            needed.append(i);
    const auto cancelled = [this] { return m_request.cancel && m_request.cancel->load(); };
    forEach(m_request.threads, needed.size(), [&](qsizetype k) {
        if (!cancelled())
            read(m_entries[needed[k]]);
    });
    decideCodePages();
    for (Entry &e : m_entries)
        if (e.factsDone)
            e.sample = QByteArray();
    forEach(m_request.threads, needed.size(), [&](qsizetype k) {
        Entry &e = m_entries[needed[k]];
        if (e.factsDone || !e.file.error.isEmpty() || cancelled())
            return;
        if (!e.sample.isEmpty()) {
            read(e); // its bytes again, now that its project's code page is known
            e.sample = QByteArray();
        }
        if (e.file.error.isEmpty() && streamed(e))
            takeFacts(e);
        else if (e.file.error.isEmpty())
            readCalls(e);
    });
    shadows();
    declarations();
    encodings();
    // The report: the files asked for, in order. Streamed, each is handed over and let go, and
    // its entry with it: what stays is what the summary and the exit status need.
    QList<qsizetype> reported;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].reported)
            reported.append(i);
    m_report.fileCount = reported.size();
    if (!m_request.stream)
        m_report.files.resize(reported.size());
    std::atomic<qsizetype> findings = 0, suppressed = 0;
    std::atomic<bool> unreadable = false;
    forEach(m_request.threads, reported.size(), [&](qsizetype k) {
        Entry &e = m_entries[reported[k]];
        if (cancelled())
            return;
        if (e.again && e.file.error.isEmpty()) {
            // Streamed: read again, now for its calls.
            read(e);
            if (e.file.error.isEmpty())
                readCalls(e);
            applyShadows(e);
        }
        rules(e);
        qsizetype found = e.file.fileFindings.size(); // added once: the threads share the count
        for (const CheckedCall &c : std::as_const(e.file.calls))
            found += c.findings.size();
        if (found)
            findings += found;
        if (e.file.suppressed)
            suppressed += e.file.suppressed;
        if (!e.file.error.isEmpty())
            unreadable = true;
        if (m_request.stream) {
            if (ready)
                ready(m_report, e.file, k);
            // What this thread made of the file is let go here; its path, made by the walk's thread,
            // with the model (a free of another thread's memory waits on that thread's heap).
            QString path = std::move(e.file.path);
            e = Entry();
            e.file.path = std::move(path);
            return;
        }
        m_report.files[k] = std::move(e.file);
        if (ready)
            ready(m_report, m_report.files[k], k);
    });
    m_report.findings = findings;
    m_report.suppressed = suppressed;
    m_report.unreadable = unreadable;
    return std::move(m_report);
}

} // namespace

CheckReport checkPaths(const CheckRequest &request, const FileReady &ready)
{
#if defined(__GLIBC__)
    // Each thread's heap grows through mprotect, which takes the process's memory map for itself:
    // grown a few pages per file, the threads wait on each other's growth more than they read (a
    // tree of 5,000 files took three times as long). Grown 64 MB at a time (address space, not
    // memory), they do not.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    return Model(request).run(ready);
}

QList<FileFindingRef> findingsOfFile(const CheckedFile &file)
{
    QList<FileFindingRef> all;
    for (const PlacedFinding &f : file.fileFindings)
        all.append({ f.at, &f.finding, nullptr });
    // A finding about code outside its call (an answer compared lines below, as r = vbYes) is said
    // where that code is; the others at the call's MsgBox.
    std::optional<LineCursor> lines;
    for (const CheckedCall &c : file.calls)
        for (const Finding &f : c.findings) {
            const bool outside = f.span.start < c.call.offset || f.span.start > c.call.end;
            if (!outside || f.span.start < 0 || f.span.start > file.code.size()) {
                all.append({ c.at, &f, &c });
                continue;
            }
            if (!lines)
                lines.emplace(file.code);
            all.append({ editorPlace(file, lines->at(f.span.start)), &f, &c });
        }
    std::stable_sort(all.begin(), all.end(), [](const FileFindingRef &a, const FileFindingRef &b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
    });
    return all;
}

QString shownName(const CheckedFile &file)
{
    return file.module.isEmpty() ? file.path : file.path + u'!' + file.module;
}

QString howRead(const CheckReport &report, const CheckedFile &file)
{
    if (file.project >= 0 && file.ownCodePage.isEmpty() && file.source.how == u"detected"
        && report.projects[file.project].codePageHow == u"detected"
        && report.projects[file.project].codePage == file.source.codePage)
        return u"project"_s;
    return file.source.how;
}

} // namespace tarnwell
