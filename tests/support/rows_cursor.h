#pragma once
// A result held in memory, for the fake servers the tests answer statements with.
#include "db/driver.h"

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

} // namespace kvtest
