/*
 * Registers process-wide Qt font substitutes and converts report fonts to QFonts sized in logical
 * units.
 */
#include "fonts.h"

#include <mutex>

namespace kv::report {

void installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    });
}

QFont qtFont(const Font& f)
{
    QFont q(f.family);
    // A 10 pt font becomes 1000 pixels; the minimum of 1 covers zero or tiny sizes, which Qt
    // rejects.
    q.setPixelSize(qMax(1, qRound(f.size * kUnitsPerInch / 72.0)));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    // Without hinting, glyph widths scale linearly, so text measured here fits at other
    // resolutions.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

} // namespace kv::report
