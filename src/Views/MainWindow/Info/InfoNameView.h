#pragma once

#include <QStringList>
#include <QWidget>

// A file name painted in the widget's font on at most two lines, its middle
// elided so the extension stays (InfoPanelView::elidedLines). As tall as the
// lines it shows.
class InfoNameView : public QWidget {
public:
    // `narrowest` is the least width the name is laid out for, so a panel
    // squeezed to nothing still elides rather than showing one long line.
    explicit InfoNameView(QWidget* parent, int narrowest = 0);

    void setText(const QString& text);
    const QStringList& lines() const { return m_lines; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    int m_narrowest;
    QString m_text;
    QStringList m_lines;
};
