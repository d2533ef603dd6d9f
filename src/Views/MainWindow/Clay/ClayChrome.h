#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>

#include <deque>
#include <vector>

class QAbstractItemView;
class QStyleOptionSlider;

// The standard controls inside Clay's window, drawn by the application's
// style with two changes:
// - scroll bars are drawn in bands of rows, so the raster engine keeps
//   their gradients on the painting thread instead of handing them to its
//   thread pool and waiting, and kept until they change;
// - with `clayColours`, table headers lie flat on the `base` ground with
//   `lowEdge` hairlines and secondary-text labels, and scroll bars lie on
//   `base` with a capsule thumb, so the details view's chrome does not
//   stand out from its rows. Light or dark follows the widget's palette.
class ClayChromeStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ClayChromeStyle(bool clayColours);

    bool clayColours() const { return m_clayColours; }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    void drawClayScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const;

    struct BarKey {
        QSize size;
        Qt::Orientation orientation;
        int minimum, maximum, position, pageStep;
        bool upsideDown;
        int state, active, shown;
        Qt::LayoutDirection direction;
        qint64 palette;
        int theme;
        qreal dpr;
        bool operator==(const BarKey&) const = default;
    };
    struct KeptBar {
        BarKey key;
        std::vector<QImage> pieces;
    };

    bool m_clayColours;
    // The last bars drawn, newest first.
    mutable std::deque<KeptBar> m_bars;
};

// Gives widgets under Clay's shell the Clay chrome while it lives, and gives
// them back their own style when it goes (unless another has restyled them
// since): the panes outlive a theme switch.
class ClayChrome : public QObject {
    Q_OBJECT
public:
    explicit ClayChrome(QObject* parent = nullptr);
    ~ClayChrome() override;

    // The table's column headers and scroll bars in Clay's colours.
    void applyToTable(QAbstractItemView* table);
    // Every other scroll bar under `root`: their own look, drawn in bands.
    void applyToScrollBars(QWidget* root);

    ClayChromeStyle* tableStyle() const { return m_table; }
    ClayChromeStyle* scrollBarStyle() const { return m_bars; }

private:
    void restyle(QWidget* widget, ClayChromeStyle* style);

    ClayChromeStyle* m_table;
    ClayChromeStyle* m_bars;
    QList<QPointer<QWidget>> m_styled;
};
