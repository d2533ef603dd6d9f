#pragma once

#include "App/Info/InfoPanelContent.h"
#include "Services/PhotoLocationLoader.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include <QList>
#include <QPointer>
#include "Views/Common/CoalescedCall.h"

#include <QWidget>

#include <optional>

class AppState;
class InfoNameView;

class QLabel;
class QScrollArea;
class QStackedLayout;
class InfoValueField;
class QTextEdit;
class QVBoxLayout;

// The Classic information panel: "未选择文件", "已选 N 项", or the focused
// file's name, format, pixel size, size, dates, location and path. It
// refreshes once per turn after the selection, the focus or the file list
// changed, and only where the content differs from what it shows.
class InfoPanelView : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanelView(AppState& state, QWidget* parent = nullptr,
                           PhotoLocationLoader& loader = PhotoLocationLoader::shared());

    // `text` in at most `maxLines` lines of `width` pixels, broken anywhere
    // when a word does not fit; a longer text loses its middle to "…".
    static QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines = 2);

    // What is shown, for tests and pictures.
    const std::optional<InfoPanelContent::Content>& shown() const { return m_shown; }
    // The section shown, if any.
    PhotoLocationSection* locationSection() const { return m_location && !m_location->isHidden() ? m_location.data() : nullptr; }
    // The details' value fields in order: the rows, then the path.
    QList<QTextEdit*> valueFields() const;
    QStringList titleLines() const;
    // How many times the details were written; unchanged content writes nothing.
    int detailWrites() const { return m_detailWrites; }

    void refreshNow();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct RowWidgets {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        InfoValueField* value = nullptr;
    };

    void showDetails(const InfoPanelContent::Details& details);
    RowWidgets makeRow(QWidget* parent);
    void setRow(RowWidgets& row, const InfoPanelContent::Row& content);
    void restyle();

    AppState& m_state;
    PhotoLocationLoader& m_loader;
    // A hidden panel (another look's, or one the viewer covers) catches up
    // when it shows: its rows would tell a reader every step.
    CoalescedCall m_refresh{this, [this] {
        if (isVisible())
            refreshNow();
        else
            m_missedRefresh = true;
    }};
    bool m_missedRefresh = false;
    std::optional<InfoPanelContent::Content> m_shown;
    int m_detailWrites = 0;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_noFilePage = nullptr;
    QLabel* m_noFileText = nullptr;
    QWidget* m_multiplePage = nullptr;
    QLabel* m_multipleSymbol = nullptr;
    QLabel* m_multipleText = nullptr;
    QScrollArea* m_scroll = nullptr;
    InfoNameView* m_title = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<RowWidgets> m_rows;
    QWidget* m_locationSlot = nullptr;
    QVBoxLayout* m_locationLayout = nullptr;
    QPointer<PhotoLocationSection> m_location;
    RowWidgets m_pathRow;
};
