#pragma once

// The main of the tests that show widgets: they choose their platform themselves (offscreen where
// none is named, so that a test run by hand needs no display; Windows has only its own), and the
// application is prepared as the program's main prepares it.

#include "ui/style.h"

#include <QApplication>
#include <QTest>

#if defined(Q_OS_WIN)
#define TARNWELL_TEST_PLATFORM()
#else
#define TARNWELL_TEST_PLATFORM() \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif

#define TARNWELL_TEST_MAIN(TestClass) \
    int main(int argc, char *argv[]) \
    { \
        TARNWELL_TEST_PLATFORM() \
        QApplication app(argc, argv); \
        tarnwell::prepareApplication(); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
