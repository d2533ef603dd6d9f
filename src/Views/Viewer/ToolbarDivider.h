#pragma once

#include <QWidget>

// The thin upright line between groups of a viewer toolbar's buttons.
class ToolbarDivider : public QWidget {
public:
    explicit ToolbarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
