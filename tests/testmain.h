#pragma once

// The main of the tests that show widgets: they choose their platform themselves (offscreen where
// none is named, so that a test run by hand needs no display; Windows has only its own), and the
// application is prepared as the program's main prepares it.

#include "ui/style.h"

#include <QApplication>
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace tarnwell::testing {

// Settings the platform must see before the application starts, given as --env=NAME=VALUE: Wine
// hands a Windows program none of the QT_ variables of its environment.
inline void takeEnvironmentArguments(int &argc, char **argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype equals = arg.indexOf('=', 6);
        if (arg.startsWith("--env=") && equals > 6)
            qputenv(arg.mid(6, equals - 6).constData(), arg.mid(equals + 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace tarnwell::testing

#if defined(Q_OS_WIN)
#define TARNWELL_TEST_PLATFORM()
#else
#define TARNWELL_TEST_PLATFORM() \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

#if defined(Q_OS_WIN)
#include <cstdio>
#include <cstdlib>
// Under Wine the widget tests' process, every test passed and said, has been seen to wait forever
// in a handler of its exit (the program itself ends as it should): it ends at once, its output
// flushed.
#define TARNWELL_TEST_END(status) \
    do { \
        std::fflush(nullptr); \
        std::_Exit(status); \
    } while (false)
#else
#define TARNWELL_TEST_END(status) Q_UNUSED(status)
#endif

#define TARNWELL_TEST_MAIN(TestClass) \
    int main(int argc, char *argv[]) \
    { \
        tarnwell::testing::takeEnvironmentArguments(argc, argv); \
        TARNWELL_TEST_PLATFORM() \
        QApplication app(argc, argv); \
        tarnwell::prepareApplication(); \
        /* The settings the window keeps (the list's layout) go to a place of the test's own. */ \
        const QTemporaryDir settings; \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path()); \
        QSettings::setDefaultFormat(QSettings::IniFormat); /* Windows' native store is the registry */ \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path()); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        const int status = QTest::qExec(&test, argc, argv); \
        TARNWELL_TEST_END(status); \
        return status; \
    }
