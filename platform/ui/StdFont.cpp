/*
 * Converts a stored face name and size to and from QFont, and asks the font system whether a face
 * exists.
 */
#include "platform/ui/StdFont.h"

#include <QFontInfo>

#include <cmath>

StdFont::StdFont(const QString& name, double size, qint16 charset)
    : m_name(name)
    , m_charset(charset)
{
    SetSize(size);
}

void StdFont::SetSize(double points)
{
    // NaN and infinity become 0, which toQFont treats as no size; 8.25004 is stored as 8.25.
    m_size = std::isfinite(points) ? std::round(points * 10000.0) / 10000.0 : 0.0;
}

QFont StdFont::toQFont() const
{
    QFont font;
    if (!m_name.isEmpty())
        font.setFamily(m_name);
    if (m_size > 0)
        font.setPointSizeF(m_size);
    return font;
}

StdFont StdFont::fromQFont(const QFont& font)
{
    // Qt reports -1 points for a font sized in pixels; that is stored as 0.
    return StdFont(font.family(), font.pointSizeF() > 0 ? font.pointSizeF() : 0.0);
}

bool StdFont::FontExists(QString& name)
{
    const QString given = name;
    if (given.isEmpty())
        return false;
    QFont probe(given);
    // Without merging, the reported family is the face actually used.
    probe.setStyleHint(QFont::AnyStyle, QFont::NoFontMerging);
    name = QFontInfo(probe).family();
    return name.compare(given, Qt::CaseInsensitive) == 0;
}
