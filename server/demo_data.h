#pragma once
#include "load_progress.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kv::server {

class SqliteFile;

enum class DemoSize { Tiny, Month, Year };

struct DemoOptions {
    DemoSize size = DemoSize::Tiny;
    quint64 seed = 1;
    QDate firstDay; // first slaughter day; null: the size's usual calendar
};

struct DemoSummary {
    QDate firstDay, lastDay; // slaughter days
    qint64 heads = 0, quarterings = 0, boxes = 0, lots = 0, orderItems = 0, openings = 0,
           transfers = 0;
};

// Parses "tiny", "month" or "year"; false for anything else.
bool parseDemoSize(const QString& text, DemoSize* size);

// Fills the (empty) tables of a plant: reference data (companies, users, lines, warehouses,
// age classes, families, materials, products with and without a composition) and, day by day,
// slaughter, quartering into the three cuts and other families, box lots, shipping over the
// following days, chamber openings and traced transfers. The same options give the same rows.
// Runs inside the caller's transaction. `progress` hears after each day of the rows written
// and the share of the days done.
DemoSummary generateDemo(SqliteFile& db, const DemoOptions& options, const LoadProgress& progress = {});

// A Windows bitmap file (24 bits per pixel): a coloured band with a lighter stripe.
QByteArray demoBitmap(int width, int height, quint32 rgb);

// The demo's users and the companies each may see, for tools and tests that need a login.
struct DemoUser {
    const char* name;
    const char* companies; // as the report's filters would name them
};
inline constexpr DemoUser kDemoUsers[] = {
    {"OPERADOR", "1, 2"},
    {"GERENTE", "1, 2, 3"},
    {"VISITANTE", "3"},
};

} // namespace kv::server
