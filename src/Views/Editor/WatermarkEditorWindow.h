#pragma once

#include "Editing/EditSaveMode.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class EditSaveRunner;
class ExportLog;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class WatermarkCanvasView;
class WatermarkEditorModel;
class WatermarkSidePanel;

// The watermark editor of one image, a window of its own titled "水印编辑":
// the file name with "添加文字" and "添加图片…" on top, the canvas and the
// side panel in the middle (a spinner while the picture loads, the warning
// triangle and "无法加载图片" when it cannot), and the save bar below. While
// the window is active and no text field or combo box has the focus it takes
// Ctrl+C, Ctrl+V (Meta too), Backspace and Delete before any menu shortcut.
// A save runs on the application's edit-save runner; its undo step, status
// line and reload happen even when the window has closed meanwhile. Escape
// and Ctrl+W close it, as "取消" does, asking first while layers would be lost.
class WatermarkEditorWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        EditSaveRunner* editSaves = nullptr;
        ExportLog* exportLog = nullptr;
        // The logo file the user picks, none when cancelled; absent: the
        // desktop's file dialog.
        std::function<std::optional<QString>(QWidget* parent)> chooseLogo;
        // A failed save's alert; absent: a warning box over the window.
        std::function<void(const QString& title, const QString& message)> alert;
        // Whether to close and lose the layers added; absent: a question
        // over the window.
        std::function<bool(const QString& title, const QString& message, const QString& confirmTitle)> confirmDiscard;
    };

    // The window is never smaller.
    static constexpr QSize smallestSize{760, 560};

    WatermarkEditorWindow(AppState& state, const QString& imagePath, Services services, QWidget* parent = nullptr);
    ~WatermarkEditorWindow() override;

    // The registered factory: one window per image path, over the
    // application's runner and export log.
    static ShellPanes::WindowFactory paneFactory();

    WatermarkEditorModel& model() const { return *m_model; }
    WatermarkCanvasView* canvas() const { return m_canvas; }
    WatermarkSidePanel* sidePanel() const { return m_sidePanel; }
    QPushButton* addTextButton() const { return m_addText; }
    QPushButton* addLogoButton() const { return m_addLogo; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveCopyButton() const { return m_saveCopy; }
    QPushButton* overwriteButton() const { return m_overwrite; }
    QLabel* savingLabel() const { return m_savingLabel; }
    // What the middle shows: 0 loading, 1 the canvas and side panel, 2 the failure.
    int contentPage() const;

    void addText();
    void addLogo();
    void save(EditSaveMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void readLogos(const QStringList& paths);
    void syncLoading();
    void syncFooter();
    void restyle();
    bool closesWindow(const QKeyEvent& key) const;

    AppState& m_state;
    QString m_imagePath;
    Services m_services;
    WatermarkEditorModel* m_model = nullptr;
    QStackedWidget* m_content = nullptr;
    WatermarkCanvasView* m_canvas = nullptr;
    WatermarkSidePanel* m_sidePanel = nullptr;
    QWidget* m_savingSpinner = nullptr;
    QLabel* m_savingLabel = nullptr;
    QLabel* m_failureText = nullptr;
    QPushButton* m_addText = nullptr;
    QPushButton* m_addLogo = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveCopy = nullptr;
    QPushButton* m_overwrite = nullptr;
    bool m_saved = false; // the layers went into a file: closing loses nothing
};
