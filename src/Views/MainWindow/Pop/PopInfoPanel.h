#pragma once

#include "Views/MainWindow/Info/ThemeInfoPanel.h"

class InfoNameView;
class QLabel;
class QTextEdit;
class QVBoxLayout;

// The Pop information panel on the cream ground with a 2-px ink rule on
// its left edge: "已选 N 项" under a stack symbol, "未选择文件", or a sheet
// of the focused file: a "文件信息" slant tag, the thumbnail card on its
// hard shadow, the name in heavy type (two lines, its middle elided so the
// extension stays), rows of 尺寸, 大小, 格式, 修改时间 and 创建时间 each over a
// dashed rule, the photo's location (images only), the "路径" tag and the
// path, wrapped and selectable.
class PopInfoPanel : public ThemeInfoPanel {
    Q_OBJECT
public:
    static constexpr int minimumPanelWidth = 180;
    static constexpr int idealWidth = 236;
    static constexpr int thumbnailHeight = 130;

    explicit PopInfoPanel(AppState& state, QWidget* parent = nullptr);
    PopInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                 QWidget* parent = nullptr);

    QString placeholderText() const;
    bool placeholderShowsSymbol() const;
    QStringList nameLines() const;
    // The fact rows' labels and values in order, and whether each is on one line.
    QList<QPair<QString, QString>> rows() const;
    QList<bool> rowsOnOneLine() const;
    QString pathText() const;
    QTextEdit* pathField() const { return m_path; }

    QSize sizeHint() const override { return {idealWidth, 400}; }
    QSize minimumSizeHint() const override { return {minimumPanelWidth, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showPlaceholder(const InfoPanelContent::Content& content) override;
    void showDetails(const InfoPanelContent::Details& details) override;
    void restyle() override;

private:
    void build();

    QLabel* m_placeholderSymbol = nullptr;
    QLabel* m_placeholderText = nullptr;
    QWidget* m_card = nullptr;
    InfoNameView* m_name = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
    QVBoxLayout* m_details = nullptr;
    QWidget* m_pathTag = nullptr;
    QTextEdit* m_path = nullptr;
    QList<QWidget*> m_tags;
};
