#pragma once

// The real desktop services with a plain widget where the window would be: the services need only
// a widget to own their boxes.

#include "ui/qtdesktopservices.h"

#include <QTest>
#include <QWidget>

namespace tarnwell::testing {

struct BoxOwner {
    QWidget widget;
    QtDesktopServices services { &widget, [](Control) -> QWidget * { return nullptr; } };
    BoxOwner()
    {
        widget.resize(528, 358);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
};

} // namespace tarnwell::testing
