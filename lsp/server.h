#pragma once

// tarnwell --lsp: a language server over standard input and output, on the core's checker.
//
//   stdin ──reader thread──▶ frames ──main thread: Server::handle──▶ replies, notifications ──▶ stdout
//                                         │ edits: the text updated, a check due after a pause
//                                         ▼
//                               worker (one check at a time a document) ──▶ Analysis ──▶ published
//                                                                              if still the last text
//
// The main thread never waits on a check: a request that needs the document's analysis (hover,
// code actions, completion) waits in the document's queue until the check of its current text
// comes back, and can be cancelled meanwhile; it is then answered on a worker too.

#include "lsp/checking.h"
#include "lsp/features.h"
#include "lsp/text.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace tarnwell::lsp {

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(QObject *parent = nullptr);
    ~Server() override;
    // The message's JSON, as framed.
    void handle(const QByteArray &json);
    void refuseFrame(const QString &why);
    void inputClosed();

Q_SIGNALS:
    void finished(int status);

private:
    struct Waiting {
        QJsonValue id;
        QString method;
        QJsonObject params;
    };
    struct Document {
        QString uri, path;
        int version = 0;
        QString text;
        Lines lines; // of the text
        std::shared_ptr<DocumentChecker> checker;
        std::shared_ptr<SaidFindings> said; // used by its checks, one at a time
        quint64 generation = 0;
        std::unique_ptr<QTimer> debounce;
        QElapsedTimer lastChange; // since the last edit
        bool running = false;
        std::shared_ptr<const Analysis> analysis;
        QList<Waiting> waiting;
    };

    void request(const QJsonValue &id, const QString &method, const QJsonObject &params);
    void notification(const QString &method, const QJsonObject &params);
    void reply(const QJsonValue &id, const QJsonValue &result);
    void replyError(const QJsonValue &id, int code, const QString &message);
    void send(const QJsonObject &message);
    void publish(const QString &uri, std::optional<int> version, const QByteArray &diagnostics);
    void notify(const QString &method, const QJsonObject &params);

    QJsonObject initialize(const QJsonObject &params);
    void didOpen(const QJsonObject &params);
    void didChange(const QJsonObject &params);
    void didClose(const QJsonObject &params);
    void recheckAll();
    void changed(Document &doc, int delayMs);
    void startCheck(Document &doc);
    void checked(const QString &uri, std::shared_ptr<const Analysis> analysis);
    void publish(const Document &doc);
    void answer(const Document &doc, const Waiting &w);
    void cancel(const QJsonValue &id);
    Document *documentOf(const QJsonObject &params);

    QHash<QString, std::shared_ptr<Document>> m_documents;
    QThreadPool m_workers;
    QTimer m_idle; // since the last diagnostics
    Encoding m_encoding = Encoding::Utf16;
    bool m_markdown = false;
    bool m_initialized = false, m_shutdown = false;
    bool m_watchRegistration = false;
    int m_nextOwnId = 1;
};

// Runs the server to its end: 0 after shutdown and exit, 1 when exit came without shutdown or the
// input closed first.
int runLanguageServer(int argc, char *argv[]);

} // namespace tarnwell::lsp
