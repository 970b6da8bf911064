#include "lsp/server.h"

#include "cli/json.h"
#include "lsp/features.h"
#include "lsp/transport.h"
#include "statement/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell::lsp {

namespace {

// The protocol's error codes.
enum ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    ServerNotInitialized = -32002,
    RequestCancelled = -32800,
};

// Edits closer together than this are a burst of typing: the first is checked at once, the rest
// once the typing pauses this long (a check still running for a text already replaced is left to
// end, and its findings dropped).
constexpr int kDebounceMs = 75;

// The absolute path of a file: URI, or nothing for another scheme (an unsaved buffer).
QString pathOf(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return {};
    return QDir::cleanPath(url.toLocalFile());
}

bool isRequest(const QJsonObject &m) { return m.contains(u"id"_s) && m.contains(u"method"_s); }

} // namespace

Server::Server(QObject *parent)
    : QObject(parent)
{
    // A check uses every core itself; documents are checked side by side on a few threads.
    m_workers.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
#if defined(__GLIBC__)
    // What the checks of a burst freed goes back to the system once the typing stops (glibc keeps
    // it otherwise, for the next allocation that may never come).
    m_idle.setSingleShot(true);
    m_idle.setInterval(1000);
    connect(&m_idle, &QTimer::timeout, this, [] { malloc_trim(0); });
#endif
}

Server::~Server() { m_workers.waitForDone(); }

void Server::send(const QJsonObject &message)
{
    QJsonObject m = message;
    m.insert(u"jsonrpc"_s, u"2.0"_s);
    writeMessage(QJsonDocument(m).toJson(QJsonDocument::Compact));
}

void Server::reply(const QJsonValue &id, const QJsonValue &result)
{
    send(QJsonObject { { u"id"_s, id }, { u"result"_s, result } });
}

void Server::replyError(const QJsonValue &id, int code, const QString &message)
{
    send(QJsonObject {
        { u"id"_s, id }, { u"error"_s, QJsonObject { { u"code"_s, code }, { u"message"_s, message } } } });
}

void Server::notify(const QString &method, const QJsonObject &params)
{
    send(QJsonObject { { u"method"_s, method }, { u"params"_s, params } });
}

void Server::refuseFrame(const QString &why) { replyError(QJsonValue::Null, InvalidRequest, why); }

void Server::handle(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        replyError(
            QJsonValue::Null, ParseError, u"not JSON: %1 at byte %2"_s.arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!doc.isObject()) {
        replyError(QJsonValue::Null, InvalidRequest, u"a message is a JSON object"_s);
        return;
    }
    const QJsonObject m = doc.object();
    const QJsonValue id = m.value(u"id"_s);
    const bool idValid = id.isUndefined() || id.isString() || (id.isDouble() && id.toDouble() == qint64(id.toDouble()));
    if (m.value(u"jsonrpc"_s) != u"2.0"_s || !idValid
        || (m.contains(u"method"_s) && !m.value(u"method"_s).isString())) {
        replyError(idValid ? (id.isUndefined() ? QJsonValue(QJsonValue::Null) : id) : QJsonValue(QJsonValue::Null),
            InvalidRequest, u"not a JSON-RPC 2.0 message"_s);
        return;
    }
    if (!m.contains(u"method"_s)) {
        if (!m.contains(u"result"_s) && !m.contains(u"error"_s))
            replyError(id.isUndefined() ? QJsonValue(QJsonValue::Null) : id, InvalidRequest,
                u"a message without a method is a response, with a result or an error"_s);
        return; // the client's answer to a request of ours: nothing waits for it
    }
    const QJsonValue params = m.value(u"params"_s);
    if (!params.isUndefined() && !params.isObject() && !params.isArray()) {
        if (isRequest(m))
            replyError(id, InvalidRequest, u"params is an object or an array"_s);
        return;
    }
    const QString method = m.value(u"method"_s).toString();
    if (isRequest(m))
        request(id, method, params.toObject());
    else
        notification(method, params.toObject());
}

void Server::request(const QJsonValue &id, const QString &method, const QJsonObject &params)
{
    if (method == u"initialize") {
        if (m_initialized)
            return replyError(id, InvalidRequest, u"initialize comes once"_s);
        m_initialized = true;
        return reply(id, initialize(params));
    }
    if (!m_initialized)
        return replyError(id, ServerNotInitialized, u"initialize comes first"_s);
    if (m_shutdown)
        return replyError(id, InvalidRequest, u"the server is shut down: only exit is left"_s);
    if (method == u"shutdown") {
        m_shutdown = true;
        return reply(id, QJsonValue::Null);
    }
    if (method == u"textDocument/hover" || method == u"textDocument/codeAction"
        || method == u"textDocument/completion") {
        Document *doc = documentOf(params);
        if (!doc)
            return reply(id, QJsonValue::Null);
        const Waiting w { id, method, params };
        if (doc->analysis && doc->analysis->generation == doc->generation)
            return answer(*doc, w);
        // The answer needs the check of the current text: it is started now rather than after
        // the pause.
        doc->waiting.append(w);
        if (!doc->running) {
            doc->debounce->stop();
            startCheck(*doc);
        }
        return;
    }
    if (method == u"codeAction/resolve")
        return reply(id, params);
    replyError(id, MethodNotFound, u"no method %1"_s.arg(method));
}

void Server::notification(const QString &method, const QJsonObject &params)
{
    if (method == u"exit") {
        Q_EMIT finished(m_shutdown ? 0 : 1);
        return;
    }
    if (method == u"$/cancelRequest")
        return cancel(params.value(u"id"_s));
    if (!m_initialized || m_shutdown)
        return; // notifications before initialize, or after shutdown, are dropped
    if (method == u"initialized") {
        if (m_watchRegistration) {
            // The project's other files on disk: a change there can change what an open file's
            // calls go to.
            const QJsonObject watcher { { u"globPattern"_s,
                u"**/*.{bas,cls,frm,ctl,dob,pag,dsr,vbs,wsf,hta,vb,vbp,vbg,mak,vbproj,BAS,CLS,FRM,VBS,VB,VBP}"_s } };
            const QJsonObject registration { { u"id"_s, u"tarnwell-watched-files"_s },
                { u"method"_s, u"workspace/didChangeWatchedFiles"_s },
                { u"registerOptions"_s, QJsonObject { { u"watchers"_s, QJsonArray { watcher } } } } };
            send(QJsonObject { { u"id"_s, u"tarnwell-%1"_s.arg(m_nextOwnId++) },
                { u"method"_s, u"client/registerCapability"_s },
                { u"params"_s, QJsonObject { { u"registrations"_s, QJsonArray { registration } } } } });
        }
    } else if (method == u"textDocument/didOpen") {
        didOpen(params);
    } else if (method == u"textDocument/didChange") {
        didChange(params);
    } else if (method == u"textDocument/didClose") {
        didClose(params);
    } else if (method == u"textDocument/didSave" || method == u"workspace/didChangeWatchedFiles") {
        recheckAll();
    }
    // Any other notification is one this server does not take, and is ignored.
}

QJsonObject Server::initialize(const QJsonObject &params)
{
    const QJsonObject capabilities = params.value(u"capabilities"_s).toObject();
    const QJsonArray offered = capabilities.value(u"general"_s).toObject().value(u"positionEncodings"_s).toArray();
    // UTF-16 unless the client offers only others.
    if (!offered.isEmpty() && !offered.contains(u"utf-16"_s)) {
        if (offered.contains(u"utf-8"_s))
            m_encoding = Encoding::Utf8;
        else if (offered.contains(u"utf-32"_s))
            m_encoding = Encoding::Utf32;
    }
    const QJsonObject textDocument = capabilities.value(u"textDocument"_s).toObject();
    m_markdown = textDocument.value(u"hover"_s).toObject().value(u"contentFormat"_s).toArray().contains(u"markdown"_s);
    m_watchRegistration = capabilities.value(u"workspace"_s)
                              .toObject()
                              .value(u"didChangeWatchedFiles"_s)
                              .toObject()
                              .value(u"dynamicRegistration"_s)
                              .toBool();
    const QJsonObject sync { { u"openClose"_s, true }, { u"change"_s, 2 },
        { u"save"_s, QJsonObject { { u"includeText"_s, false } } } };
    const QJsonObject result {
        { u"capabilities"_s,
            QJsonObject {
                { u"positionEncoding"_s, encodingName(m_encoding) },
                { u"textDocumentSync"_s, sync },
                { u"hoverProvider"_s, true },
                { u"completionProvider"_s, QJsonObject { { u"triggerCharacters"_s, QJsonArray { u","_s, u"+"_s } } } },
                { u"codeActionProvider"_s,
                    QJsonObject { { u"codeActionKinds"_s,
                        QJsonArray { u"quickfix"_s, u"source.fixAll.tarnwell"_s, u"refactor.rewrite"_s } } } },
            } },
        { u"serverInfo"_s, QJsonObject { { u"name"_s, u"tarnwell"_s }, { u"version"_s, u"" TARNWELL_VERSION ""_s } } }
    };
    return result;
}

Server::Document *Server::documentOf(const QJsonObject &params)
{
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    const auto it = m_documents.constFind(uri);
    return it == m_documents.constEnd() ? nullptr : it->get();
}

void Server::didOpen(const QJsonObject &params)
{
    const QJsonObject item = params.value(u"textDocument"_s).toObject();
    const QString uri = item.value(u"uri"_s).toString();
    auto doc = std::make_shared<Document>();
    doc->uri = uri;
    doc->path = pathOf(uri);
    doc->version = item.value(u"version"_s).toInt();
    doc->text = item.value(u"text"_s).toString();
    doc->lines = Lines(doc->text);
    doc->checker = std::make_shared<DocumentChecker>(doc->path);
    doc->said = std::make_shared<SaidFindings>();
    doc->debounce = std::make_unique<QTimer>();
    doc->debounce->setSingleShot(true);
    connect(doc->debounce.get(), &QTimer::timeout, this, [this, uri] {
        if (Document *d = m_documents.value(uri).get(); d && !d->running)
            startCheck(*d);
    });
    m_documents.insert(uri, doc);
    changed(*doc, 0);
}

void Server::didChange(const QJsonObject &params)
{
    Document *doc = documentOf(params);
    if (!doc)
        return;
    doc->version = params.value(u"textDocument"_s).toObject().value(u"version"_s).toInt(doc->version);
    for (const QJsonValue &c : params.value(u"contentChanges"_s).toArray()) {
        const QJsonObject change = c.toObject();
        const QString text = change.value(u"text"_s).toString();
        if (!change.contains(u"range"_s)) {
            doc->text = text;
            doc->lines = Lines(doc->text);
            continue;
        }
        const QJsonObject range = change.value(u"range"_s).toObject();
        const auto position = [](const QJsonValue &v) {
            const QJsonObject p = v.toObject();
            return Position { p.value(u"line"_s).toInt(), p.value(u"character"_s).toInt() };
        };
        const qsizetype start = doc->lines.offset(doc->text, position(range.value(u"start"_s)), m_encoding);
        const qsizetype end
            = std::max(start, doc->lines.offset(doc->text, position(range.value(u"end"_s)), m_encoding));
        doc->text.replace(start, end - start, text);
        doc->lines.edited(doc->text, start, end - start, text.size());
    }
    changed(*doc, kDebounceMs);
}

void Server::didClose(const QJsonObject &params)
{
    const QString uri = params.value(u"textDocument"_s).toObject().value(u"uri"_s).toString();
    const std::shared_ptr<Document> doc = m_documents.take(uri);
    if (!doc)
        return;
    for (const Waiting &w : std::as_const(doc->waiting))
        reply(w.id, QJsonValue::Null);
    // Its findings go with it.
    publish(uri, std::nullopt, "[]");
}

void Server::recheckAll()
{
    for (const std::shared_ptr<Document> &doc : std::as_const(m_documents)) {
        doc->checker->projectChanged();
        changed(*doc, kDebounceMs);
    }
}

void Server::changed(Document &doc, int delayMs)
{
    ++doc.generation;
    const bool burst = doc.lastChange.isValid() && doc.lastChange.elapsed() < kDebounceMs;
    doc.lastChange.start();
    if (delayMs == 0 || !burst) {
        // Checked now, or as soon as the check running for an older text ends.
        doc.debounce->stop();
        if (!doc.running)
            startCheck(doc);
        return;
    }
    doc.debounce->start(delayMs);
}

void Server::startCheck(Document &doc)
{
    doc.running = true;
    const QString uri = doc.uri, path = doc.path, text = doc.text;
    const quint64 generation = doc.generation;
    const Encoding encoding = m_encoding;
    const std::shared_ptr<DocumentChecker> checker = doc.checker;
    const Lines lines = doc.lines;
    const std::shared_ptr<SaidFindings> said = doc.said;
    m_workers.start([this, uri, path, text, lines, generation, encoding, checker, said] {
        auto analysis = std::make_shared<Analysis>();
        analysis->generation = generation;
        analysis->text = text;
        analysis->lines = lines;
        if (path.isEmpty())
            analysis->report.error = u"not a file on disk"_s;
        else
            analysis->report = checker->check(text);
        analysis->diagnostics = diagnosticsOf(*analysis, encoding, said.get());
        QMetaObject::invokeMethod(
            this, [this, uri, analysis] { checked(uri, analysis); }, Qt::QueuedConnection);
    });
}

void Server::checked(const QString &uri, std::shared_ptr<const Analysis> analysis)
{
    Document *doc = m_documents.value(uri).get();
    if (!doc)
        return;
    doc->running = false;
    if (analysis->generation != doc->generation) {
        // A newer text came meanwhile: this one's findings are never shown. The newer one is
        // checked as soon as its pause is over, or now if it is over already.
        if (!doc->debounce->isActive())
            startCheck(*doc);
        return;
    }
    doc->analysis = std::move(analysis);
    // The same text: one copy of it and its lines, not two.
    doc->text = doc->analysis->text;
    doc->lines = doc->analysis->lines;
    publish(*doc);
    m_idle.start();
    const QList<Waiting> waiting = std::exchange(doc->waiting, {});
    for (const Waiting &w : waiting)
        answer(*doc, w);
}

void Server::publish(const Document &doc) { publish(doc.uri, doc.version, doc.analysis->diagnostics); }

void Server::publish(const QString &uri, std::optional<int> version, const QByteArray &diagnostics)
{
    QByteArray json = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":"
        + jsonString(uri).toUtf8();
    if (version)
        json += ",\"version\":" + QByteArray::number(*version);
    writeMessage(json + ",\"diagnostics\":" + diagnostics + "}}");
}

void Server::answer(const Document &doc, const Waiting &w)
{
    // On a worker: a code action reads the fixed code back, which takes a while in a long module.
    const std::shared_ptr<const Analysis> analysis = doc.analysis;
    const Features features { m_encoding, m_markdown };
    const QString uri = doc.uri;
    const int version = doc.version;
    m_workers.start([this, analysis, features, uri, version, w] {
        QJsonValue result;
        if (w.method == u"textDocument/hover")
            result = hoverOf(*analysis, w.params, features);
        else if (w.method == u"textDocument/completion")
            result = completionOf(*analysis, w.params, features);
        else if (w.method == u"textDocument/codeAction")
            result = codeActionsOf(*analysis, uri, version, w.params, features);
        QMetaObject::invokeMethod(
            this, [this, id = w.id, result] { reply(id, result); }, Qt::QueuedConnection);
    });
}

void Server::cancel(const QJsonValue &id)
{
    for (const std::shared_ptr<Document> &doc : std::as_const(m_documents)) {
        for (qsizetype i = 0; i < doc->waiting.size(); ++i) {
            if (doc->waiting[i].id == id) {
                replyError(id, RequestCancelled, u"cancelled"_s);
                doc->waiting.removeAt(i);
                return;
            }
        }
    }
    // Answered already, or never asked: nothing to do.
}

void Server::inputClosed() { Q_EMIT finished(m_shutdown ? 0 : 1); }

int runLanguageServer(int argc, char *argv[])
{
#if defined(__GLIBC__)
    // A document's text, its code and its diagnostics are each hundreds of KB, made anew after
    // every edit: above glibc's threshold each would be a fresh mapping, its pages faulted in one by
    // one and unmapped again. From the heap, the next edit's reuse the same pages.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // A document's analysis is made on a worker and freed on the main thread: with an arena a
    // thread, each worker's arena would keep its own free pieces of every text it checked.
    mallopt(M_ARENA_MAX, 2);
#endif
    useBinaryStdio();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tarnwell"_s);
    QCoreApplication::setApplicationVersion(u"" TARNWELL_VERSION ""_s);
    Server server;
    StdinReader reader;
    QObject::connect(&reader, &StdinReader::received, &server, [&server](const Framing::Frame &frame) {
        if (frame.refusal.isEmpty())
            server.handle(frame.body);
        else
            server.refuseFrame(frame.refusal);
    });
    QObject::connect(&reader, &StdinReader::closed, &server, &Server::inputClosed);
    int status = 1;
    QObject::connect(&server, &Server::finished, &app, [&status](int s) {
        status = s;
        QCoreApplication::exit(s);
    });
    reader.start();
    app.exec();
    server.disconnect();
    // The reader may be blocked in read() on an input that stays open after exit: the process ends
    // here rather than wait for it, everything written already flushed.
    std::fflush(stdout);
    std::_Exit(status);
}

} // namespace tarnwell::lsp
