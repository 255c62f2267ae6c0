#pragma once
#include "element.h"

#include <functional>
#include <memory>
#include <vector>

namespace kv::report {

class Pipeline;

class Band {
public:
    enum class Kind { Title, PageHeader, PageFooter, Detail, Summary, GroupHeader, GroupFooter,
                      ColumnHeader, ColumnFooter };
    explicit Band(Kind kind, double height = 0) : height(height), kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    Kind kind() const { return kind_; }

    template <class T> T* add(const QString& name, QRectF geometry)
    {
        auto e = std::make_unique<T>();
        e->name = name;
        e->geometry = geometry;
        T* raw = e.get();
        elements_.push_back(std::move(e));
        return raw;
    }
    Label* addLabel(const QString& name, QRectF geometry, const QString& caption, Font font = {},
                    HAlign alignment = HAlign::Left);
    DataText* addDataText(const QString& name, QRectF geometry, const QString& field, Font font = {},
                          HAlign alignment = HAlign::Left, Pipeline* pipeline = nullptr);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* element(const QString& name) const;

    QString name;
    double height;        // mm
    bool visible = true;
    bool canGrow = false; // grows with elements that stretch (text, sub-reports)
    // Events: before-print runs before the band is measured, also while the band is hidden (it may
    // change captions, show or hide the band for this print, or reopen the data of a sub-report);
    // after-print runs once the band is on the page.
    std::function<void(Band&)> beforePrint;
    std::function<void(Band&)> afterPrint;

private:
    Kind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
};

// A group breaks when its field changes from one record to the next. Groups nest outside-in in
// the order the report holds them.
class Group {
public:
    Group() : header(Band::Kind::GroupHeader), footer(Band::Kind::GroupFooter) {}
    QString name;
    QString breakField;
    Pipeline* pipeline = nullptr; // none: the report's main pipeline
    bool newPage = false;         // a new value starts a new page
    bool reprintHeader = false;   // print the header again on a page where the group continues
    // The outline of the laid-out document lists each start of the group as `outlineCaption`
    // followed by the break value, printed by `outlineFormat`.
    bool inOutline = true;
    QString outlineCaption;
    QString outlineFormat;
    Band header;
    Band footer;
};

} // namespace kv::report
