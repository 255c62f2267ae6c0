#pragma once
// What a host test does around the module's exports: rows of its own session table, written
// through the engine's C API as a host would, and the report window the module opened.
#include "db/c_api.h"

#include <QApplication>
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

// The report window the module shows, or null.
inline QWidget* visibleReportWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"F_RMapeamentoExpedicaoSaida" && w->isVisible())
            return w;
    return nullptr;
}

} // namespace kvtest
