#pragma once

#include "App/Info/InfoPanelContent.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class PhotoLocationLoader;
class PhotoLocationSection;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTextEdit;
class QVBoxLayout;
class ThumbnailCache;
class ThumbnailImageView;

// The Pop information panel on the cream ground with a 2-px ink rule on
// its left edge: "已选 N 项" under a stack symbol, "未选择文件", or a sheet
// of the focused file: a "文件信息" slant tag, the thumbnail card on its
// hard shadow, the name in heavy type (two lines, its middle elided so the
// extension stays), rows of 尺寸, 大小, 格式, 修改时间 and 创建时间 each over a
// dashed rule, the photo's location (images only), the "路径" tag and the
// path, wrapped and selectable.
class PopInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPanelWidth = 180;
    static constexpr int idealWidth = 236;
    static constexpr int thumbnailHeight = 130;

    explicit PopInfoPanel(AppState& state, QWidget* parent = nullptr);
    PopInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                 QWidget* parent = nullptr);

    const std::optional<InfoPanelContent::Content>& shown() const { return m_shown; }
    QString placeholderText() const;
    bool placeholderShowsSymbol() const;
    QStringList nameLines() const;
    // The fact rows' labels and values in order, and whether each is on one line.
    QList<QPair<QString, QString>> rows() const;
    QList<bool> rowsOnOneLine() const;
    QString pathText() const;
    QTextEdit* pathField() const { return m_path; }
    PhotoLocationSection* locationSection() const { return m_location; }
    ThumbnailImageView* thumbnail() const { return m_thumbnail; }
    void refreshNow();

    QSize sizeHint() const override { return {idealWidth, 400}; }
    QSize minimumSizeHint() const override { return {minimumPanelWidth, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void showDetails(const InfoPanelContent::Details& details);
    void restyle();

    AppState& m_state;
    ThumbnailCache& m_thumbnails;
    PhotoLocationLoader& m_locations;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    std::optional<InfoPanelContent::Content> m_shown;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QLabel* m_placeholderSymbol = nullptr;
    QLabel* m_placeholderText = nullptr;
    QScrollArea* m_scroll = nullptr;
    ThumbnailImageView* m_thumbnail = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_name = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QWidget*> m_rows;
    QVBoxLayout* m_details = nullptr;
    QPointer<PhotoLocationSection> m_location;
    QWidget* m_pathTag = nullptr;
    QTextEdit* m_path = nullptr;
    QList<QWidget*> m_tags;
};
