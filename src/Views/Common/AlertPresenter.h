#pragma once

#include "App/Texts/AlertTexts.h"
#include "App/AppPrompts.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class PathLabel;
class QLineEdit;
class QMessageBox;

// The state object's questions and reports as application-modal message
// boxes (warnings; questions for the name prompts), built from the texts of
// AlertTexts; also the edit modes' questions.
class AlertPresenter : public AppPrompts, public EditPrompts {
public:
    explicit AlertPresenter(QWidget* parent = nullptr);
    // The window the boxes are centred on (the main window, made after the state).
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    // The box for `alert`, not yet shown: buttons in order with the alert's
    // default; the checkbox and text field when the alert has them.
    static std::unique_ptr<QMessageBox> build(const AlertTexts::Alert& alert, QWidget* parent = nullptr,
                                              int fieldWidth = 280);
    // Sizes a message box to its title and text: wide enough for its window
    // title beside a window manager's buttons, for each informative line up
    // to a cap, and for the widest part of a path (or of a name in `whole`),
    // which breaks only after a "/" (PathWrap). The breaks are painted
    // only (a PathLabel shows the text): the box's informative text, which
    // Ctrl+C copies and a reader reads, stays as given. `build` does it;
    // call it for a box made elsewhere once its texts are set.
    static void fit(QMessageBox& box, const QStringList& whole = {});
    // The label that shows the informative text once fit, or null.
    static PathLabel* informativeLabel(QMessageBox& box);
    // The text field of a box made by `build`, or null.
    static QLineEdit* textField(QMessageBox& box);

    // Shows `alert`; true when its first button answered it.
    bool accepts(const AlertTexts::Alert& alert);

    AlbumDeleteChoice askAlbumDelete(const QStringList& paths, const Album& album) override;
    bool confirmTrash(const QStringList& paths) override;
    bool confirmUndoCopy(const QStringList& copies, const QStringList& putBack) override;
    void reportTrashFailures(const QList<FileOperations::Failure>& failures) override;
    void reportPutBackFailures(const QList<FileOperations::Failure>& failures) override;
    void reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move) override;
    void reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason) override;
    void reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others) override;
    bool confirmBulkTransfer(int count, bool move, const QString& folder) override;
    ConflictAnswer askConflict(const QString& source, const QString& existing) override;
    std::optional<NoTrashMoveMode> askNoTrashMoveMode(const QString& source) override;
    std::optional<QString> promptAlbumName(const QString& title, const QString& message, const QString& defaultName,
                                           const QString& confirmTitle) override;
    std::optional<QString> promptText(const QString& title, const QString& message, const QString& defaultText,
                                      const QString& confirmTitle, int selectedLength = -1) override;
    bool confirm(const QString& title, const QString& message, const QString& confirmTitle) override;
    bool confirmIrreversible(const QString& title, const QString& message, const QString& confirmTitle) override;
    void showWarning(const QString& title, const QString& message) override;

    Answer<EditSaveMode> askSaveMode(EditKind kind) override;
    Answer<RotationCanvasMode> askRotationMode() override;
    void showSaveFailure(EditKind kind, const QString& message) override;

private:
    struct Reply {
        int button = -1; // index into the alert's buttons; -1: none
        bool checked = false;
        QString text;
    };
    Reply run(const AlertTexts::Alert& alert, int fieldWidth = 280);

    QPointer<QWidget> m_parent;
};
