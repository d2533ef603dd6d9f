#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QComboBox;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;
class WatermarkEditorModel;
class WatermarkLayerListModel;
class WatermarkSliderRow;

// The column right of the canvas: the layers in drawing order as a list
// that shares the model's selection (Ctrl- and Shift-click extend it), the
// properties of the one selected layer, duplicate and delete for any
// selection, and the usage hint at the bottom. Every control writes straight
// into the model, addressed by the layer's id.
class WatermarkSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 260;

    explicit WatermarkSidePanel(WatermarkEditorModel& model, QWidget* parent = nullptr);
    ~WatermarkSidePanel() override;

    // The font picker's entries (PostScript name, display name), once known.
    void setFonts(const QList<QPair<QString, QString>>& fonts);

    QListView* layerList() const { return m_list; }
    QLabel* emptyHint() const { return m_emptyHint; }
    QLabel* usageHint() const { return m_usage; }
    // The property rows' titles in order; empty without them.
    QStringList rowTitles() const;
    QWidget* row(const QString& title) const;
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncList();
    void syncSelectionToList();
    void syncSelectionFromList();
    void syncRows();
    void buildRows(const QUuid& id, bool text);
    void pickColor();
    void restyle();

    WatermarkEditorModel& m_model;
    WatermarkLayerListModel* m_listModel = nullptr;
    QStandardItemModel* m_fonts = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_emptyHint = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_usage = nullptr;

    // What the rows show now: built for this layer and kind.
    QUuid m_rowsFor;
    bool m_rowsForText = false;
    QPointer<QLineEdit> m_textField;
    QPointer<QComboBox> m_fontPicker;
    QPointer<QToolButton> m_colorWell;
    QList<QPointer<WatermarkSliderRow>> m_sliders;
    bool m_syncing = false;
};
