#pragma once

#include "App/Info/InfoPanelContent.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Info/InfoRow.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class InfoNameView;
class InfoPlaceholderPage;
class PhotoLocationLoader;
class PhotoLocationSection;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTextEdit;
class QVBoxLayout;
class ThumbnailCache;
class ThumbnailImageView;

// The Clay information panel: on the side ground behind a hairline, the
// focused file as moulded cards (preview with name and summary, dates,
// location for images, path), or "已选 N 项" for several files, or
// "未选择文件".
class ClayInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 180;
    static constexpr int idealWidth = 224;
    static constexpr int maximumWidth = 236;

    explicit ClayInfoPanel(AppState& state, QWidget* parent = nullptr);
    ClayInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                  QWidget* parent = nullptr);

    const std::optional<InfoPanelContent::Content>& shown() const { return m_shown; }
    QString placeholderText() const;
    bool placeholderHasSymbol() const;
    QStringList nameLines() const;
    QString summary() const;
    // Label and value of every row, dates then path.
    QList<QPair<QString, QString>> rows() const;
    PhotoLocationSection* locationSection() const { return m_location; }
    ThumbnailImageView* thumbnail() const { return m_thumbnail; }

    // "格式 · 尺寸 · 大小" of the details, the pixel size only when known.
    static QString summaryOf(const InfoPanelContent::Details& details);

    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    InfoRow makeRow(QWidget* parent);
    void showDetails(const InfoPanelContent::Details& details);
    void restyle();

    AppState& m_state;
    ThumbnailCache& m_thumbnails;
    PhotoLocationLoader& m_locations;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    std::optional<InfoPanelContent::Content> m_shown;

    QStackedLayout* m_stack = nullptr;
    InfoPlaceholderPage* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    ThumbnailImageView* m_thumbnail = nullptr;
    InfoNameView* m_name = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_datesCard = nullptr;
    QVBoxLayout* m_datesLayout = nullptr;
    QList<InfoRow> m_dateRows;
    QWidget* m_locationCard = nullptr;
    QPointer<PhotoLocationSection> m_location;
    InfoRow m_pathRow;
};
