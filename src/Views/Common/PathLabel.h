#pragma once

#include <QLabel>
#include <QStringList>

// A plain-text label whose lines break as PathWrap breaks them: a path, or
// a name set with setWhole(), breaks only after a "/", never inside a
// name. text() stays the text as given (what a reader hears); it needs
// the width of its widest such part (wholeWidth()), and grows in height
// as it wraps.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setWhole(const QStringList& whole);
    // The text as it is laid out `width` wide.
    QString lines(int width) const;

    // The width its widest unbroken part needs.
    int wholeWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins allMargins() const;

    QStringList m_whole;
};
