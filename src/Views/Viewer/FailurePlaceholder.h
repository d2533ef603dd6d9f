#pragma once

#include <QWidget>

// The warning symbol over "无法预览该文件", in the secondary colour: what a
// picture that cannot be decoded shows instead of a blank.
class FailurePlaceholder : public QWidget {
public:
    static constexpr int symbolSide = 34;

    explicit FailurePlaceholder(QWidget* parent);

    static QString text();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
