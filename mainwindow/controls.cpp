/*
 * Gives a Control its enumerator's spelling, indexing a table generated from the same list, so
 * both share one order.
 */
#include "mainwindow/controls.h"

#include <QLatin1StringView>

namespace tarnwell {

QString controlName(Control control)
{
#define TARNWELL_CONTROL_NAME(name) #name,
    static constexpr const char *names[] = { TARNWELL_CONTROLS(TARNWELL_CONTROL_NAME) };
#undef TARNWELL_CONTROL_NAME
    return QLatin1StringView(names[static_cast<std::size_t>(control)]);
}

} // namespace tarnwell
