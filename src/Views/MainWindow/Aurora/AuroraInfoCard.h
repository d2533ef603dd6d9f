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

// The Aurora information card: a glass card right of the content panel with
// "未选择文件", "已选 N 项" under a stack symbol, or the focused file's
// thumbnail, name (two lines, its middle elided so the extension stays),
// tags for format, pixel size and size (a column when they do not fit side
// by side) and a box of dates, location (images only) and path. It follows
// the selection, the focus and the file list once per turn, and rewrites
// only what differs. The glass is drawn by the shell's backdrop.
class AuroraInfoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 16;
    static constexpr int cardWidth = 170;

    AuroraInfoCard(AppState& state, QWidget* parent = nullptr);
    AuroraInfoCard(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                   QWidget* parent = nullptr);

    const std::optional<InfoPanelContent::Content>& shown() const { return m_shown; }
    // The details' parts, for tests and pictures.
    QStringList nameLines() const;
    QStringList tags() const;
    bool tagsStacked() const;
    // The rows' titles and values in order (location not included).
    QList<QPair<QString, QString>> rows() const;
    PhotoLocationSection* locationSection() const { return m_location; }
    ThumbnailImageView* thumbnail() const { return m_thumbnail; }
    QString placeholderText() const;
    void refreshNow();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void showDetails(const InfoPanelContent::Details& details);
    InfoRow makeRow(QWidget* parent);
    void restyle();

    AppState& m_state;
    ThumbnailCache& m_thumbnails;
    PhotoLocationLoader& m_locations;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    std::optional<InfoPanelContent::Content> m_shown;

    QStackedLayout* m_stack = nullptr;
    InfoPlaceholderPage* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_thumbFrame = nullptr;
    ThumbnailImageView* m_thumbnail = nullptr;
    InfoNameView* m_name = nullptr;
    QWidget* m_tags = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_boxLayout = nullptr;
    QList<InfoRow> m_rows;
    QPointer<PhotoLocationSection> m_location;
    InfoRow m_pathRow;
};
