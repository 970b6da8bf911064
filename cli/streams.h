#pragma once

// The standard streams as every mode of the command line uses them: each write checked and its
// failure said with its cause, standard input read to its end, and the words that refusals and
// counts share. A standard output that cannot be written is one line on standard error and exit
// status 2, in every mode: a caller must not take an empty or cut output for the answer.

#include <QByteArray>
#include <QByteArrayView>
#include <QCommandLineOption>
#include <QString>

#include <variant>

namespace tarnwell {

// The status of a wrong argument, or of an input or output that failed.
constexpr int kFailed = 2;

// Makes the streams ready before anything is opened or written: on Windows a window program takes
// its caller's console; elsewhere a standard output the program was started without has its place
// held, so that no file opened later receives what is printed, and printing then fails.
void prepareStreams();

// The text, in UTF-8 (line ends as the platform writes text), or the bytes as they are, on
// standard output; false where they could not all be written, said on standard error.
bool printOut(const QString &text);
// The same of a text already in UTF-8 (made where no lock is held).
bool printOutUtf8(QByteArrayView utf8);
bool printOutBytes(QByteArrayView bytes);

// printOut, and the status: the one given, or kFailed.
inline int printOut(const QString &text, int status) { return printOut(text) ? status : kFailed; }

// The text on standard error; false where it could not be written (and nothing can say so).
bool tell(const QString &text);

// One line, "tarnwell: WHY", on standard error; gives kFailed.
int refuse(const QString &why);

// The bytes of standard input to its end, or why they could not be read.
std::variant<QByteArray, QString> readStandardInput(qint64 limit);

// The system's words for an errno.
QString systemError(int error);

// A count with its thousands grouped, and the word for it: "1 call", "1,024 calls".
QString grouped(qsizetype n);
QString counted(qsizetype n, const char *one, const char *many);

// An option as written on the command line: its long name after two dashes.
QString dashed(const QCommandLineOption &option);

// A path as a line of text shows it: as it is, unless it holds a control character (an escape that
// a terminal would act on, a line end), then quoted in C's manner as git quotes such a name.
QString shownPath(const QString &path);

// The width the lines of --help are wrapped at.
constexpr qsizetype kHelpWidth = 98;

} // namespace tarnwell
