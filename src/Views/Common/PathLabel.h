#pragma once

#include "Views/Common/PathWrap.h"

#include <QClipboard>
#include <QLabel>
#include <QStringList>

// A plain-text label whose lines break as PathWrap breaks them: a path, or
// a name set with setWhole(), breaks only after a "/", never inside a
// name. The breaks are painted only: text() stays the text as given, which
// is what a reader hears and what a selection copies. It needs the width of
// its widest such part (wholeWidth()), and grows in height as it wraps.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setWhole(const QStringList& whole);
    // The text as it is laid out `width` wide.
    QString lines(int width) const;

    // The width its widest unbroken part needs.
    int wholeWidth() const;

    // A drag of the mouse selects, Ctrl+C and the context menu copy the
    // selected part of the text as given (no break in it); Ctrl+A selects
    // all. Off by default.
    void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }
    // The selected part of text(), and the selection from `start` of `length`
    // characters.
    QString selectedPart() const;
    void selectPart(qsizetype start, qsizetype length);
    // Where in text() the point falls, as laid out now.
    qsizetype offsetAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Placed {
        PathWrap::Line line;
        QPointF origin;
    };
    QMargins allMargins() const;
    // The lines as painted now, each with its top left.
    QList<Placed> placed() const;
    void copySelection(QClipboard::Mode mode) const;

    QStringList m_whole;
    bool m_selectable = false;
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    bool m_dragging = false;
};
