#pragma once

#include <QToolButton>

// A menu that looks like a round Pop button: the menu drops at a click
// (instant popup, no indicator), hover shows the highlight circle and it
// never shows the pressed look.
class PopMenuButton : public QToolButton {
    Q_OBJECT
public:
    PopMenuButton(const QString& symbol, int diameter, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setHelp(const QString& help);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_symbol;
    int m_diameter;
};
