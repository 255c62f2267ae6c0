#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kv::report {

// A forward traversal over records that a report prints. Values come back as QVariant: text,
// numbers, QDateTime for dates; a null or absent field is an invalid QVariant.
class Pipeline {
public:
    virtual ~Pipeline() = default;
    virtual void first() = 0; // opens the data when it is closed, then goes to the first record
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString& field) const = 0;
    virtual QStringList fieldNames() const = 0;
    // The value of the field at `column` of fieldNames(), without looking its name up.
    virtual QVariant valueAt(int column) const { return value(fieldNames().value(column)); }
};

// Records held in memory: for tests, benchmarks and small fixed lists.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields) : fields_(std::move(fields)) {}

    void addRow(const QVariantList& row) { rows_.push_back(row); }
    void clear() { rows_.clear(); pos_ = 0; }
    int rowCount() const { return int(rows_.size()); }

    void first() override { pos_ = 0; }
    void next() override { if (pos_ < rows_.size()) ++pos_; }
    bool eof() const override { return pos_ >= rows_.size(); }
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override { return fields_; }
    QVariant valueAt(int column) const override;

private:
    QStringList fields_;
    QVector<QVariantList> rows_;
    qsizetype pos_ = 0;
};

} // namespace kv::report
