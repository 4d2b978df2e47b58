/*
 * Draws the motion sensor's recent magnitudes as a curve moving left, with the threshold, a line
 * per firing and, if wanted, labelled peaks. While the item is visible a timer runs collect(),
 * which copies what is new in the sensor's ring into m_points and m_marks, and then asks for a
 * repaint; paint() works from those two lists alone. All times are milliseconds of m_clock. The
 * counts in m_seen and m_firedSeen tell new from old, so they must move on with each collect().
 */
#include "Views/MagnitudePlot.h"

#include "App/AppViewModel.h"
#include "Triggers/MotionSensorTrigger.h"

#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

MagnitudePlot::MagnitudePlot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_clock.start();
    // Whole-number division gives 16 ms.
    m_frames.setInterval(1000 / 60);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        collect();
        update();
    });
    connect(this, &QQuickItem::visibleChanged, this, [this] {
        if (isVisible())
            m_frames.start();
        else
            m_frames.stop();
    });
    // An item starts out visible and visibleChanged reports only later changes, so the first start
    // is made here.
    m_frames.start();
    connect(this, &MagnitudePlot::showsPeaksChanged, this, [this] { update(); });
}

QObject *MagnitudePlot::viewModel() const
{
    return m_viewModel;
}

void MagnitudePlot::setViewModel(QObject *viewModel)
{
    auto *model = qobject_cast<AppViewModel *>(viewModel);
    if (model == m_viewModel)
        return;
    m_viewModel = model;
    // The old points and marks came from another model's sensor.
    m_points.clear();
    m_marks.clear();
    if (m_viewModel) {
        // Start from what is there now, spread over the time since the last look.
        const MagnitudeRing &ring = m_viewModel->motionSensor()->magnitudes();
        // The ring holds only its last capacity samples, so reading begins at the oldest one left:
        // with a capacity of 100 and a count of 250, at 150.
        m_seen =
            ring.count() > MagnitudeRing::capacity ? ring.count() - MagnitudeRing::capacity : 0;
        // Firings from before this moment count as seen and get no mark.
        m_firedSeen = ring.firedCount();
    }
    // Sets the last look one second back, so the samples already in the ring are spread over that
    // second by the next collect().
    m_lastCollect = m_clock.elapsed() - 1000;
    Q_EMIT viewModelChanged();
}

void MagnitudePlot::setThreshold(double threshold)
{
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
    update();
}

void MagnitudePlot::collect()
{
    const qint64 now = m_clock.elapsed();
    if (m_viewModel) {
        const MagnitudeRing &ring = m_viewModel->motionSensor()->magnitudes();
        const std::uint64_t count = ring.count();
        // Samples carry no time: the ones new since the last frame share its interval.
        const std::uint64_t first =
            std::max(m_seen, count > MagnitudeRing::capacity ? count - MagnitudeRing::capacity
                                                             : std::uint64_t(0));
        const std::uint64_t fresh = count - first;
        const qint64 span = now - m_lastCollect;
        for (std::uint64_t i = first; i < count; ++i) {
            // With the last look at 1000 ms, now at 1016 and 4 fresh samples, the times are 1004,
            // 1008, 1012 and 1016. Without fresh samples the loop does not run, so there is no
            // division by zero.
            const qint64 t =
                m_lastCollect + qint64(double(span) * double(i - first + 1) / double(fresh));
            m_points.push_back({t, ring.at(i)});
        }
        // A mark is drawn at now but remembers the previous look too, since the sample that fired
        // lies somewhere between. Whether it gets a peak label is settled here, by the setting at
        // the time of firing.
        for (std::uint64_t i = m_firedSeen; i < ring.firedCount(); ++i)
            m_marks.push_back({now, m_lastCollect, m_showsPeaks});
        m_firedSeen = ring.firedCount();
        m_seen = count;
    }
    m_lastCollect = now;
    while (!m_points.empty() && m_points.front().ms < now - windowMs)
        m_points.pop_front();
    while (!m_marks.empty() && m_marks.front().ms < now - windowMs)
        m_marks.pop_front();
}

void MagnitudePlot::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    const qint64 now = m_clock.elapsed();
    float peak = 0;
    for (const Point &p : m_points)
        peak = std::max(peak, p.value);
    // The scale follows the loudest sample but never tops out below 0.6: a threshold of 0.5 and a
    // peak of 1.2 give the largest of 0.6, 0.75 and 1.32. The threshold line thus stays within the
    // lower two thirds.
    const double top = std::max({0.6, m_threshold * 1.5, double(peak) * 1.1});
    // Now is the right edge, and a sample windowMs old sits at the left one.
    const auto x = [&](qint64 ms) { return w - double(now - ms) / double(windowMs) * w; };
    const auto y = [&](double v) { return h - std::clamp(v / top, 0.0, 1.0) * h; };

    painter->setPen(QPen(m_gridColor, 1));
    for (int s = 0; s <= 10; s += 2)
        painter->drawLine(QPointF(w * s / 10.0, 0), QPointF(w * s / 10.0, h));

    painter->setPen(QPen(m_markColor, 1.5));
    for (const Mark &mark : m_marks)
        painter->drawLine(QPointF(x(mark.ms), 0), QPointF(x(mark.ms), h));

    if (!m_points.empty()) {
        QPainterPath path(QPointF(x(m_points.front().ms), y(m_points.front().value)));
        for (const Point &p : m_points)
            path.lineTo(x(p.ms), y(p.value));
        painter->setPen(QPen(m_lineColor, 1.5));
        painter->drawPath(path);
    }

    painter->setPen(QPen(m_thresholdColor, 1.5, Qt::DashLine));
    painter->drawLine(QPointF(0, y(m_threshold)), QPointF(w, y(m_threshold)));

    if (m_showsPeaks)
        paintPeaks(painter, x, y);
}

// Takes paint()'s own mappings, so the dots sit on the curve. Marks are handled oldest first, so
// an older label gets its place before a newer one.
void MagnitudePlot::paintPeaks(QPainter *painter, const std::function<double(qint64)> &x,
                               const std::function<double(double)> &y)
{
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF inside(2, 2, width() - 4, height() - 4);
    QList<QRectF> placed;
    const auto fits = [&](const QRectF &r) {
        if (!inside.contains(r))
            return false;
        for (const QRectF &other : std::as_const(placed))
            if (other.intersects(r))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (!m_marks[i].peaked)
            continue;
        // A slap's peak: its strongest sample from its frame until the next slap (past its
        // cooldown nothing above the threshold comes without firing again).
        const qint64 from = m_marks[i].from;
        // The newest mark has no end yet, so its dot can still move to a stronger sample. Two
        // firings seen in one frame share the same from, which leaves the first an empty range and
        // no dot.
        const qint64 to =
            i + 1 < m_marks.size() ? m_marks[i + 1].from : std::numeric_limits<qint64>::max();
        const Point *peak = nullptr;
        for (const Point &p : m_points)
            if (p.ms > from && p.ms <= to && (!peak || p.value > peak->value))
                peak = &p;
        if (!peak)
            continue;
        const QPointF at(x(peak->ms), y(peak->value));
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_markColor);
        painter->drawEllipse(at, 3.5, 3.5);
        // Right of the dot, else left of it, else below an earlier label; never over one.
        const QString text = QString::asprintf("%.2f\u00a0g", double(peak->value));
        const QSizeF size = metrics.size(Qt::TextSingleLine, text) + QSizeF(6, 2);
        // The inner max keeps the upper bound from dropping under the lower one in an item shorter
        // than a label, which std::clamp does not allow.
        const qreal top = std::clamp(at.y() - size.height() / 2, inside.top(),
                                     std::max(inside.top(), inside.bottom() - size.height()));
        QRectF label(QPointF(at.x() + 6, top), size);
        if (!fits(label))
            label.moveLeft(at.x() - 6 - size.width());
        // Steps down one label height at a time, trying right and then left of the dot, until a
        // place is free or the next step would cross the bottom.
        for (qreal down = top; !fits(label) && down + size.height() <= inside.bottom();
             down += size.height()) {
            label.moveTop(down);
            label.moveLeft(at.x() + 6);
            if (!fits(label))
                label.moveLeft(at.x() - 6 - size.width());
        }
        // Without a free place the dot stays and only its number is left out.
        if (!fits(label))
            continue;
        placed << label;
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_labelFill);
        painter->drawRoundedRect(label, 3, 3);
        painter->setPen(m_lineColor);
        painter->drawText(label, Qt::AlignCenter, text);
    }
}
