#pragma once
// What a host test does around the module's exports: rows of its own session table, written
// through the engine's C API as a host would, and the report window the module opened.
#include "db/c_api.h"
#include "tests/support/kovra_process.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

namespace kvtest {

// One row of kovra.kovra_session on the host's handle; a null `value` stores NULL.
inline void sessionRow(uint32_t handle, const QByteArray& name, const char* value, double order)
{
    kvdb_param p[3] = {{"name", KVDB_TEXT, 0, 0, name.constData()},
                       {"c_value", value ? KVDB_TEXT : KVDB_NULL, 0, 0, value},
                       {"n_value", KVDB_FLOAT, 0, order, nullptr}};
    QVERIFY2(kvdb_execute(handle, "insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                          p, 3) == KVDB_OK,
             kvdb_last_error());
}

// A host's handle on a new tiny demo plant made at `db` (opened with `driver`), with the session rows a
// host logged in as OPERADOR in Portuguese writes, and the company it names when `company` is
// given; 0 when the plant or the handle could not be made.
inline uint32_t hostOnTinyPlant(const QString& db, const char* driver = "SQLITE", const char* company = nullptr)
{
    if (!QFileInfo::exists(db) && runKovra({"db", "create", db, "--demo", "tiny"}).code != 0)
        return 0;
    uint32_t host = 0;
    const QByteArray params = "SERVER NAME=" + db.toUtf8() + "\nUSER NAME=OPERADOR\n";
    if (kvdb_open(driver, params.constData(), nullptr, &host) != KVDB_OK)
        return 0;
    sessionRow(host, "*BDE*USER NAME", "OPERADOR", 1);
    sessionRow(host, "*BDE*LANGUAGE", "1", 2);
    if (company)
        sessionRow(host, "*BDE*DEFAULT COMPANY", company, 3);
    return host;
}

// The report window the module shows, or null.
inline QWidget* visibleReportWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"F_RMapeamentoExpedicaoSaida" && w->isVisible())
            return w;
    return nullptr;
}

// The "&Visualiza" button of the report window the module shows, its shipping days set to the tiny
// demo's week of 4 to 10 March 2024; null when the window or its controls are not there.
inline QToolButton* visualizaForDemoWeek()
{
    QWidget* window = visibleReportWindow();
    if (!window)
        return nullptr;
    auto* from = window->findChild<QDateEdit*>("dtDataInicio");
    auto* to = window->findChild<QDateEdit*>("dtDataFim");
    auto* visualiza = window->findChild<QToolButton*>("B_Visualiza");
    if (!from || !to || !visualiza)
        return nullptr;
    from->setDate(QDate(2024, 3, 4));
    to->setDate(QDate(2024, 3, 10));
    return visualiza;
}

} // namespace kvtest
