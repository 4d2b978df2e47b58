#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

#include <cstdint>
#include <deque>
#include <functional>

class AppViewModel;

// The filtered magnitude of the last ten seconds as the slap detector computes it, the
// threshold as a line and a mark where a slap fired; while showsPeaks, each slap seen
// meanwhile has its peak drawn as a dot with its value in g. Reads the detector's ring at most 60
// times a second while it is shown; the detector itself only stores each sample.
class MagnitudePlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor)
    Q_PROPERTY(QColor thresholdColor MEMBER m_thresholdColor)
    Q_PROPERTY(QColor markColor MEMBER m_markColor)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor)
    Q_PROPERTY(bool showsPeaks MEMBER m_showsPeaks NOTIFY showsPeaksChanged)
    // Behind a peak's value, so the lines under it do not cross it.
    Q_PROPERTY(QColor labelFill MEMBER m_labelFill)

public:
    static constexpr qint64 windowMs = 10'000;

    explicit MagnitudePlot(QQuickItem *parent = nullptr);

    QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    double threshold() const { return m_threshold; }
    void setThreshold(double threshold);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void viewModelChanged();
    void thresholdChanged();
    void showsPeaksChanged();

private:
    struct Point {
        qint64 ms;
        float value;
    };
    // A slap, seen in the frame that ran from `from` to `ms`; peaked: seen while showsPeaks.
    struct Mark {
        qint64 ms;
        qint64 from;
        bool peaked;
    };
    void collect();
    void paintPeaks(QPainter *painter, const std::function<double(qint64)> &x,
                    const std::function<double(double)> &y);

    QPointer<AppViewModel> m_viewModel;
    double m_threshold = 0.2;
    QTimer m_frames;
    QElapsedTimer m_clock;
    std::deque<Point> m_points;
    std::deque<Mark> m_marks;
    std::uint64_t m_seen = 0;
    std::uint64_t m_firedSeen = 0;
    qint64 m_lastCollect = 0;
    QColor m_lineColor{Qt::white};
    QColor m_thresholdColor{Qt::magenta};
    QColor m_markColor{Qt::yellow};
    QColor m_gridColor{Qt::gray};
    QColor m_labelFill{Qt::black};
    bool m_showsPeaks = false;
};
