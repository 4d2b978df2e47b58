/*
 * Paints the hand from two paths, stroked fingers and a filled palm, which are built once in grid
 * units. The painter's transform fits them to the item, so a new size or colour needs no new
 * geometry.
 */
#include "Views/HandSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The icons' hand on their 24-unit grid (Resources/Icons/*.svg draw the same paths): four
// fingers and the thumb as round-capped strokes, the palm filled.
constexpr qreal grid = 24;
constexpr qreal fingerWidth = 2.9;

QPainterPath fingers()
{
    QPainterPath path;
    const auto line = [&path](QPointF from, QPointF to) {
        path.moveTo(from);
        path.lineTo(to);
    };
    // The fingers start below the palm's top edge at y = 12, so strokes and fill overlap without a
    // gap.
    line({8.3, 13}, {8.3, 6.4});
    line({11.6, 12.5}, {11.6, 4.8});
    line({14.9, 12.5}, {14.9, 5.6});
    line({18.1, 13.2}, {18.1, 8.2});
    line({8, 16.6}, {4.7, 12.4});
    return path;
}

QPainterPath palm()
{
    QPainterPath path({6.9, 12});
    // The right edge is the last finger's outer side: 18.1 plus half of fingerWidth, 1.45, gives
    // 19.55.
    path.lineTo(19.55, 12);
    path.lineTo(19.55, 16.5);
    path.cubicTo(19.55, 19.8, 17.2, 21.6, 14.2, 21.6);
    path.lineTo(12.6, 21.6);
    path.cubicTo(9.6, 21.6, 7.6, 20, 6.9, 17.5);
    path.closeSubpath();
    return path;
}

} // namespace

HandSymbol::HandSymbol(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void HandSymbol::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void HandSymbol::paint(QPainter *painter)
{
    static const QPainterPath fingerStrokes = fingers();
    static const QPainterPath palmShape = palm();
    // The shorter side decides: a 48 by 72 item gets unit 2 and is shifted down by 12 to centre
    // the hand.
    const qreal unit = std::min(width(), height()) / grid;
    if (unit <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The offset is in item units, so it must be applied before the scale, which would multiply
    // it.
    painter->translate((width() - grid * unit) / 2, (height() - grid * unit) / 2);
    painter->scale(unit, unit);
    painter->setPen(QPen(m_color, fingerWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(fingerStrokes);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(palmShape);
}
