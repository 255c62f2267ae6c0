#pragma once
#include "db/engine.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// A database driver "FAKE" standing in for the plant's server in these tests: it knows the
// module's fixed statements word for word (anything else fails), keeps the session table and
// the current company, reads a clock the test sets, and logs what it ran.
struct FakeServer {
    struct SessionRow {
        QString name;
        QVariant value; // null QVariant: NULL
        double order;
    };
    QList<SessionRow> session;
    QDateTime sysdate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    double company = 1;
    QHash<double, QString> companyNames;
    QHash<double, QVariant> logos; // company -> blob; null QVariant: NULL
    QHash<QString, QString> failures; // statement (or its first word) -> error text
    QStringList log; // statements run, with their parameters
    int connects = 0;

    static FakeServer& instance(); // registers the driver on first use
    void reset();
    // Opens a handle on the fake server for `session` ("Default" when empty).
    kv::db::Handle open(const QString& session = {});
};
