#pragma once

#include "Views/MainWindow/Info/InfoRow.h"
#include "Views/MainWindow/Info/ThemeInfoPanel.h"

class InfoNameView;
class InfoPlaceholderPage;
class QLabel;
class QVBoxLayout;

// The Clay information panel: on the side ground behind a hairline, the
// focused file as moulded cards (preview with name and summary, dates,
// location for images, path), or "已选 N 项" for several files, or
// "未选择文件".
class ClayInfoPanel : public ThemeInfoPanel {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 180;
    static constexpr int idealWidth = 224;
    static constexpr int maximumWidth = 236;

    explicit ClayInfoPanel(AppState& state, QWidget* parent = nullptr);
    ClayInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                  QWidget* parent = nullptr);

    QString placeholderText() const;
    bool placeholderHasSymbol() const;
    QStringList nameLines() const;
    QString summary() const;
    // Label and value of every row, dates then path.
    QList<QPair<QString, QString>> rows() const;

    // "格式 · 尺寸 · 大小" of the details, the pixel size only when known.
    static QString summaryOf(const InfoPanelContent::Details& details);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showPlaceholder(const InfoPanelContent::Content& content) override;
    void showDetails(const InfoPanelContent::Details& details) override;
    void restyle() override;

private:
    void build();
    InfoRow makeRow(QWidget* parent);

    InfoPlaceholderPage* m_placeholder = nullptr;
    InfoNameView* m_name = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_datesCard = nullptr;
    QVBoxLayout* m_datesLayout = nullptr;
    QList<InfoRow> m_dateRows;
    QWidget* m_locationCard = nullptr;
    InfoRow m_pathRow;
};
