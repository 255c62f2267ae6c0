#pragma once
#include <QColor>
#include <QString>

namespace kv::report {

// Everything in a report is placed in millimetres. Devices draw in a logical unit of 1/7200 inch
// (a hundredth of a point) so that font sizes stay exact under any zoom.
constexpr double kUnitsPerInch = 7200.0;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;
constexpr double mmToUnits(double mm) { return mm * kUnitsPerMm; }
constexpr double unitsToMm(double u) { return u / kUnitsPerMm; }
constexpr double ptToMm(double pt) { return pt * 25.4 / 72.0; }

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

enum class HAlign { Left, Center, Right };

} // namespace kv::report
