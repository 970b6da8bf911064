#pragma once

// The Language Server Protocol's base protocol: messages framed by a Content-Length header, read
// from standard input on a thread of their own and written to standard output from the main
// thread. The framing is a pure state machine, fed bytes as they come.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <optional>
#include <thread>

namespace tarnwell::lsp {

// A message bigger than this is refused: its bytes are passed over as they arrive, never kept.
inline constexpr qint64 kMostMessageBytes = 64LL << 20;

class Framing {
public:
    struct Frame {
        QByteArray body; // the JSON of a message
        QString refusal; // or why there is no message here (then body is empty)
    };
    void feed(QByteArrayView bytes) { m_buffer.append(bytes); }
    // The next whole message or refusal, once its bytes have all come.
    std::optional<Frame> next();

private:
    QByteArray m_buffer;
    qint64 m_length = -1;  // of the body being read, after its header
    qint64 m_skipping = 0; // bytes of a refused body still to pass over
};

// Reads standard input on its own thread and hands each message to the receiver's thread.
class StdinReader : public QObject {
    Q_OBJECT
public:
    StdinReader();
    ~StdinReader() override;
    void start();

Q_SIGNALS:
    void received(const tarnwell::lsp::Framing::Frame &frame);
    void closed();

private:
    std::thread m_thread;
};

// Puts the message on standard output with its header, at once.
bool writeMessage(const QByteArray &json);

// Standard input and output carry bytes as they are: no CR added before LF on Windows.
void useBinaryStdio();

} // namespace tarnwell::lsp
