#pragma once

#include <QWidget>

// The warning symbol over "无法预览该文件", in the secondary colour: what a
// picture that cannot be decoded shows instead of a blank. A file this user
// may not read says so instead: no repair helps there.
class FailurePlaceholder : public QWidget {
public:
    static constexpr int symbolSide = 34;

    explicit FailurePlaceholder(QWidget* parent);

    // What the placeholder says for `path` (empty: the damaged-file text).
    static QString text(const QString& path = {});
    // The file whose failure is shown; the words follow from it.
    void setPath(const QString& path);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
