/*
 * Creates a band's text elements through add(), which keeps ownership in the band: the returned
 * pointers stay good while more elements are added, and end with the band.
 */
#include "band.h"

namespace kv::report {

Label* Band::addLabel(const QString& name, QRectF geometry, const QString& caption, Font font,
                      HAlign alignment)
{
    Label* l = add<Label>(name, geometry);
    l->caption = caption;
    l->font = font;
    l->alignment = alignment;
    return l;
}

DataText* Band::addDataText(const QString& name, QRectF geometry, const QString& field, Font font,
                            HAlign alignment, Pipeline* pipeline)
{
    DataText* t = add<DataText>(name, geometry);
    t->field = field;
    t->font = font;
    t->alignment = alignment;
    t->pipeline = pipeline;
    return t;
}

Element* Band::element(const QString& name) const
{
    // Names are not checked when elements are added, so of two with the same name the first added
    // is found.
    for (const auto& e : elements_)
        if (e->name == name)
            return e.get();
    return nullptr;
}

} // namespace kv::report
