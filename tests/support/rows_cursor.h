#pragma once
// What the fake servers of the tests share: a result held in memory, the log line of a
// statement, and the answers to the lookups every window makes when it starts.
#include "db/date_time.h"
#include "db/driver.h"

#include <QDateTime>
#include <QHash>
#include <memory>
#include <vector>

namespace kvtest {

class Rows final : public kv::db::Cursor {
public:
    Rows(QVector<kv::db::Column> columns, std::vector<QVector<QVariant>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows))
    {
    }
    const QVector<kv::db::Column>& columns() const override { return columns_; }
    bool fetch(QVector<QVariant>& row) override
    {
        if (next_ >= rows_.size())
            return false;
        row = rows_[next_++];
        return true;
    }

private:
    QVector<kv::db::Column> columns_;
    std::vector<QVector<QVariant>> rows_;
    size_t next_ = 0;
};

inline std::unique_ptr<kv::db::Cursor> oneRow(kv::db::Column c, QVariant v)
{
    return std::make_unique<Rows>(QVector<kv::db::Column>{c}, std::vector<QVector<QVariant>>{{v}});
}

inline std::unique_ptr<kv::db::Cursor> noRows(kv::db::Column c)
{
    return std::make_unique<Rows>(QVector<kv::db::Column>{c}, std::vector<QVector<QVariant>>{});
}

// The statement as a fake server logs it: its text, then its values sorted by name.
inline QString described(const QString& sql, const kv::db::ParamMap& params)
{
    QStringList p;
    for (auto it = params.begin(); it != params.end(); ++it)
        p << it.key() + u'=' + it->value.toString();
    p.sort();
    return p.isEmpty() ? sql : sql + QStringLiteral(" [") + p.join(u',') + u']';
}

// The server's clock, the session's company and the companies' names, as the module asks for
// them; null for any other statement.
inline std::unique_ptr<kv::db::Cursor> lookupAnswer(const QString& sql, const kv::db::ParamMap& params,
                                                    const QDateTime& sysdate, double company,
                                                    const QHash<double, QString>& companyNames)
{
    using kv::db::FieldType;
    if (sql == u"SELECT SYSDATE \"Data\" FROM DUAL")
        return oneRow({"Data", FieldType::DateTime}, kv::db::toDays(sysdate));
    if (sql == u"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual")
        return oneRow({"EMPRESA", FieldType::Float}, company);
    if (sql == u"select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:EMPRESA") {
        const double code = params.value(QStringLiteral("EMPRESA")).value.toDouble();
        if (!companyNames.contains(code))
            return noRows({"NOME", FieldType::Text});
        return oneRow({"NOME", FieldType::Text}, companyNames.value(code));
    }
    return nullptr;
}

} // namespace kvtest
