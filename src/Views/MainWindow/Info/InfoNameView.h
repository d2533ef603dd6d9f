#pragma once

#include "Views/MainWindow/Info/InfoValueField.h"

#include <QStringList>

class QMimeData;

// A file name on at most two lines, its middle elided so the extension stays
// (InfoPanelView::elidedLines), as tall as the lines it shows. The user can
// select it; what is copied or dragged is the name itself, the "…" standing
// for the characters it hides.
class InfoNameView : public InfoValueField {
public:
    // `narrowest` is the least width the name is laid out for, so a panel
    // squeezed to nothing still elides rather than showing one long line.
    explicit InfoNameView(QWidget* parent, int narrowest = 0);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    const QStringList& lines() const { return m_lines; }

    // The part of `name` that the characters `from` to `to` of `shown` (its
    // elided lines run together) stand for.
    static QString original(const QString& name, const QString& shown, qsizetype from, qsizetype to);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void restyle();

    int m_narrowest;
    QString m_text;
    QStringList m_lines;
};
