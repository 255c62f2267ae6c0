#pragma once
#include "style.h"

#include <QImage>
#include <QRectF>
#include <memory>

namespace kv::report {

class Pipeline;
class ChildReport;

// An element of a band. Geometry is in millimetres from the band's top-left corner.
class Element {
public:
    enum class Kind { Label, DataText, SystemVariable, Line, Shape, Image, SubReport };
    explicit Element(Kind kind) : kind_(kind) {}
    virtual ~Element() = default;
    Kind kind() const { return kind_; }

    QString name;
    QRectF geometry; // mm
    bool visible = true;
    int tag = 0; // free for event handlers

private:
    Kind kind_;
};

// Common to every element that prints text.
class TextElement : public Element {
public:
    using Element::Element;
    Font font;
    QColor color = Qt::black;
    HAlign alignment = HAlign::Left;
    bool wordWrap = false; // wrap at words inside the width; the element grows downwards
    bool stretch = false;  // grow in height with the lines of text (implied by wordWrap)
};

class Label : public TextElement {
public:
    Label() : TextElement(Kind::Label) {}
    QString caption;
};

// A field of a pipeline. Dates print with `displayFormat` ("dd/mm/yyyy hh:mm" style); numbers
// without a format print in their plain form.
class DataText : public TextElement {
public:
    DataText() : TextElement(Kind::DataText) {}
    Pipeline* pipeline = nullptr; // none: the report's main pipeline
    QString field;
    QString displayFormat;
    QString nullText; // printed for a null value, and when the pipeline has no record
};

class SystemVariable : public TextElement {
public:
    enum class Variable { DateTime, PageNumber };
    SystemVariable() : TextElement(Kind::SystemVariable) {}
    Variable variable = Variable::PageNumber;
    // DateTime: a date format ("dd/mm/yyyy hh:mm"); PageNumber: a text where %1 is the number
    // (empty: the number alone).
    QString displayFormat;
};

// A horizontal line along the top of its frame (a vertical one along the left edge when the frame
// is taller than wide). Weight in points.
class Line : public Element {
public:
    Line() : Element(Kind::Line) {}
    double weight = 0.75;
    QColor color = Qt::black;
};

class Shape : public Element {
public:
    Shape() : Element(Kind::Shape) {}
    QColor fill = Qt::white;
    bool filled = true;
    QColor outline = Qt::black;
    double outlineWeight = 0.75; // points; 0 for no outline
    bool stretchWithBand = false; // take the band's final height
};

class Image : public Element {
public:
    Image() : Element(Kind::Image) {}
    QImage picture;
    bool stretch = true;     // scale into the frame (else natural size at 96 dpi, clipped)
    bool keepAspect = false; // with stretch: keep the picture's proportions
    bool center = true;
};

// A child report printed inside the band, in columns whose left edges are given.
class SubReport : public Element {
public:
    SubReport();
    ~SubReport() override;
    ChildReport& child() { return *child_; }
    const ChildReport& child() const { return *child_; }

private:
    std::unique_ptr<ChildReport> child_;
};

} // namespace kv::report
