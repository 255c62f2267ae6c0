#pragma once
#include "style.h"
#include <QFont>

namespace kv::report {

// Maps the fonts report layouts name ("Arial", "MS Sans Serif") to metric-compatible ones that
// the machine has. Safe to call more than once; generation calls it itself.
void installFontSubstitutions();

// The Qt font for a report font in the logical unit of the devices (1/7200 inch): its pixel size
// is the point size times 100, so measuring needs no paint device.
QFont qtFont(const Font& f);

} // namespace kv::report
