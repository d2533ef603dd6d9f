#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

#include <algorithm>

// What a control shows (a drop-down's choice, a slider's "85 %") as
// read-only text without a caret or a selection. Over AT-SPI a value is only
// a number, so a reader takes the words from here.
class ReadOnlyTextAccessible : public QAccessibleTextInterface {
public:
    virtual QString shownText() const = 0;
    virtual QRect shownRect() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString value = shownText();
        start = std::clamp(start, 0, int(value.size()));
        end = end < 0 ? int(value.size()) : std::clamp(end, start, int(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return shownRect(); }
    int offsetAtPoint(const QPoint& point) const override { return shownRect().contains(point) ? 0 : -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};
