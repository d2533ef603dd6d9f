#pragma once

#include <QWidget>

// The warning symbol over "无法预览该文件", in the secondary colour: what a
// picture that cannot be decoded shows instead of a blank. A file this user
// may not read says so instead: no repair helps there. The words follow from
// the error the failed decode met, never from looking at the file again (it
// may lie on a mount that no longer answers).
class FailurePlaceholder : public QWidget {
public:
    static constexpr int symbolSide = 34;

    explicit FailurePlaceholder(QWidget* parent);

    // What the placeholder says for a decode that failed with the system's
    // error number `error` (0: the file was read but is no picture).
    static QString text(int error = 0);
    void setError(int error);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
