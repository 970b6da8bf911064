// The floor for tarnwell --read: a bare QCoreApplication that reads standard input as the program
// does (64 KB at a time), decodes it as strict UTF-8 and prints the length of the text, so that
// nothing it does can be left out.
#include <QByteArray>
#include <QCoreApplication>
#include <QStringDecoder>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QByteArray input;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        input.append(chunk, qsizetype(got));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(input);
    std::printf("%lld%s\n", static_cast<long long>(text.size()), decoder.hasError() ? " not UTF-8" : "");
    return decoder.hasError() ? 1 : 0;
}
