#pragma once

#include <QLabel>
#include <QStringList>

#include <functional>

// A line of the batch summary that names files: as many whole names as its
// width holds, then "…" (NameListLine); it wraps onto as many lines as its
// first name needs to show whole, never fewer names than one. The whole
// sentence is the tooltip and what a screen reader hears; the line never asks
// for more width than the sheet has.
class NameListLabel : public QLabel {
    Q_OBJECT
public:
    NameListLabel(QStringList names, std::function<QString(const QString& list)> sentence, QWidget* parent = nullptr);

    // The sentence with every name.
    QString wholeText() const { return m_whole; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QStringList m_names;
    std::function<QString(const QString& list)> m_sentence;
    QString m_whole;
};
