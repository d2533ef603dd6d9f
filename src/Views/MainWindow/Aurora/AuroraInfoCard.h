#pragma once

#include "Views/MainWindow/Info/InfoRow.h"
#include "Views/MainWindow/Info/ThemeInfoPanel.h"

class InfoNameView;
class InfoPlaceholderPage;
class QVBoxLayout;

// The Aurora information card: a glass card right of the content panel with
// "未选择文件", "已选 N 项" under a stack symbol, or the focused file's
// thumbnail, name (two lines, its middle elided so the extension stays),
// tags for format, pixel size and size (a column when they do not fit side
// by side) and a box of dates, location (images only) and path. It follows
// the selection, the focus and the file list once per turn, and rewrites
// only what differs. The glass is drawn by the shell's backdrop.
class AuroraInfoCard : public ThemeInfoPanel {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 16;
    static constexpr int cardWidth = 170;

    AuroraInfoCard(AppState& state, QWidget* parent = nullptr);
    AuroraInfoCard(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                   QWidget* parent = nullptr);

    // The details' parts, for tests and pictures.
    QStringList nameLines() const;
    QStringList tags() const;
    bool tagsStacked() const;
    // The rows' titles and values in order (location not included).
    QList<QPair<QString, QString>> rows() const;
    QString placeholderText() const;

protected:
    void showPlaceholder(const InfoPanelContent::Content& content) override;
    void showDetails(const InfoPanelContent::Details& details) override;
    void restyle() override;

private:
    void build();
    InfoRow makeRow(QWidget* parent);

    InfoPlaceholderPage* m_placeholder = nullptr;
    QWidget* m_thumbFrame = nullptr;
    InfoNameView* m_name = nullptr;
    QWidget* m_tags = nullptr;
    QWidget* m_box = nullptr;
    QVBoxLayout* m_boxLayout = nullptr;
    QList<InfoRow> m_rows;
    InfoRow m_pathRow;
};
