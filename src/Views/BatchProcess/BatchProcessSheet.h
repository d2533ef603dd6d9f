#pragma once

#include "Models/BatchProcessModel.h"
#include "Models/WatermarkSettings.h"

#include <QDialog>
#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class BatchOutcomeView;
class CoalescedCall;
class ElidedLabel;
class RevealFallback;
struct PaneContext;
class DesktopServices;
class ExportLog;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class SettingsManager;
class WatermarkLayerRow;
class WatermarkPresetStore;

// The batch sheet over the main window: the six sections that set up a run,
// its progress, and its outcome. Everything it shows comes from its model;
// every control writes into the model's settings at once. While a run goes
// on, Escape stops it as "取消" does and closing does nothing; reject() (what
// quitting does) cancels the run and closes the sheet once it has ended.
class BatchProcessSheet : public QDialog {
    Q_OBJECT
public:
    struct Environment {
        QSettings* defaults = nullptr;              // required
        SettingsManager* settingsManager = nullptr; // required
        ExportLog* exportLog = nullptr;             // required
        DesktopServices* desktop = nullptr;
        WatermarkPresetStore* presets = nullptr;    // none: no preset row
        // Panels: a folder (starting in the given one) and a logo file;
        // nothing when cancelled. Default: file dialogs.
        std::function<std::optional<QString>(const QString& startFolder)> chooseFolder;
        std::function<std::optional<QString>()> chooseLogo;
        BatchProcessModel::Runner runner; // default: the processor
        // Album items follow each replacement as it lands.
        BatchProcessModel::Replaced onReplaced;
        // The encoders this system has (tests choose).
        std::optional<bool> webp;
        std::optional<bool> avif;
        // The screen's available height (tests choose); default: the screen's.
        std::optional<int> screenHeight;
    };

    BatchProcessSheet(const QList<ImageRecord>& images, bool startsWithWatermark,
                      BatchProcessModel::ReplacedOriginals onReplacedOriginals, const Environment& environment,
                      QWidget* parent = nullptr);
    ~BatchProcessSheet() override;

    BatchProcessModel& model() { return *m_model; }

    // The main window's batch sheet: over the state's batch targets, with the
    // state's watermark flag, replaced originals going to its batch undo.
    static std::function<QDialog*(const PaneContext&)> paneFactory();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildConfigure();
    QWidget* buildRunning();
    QWidget* buildFinished();
    QWidget* formatSection();
    QWidget* sizeSection();
    QWidget* renameSection();
    QWidget* adjustSection();
    QWidget* watermarkSection();
    QWidget* destinationSection();
    QWidget* section(const char* title, QWidget* content);
    void addAdjustSlider(QVBoxLayout* layout, const char* label, double ImageAdjustments::*field, double min,
                         double max, double defaultValue, const QString& unit);

    void change(const std::function<void(BatchSettings&)>& edit);
    // The format picker's entries, the chosen one kept.
    void offerFormats(const QList<BatchSettings::OutputFormat>& formats);
    void refresh();
    void refreshWatermark();
    void refreshProgress();
    void showPhase();
    // Sizes the sheet to its page, the form within the screen's height.
    void fitPage();
    int availableHeight() const;
    void showOutcome();
    void startPressed();
    void addLogoLayer();
    void applySelectedPreset();
    void deleteSelectedPreset();
    void askPresetName();

    Environment m_env;
    std::unique_ptr<BatchProcessModel> m_model;
    std::unique_ptr<CoalescedCall> m_refresh;
    WatermarkSettings m_lastWatermark;
    bool m_closeWhenDone = false;
    // Settings changed while the settings page was out of sight.
    bool m_settingsBehind = false;
    std::optional<QUuid> m_selectedPreset;

    QStackedWidget* m_pages = nullptr;
    // Format
    QComboBox* m_format = nullptr;
    QList<BatchSettings::OutputFormat> m_formats;
    QCheckBox* m_recompress = nullptr;
    QWidget* m_qualityRow = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityText = nullptr;
    QLabel* m_formatNote = nullptr;
    // Size
    QComboBox* m_resizeMode = nullptr;
    QWidget* m_pixelRow = nullptr;
    QLineEdit* m_pixelValue = nullptr;
    QWidget* m_percentRow = nullptr;
    QSpinBox* m_percentValue = nullptr;
    // Rename
    QCheckBox* m_rename = nullptr;
    QWidget* m_renameRows = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_startNumber = nullptr;
    QSpinBox* m_digits = nullptr;
    QLabel* m_example = nullptr;
    // Adjust
    QCheckBox* m_adjust = nullptr;
    QWidget* m_adjustRows = nullptr;
    QButtonGroup* m_rotation = nullptr;
    QCheckBox* m_flipH = nullptr;
    QCheckBox* m_flipV = nullptr;
    struct AdjustSlider {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        double ImageAdjustments::*field = nullptr;
        double min = 0;
        double max = 0;
        double defaultValue = 0;
        QString unit;
    };
    QList<AdjustSlider> m_adjustSliders;
    QPushButton* m_resetAdjustments = nullptr;
    // Watermark
    QCheckBox* m_watermark = nullptr;
    QWidget* m_watermarkRows = nullptr;
    QComboBox* m_preset = nullptr;
    QPushButton* m_applyPreset = nullptr;
    QPushButton* m_deletePreset = nullptr;
    QPushButton* m_savePreset = nullptr;
    QVBoxLayout* m_layerList = nullptr;
    QList<WatermarkLayerRow*> m_layerRows;
    QLabel* m_noLayers = nullptr;
    QWidget* m_previewColumn = nullptr;
    QLabel* m_preview = nullptr;
    // Destination
    QComboBox* m_destination = nullptr;
    QWidget* m_originalRows = nullptr;
    QRadioButton* m_keepBoth = nullptr;
    QRadioButton* m_replace = nullptr;
    QLabel* m_modeHelp = nullptr;
    QWidget* m_customRows = nullptr;
    QLabel* m_folderIcon = nullptr;
    ElidedLabel* m_folderText = nullptr;
    // Buttons and phases
    QPushButton* m_start = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_counter = nullptr;
    ElidedLabel* m_currentName = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_stopping = nullptr;
    QTimer* m_stoppingTick = nullptr;
    RevealFallback* m_revealFallback = nullptr;
    QPushButton* m_done = nullptr;
    QVBoxLayout* m_outcome = nullptr;
    BatchOutcomeView* m_outcomeView = nullptr;
};
