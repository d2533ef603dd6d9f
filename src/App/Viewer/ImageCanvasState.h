#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ImageAdjustments.h"
#include "Editing/MarkupAnnotation.h"
#include "Editing/MarkupTool.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// What the viewer, its canvas and the edit bars share while one image is
// shown: loading, the edit mode, the adjustments previewed, the markup drawn
// and the markup tool settings, and the operations the canvas offers the
// viewer. Every setter notifies only when the value really changes, so a
// view writing back what it was told never loops. Main thread only.
class ImageCanvasState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed WRITE setLoadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool isCropping READ isCropping WRITE setCropping NOTIFY isCroppingChanged)
    Q_PROPERTY(bool hasCropSelection READ hasCropSelection WRITE setHasCropSelection NOTIFY hasCropSelectionChanged)
    Q_PROPERTY(bool isSaving READ isSaving WRITE setSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool isAdjusting READ isAdjusting WRITE setAdjusting NOTIFY isAdjustingChanged)
    Q_PROPERTY(ImageAdjustments adjustments READ adjustments WRITE setAdjustments NOTIFY adjustmentsChanged)
    Q_PROPERTY(bool isMarkingUp READ isMarkingUp WRITE setMarkingUp NOTIFY isMarkingUpChanged)
    Q_PROPERTY(QList<MarkupAnnotation> markupAnnotations READ markupAnnotations WRITE setMarkupAnnotations NOTIFY markupAnnotationsChanged)
    Q_PROPERTY(std::optional<QUuid> markupSelectedID READ markupSelectedID WRITE setMarkupSelectedID NOTIFY markupSelectedIDChanged)
    Q_PROPERTY(std::optional<QUuid> markupEditingID READ markupEditingID WRITE setMarkupEditingID NOTIFY markupEditingIDChanged)
    Q_PROPERTY(MarkupTool markupTool READ markupTool WRITE setMarkupTool NOTIFY markupToolChanged)
    Q_PROPERTY(QString markupColorHex READ markupColorHex WRITE setMarkupColorHex NOTIFY markupColorHexChanged)
    Q_PROPERTY(double markupLineWidth READ markupLineWidth WRITE setMarkupLineWidth NOTIFY markupLineWidthChanged)
    Q_PROPERTY(double markupFontSize READ markupFontSize WRITE setMarkupFontSize NOTIFY markupFontSizeChanged)

public:
    static inline const QString defaultMarkupColorHex = QStringLiteral("#FF3B30");
    static constexpr MarkupTool defaultMarkupTool = MarkupTool::arrow;
    static constexpr double defaultMarkupLineWidth = 4;
    static constexpr double defaultMarkupFontSize = 28;

    using SaveCompletion = std::function<void(const EditSaveResult&)>;
    // Runs an edit export in the mode given; the completion is called on the
    // main thread, or never when the canvas is gone.
    using EditExport = std::function<void(EditSaveMode, SaveCompletion)>;

    explicit ImageCanvasState(QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    void setLoading(bool value);
    bool loadFailed() const { return m_loadFailed; }
    void setLoadFailed(bool value);

    bool isCropping() const { return m_isCropping; }
    void setCropping(bool value);
    // The crop selection is at least 8 × 8 and can be applied.
    bool hasCropSelection() const { return m_hasCropSelection; }
    void setHasCropSelection(bool value);

    // An edit of the mode on is being saved: its controls are locked, since
    // the save's completion leaves the mode and would drop later edits.
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool value);

    bool isAdjusting() const { return m_isAdjusting; }
    void setAdjusting(bool value);
    const ImageAdjustments& adjustments() const { return m_adjustments; }
    void setAdjustments(const ImageAdjustments& value);
    // The rotation canvas mode was settled since adjust mode began. Silent.
    bool hasChosenRotationMode() const { return m_hasChosenRotationMode; }
    void setHasChosenRotationMode(bool value) { m_hasChosenRotationMode = value; }

    bool isMarkingUp() const { return m_isMarkingUp; }
    void setMarkingUp(bool value);
    const QList<MarkupAnnotation>& markupAnnotations() const { return m_markupAnnotations; }
    void setMarkupAnnotations(const QList<MarkupAnnotation>& value);
    const std::optional<QUuid>& markupSelectedID() const { return m_markupSelectedID; }
    void setMarkupSelectedID(const std::optional<QUuid>& value);
    // The text annotation whose text field is open.
    const std::optional<QUuid>& markupEditingID() const { return m_markupEditingID; }
    void setMarkupEditingID(const std::optional<QUuid>& value);

    // The settings new annotations are drawn with.
    MarkupTool markupTool() const { return m_markupTool; }
    void setMarkupTool(MarkupTool value);
    const QString& markupColorHex() const { return m_markupColorHex; }
    void setMarkupColorHex(const QString& value);
    double markupLineWidth() const { return m_markupLineWidth; }
    void setMarkupLineWidth(double value);
    double markupFontSize() const { return m_markupFontSize; }
    void setMarkupFontSize(double value);
    // Tool, colour, line width and text size back to their defaults, as each
    // start of markup mode wants them.
    void resetMarkupSettings();

    // Installed by the canvas when it is built. Each holds the canvas weakly
    // and does nothing once it is gone (an export's completion is then never
    // called; suggestEnhancement gives the identity adjustments).
    EditExport performCrop;
    EditExport performAdjustmentExport;
    EditExport performMarkupExport;
    std::function<ImageAdjustments()> suggestEnhancement;
    // Loads the shown file again (it was exchanged on disk).
    std::function<void()> reloadCurrentImage;

Q_SIGNALS:
    void isLoadingChanged();
    void loadFailedChanged();
    void isCroppingChanged();
    void hasCropSelectionChanged();
    void isSavingChanged();
    void isAdjustingChanged();
    void adjustmentsChanged();
    void isMarkingUpChanged();
    void markupAnnotationsChanged();
    void markupSelectedIDChanged();
    void markupEditingIDChanged();
    void markupToolChanged();
    void markupColorHexChanged();
    void markupLineWidthChanged();
    void markupFontSizeChanged();

private:
    bool m_isLoading = false;
    bool m_loadFailed = false;
    bool m_isCropping = false;
    bool m_hasCropSelection = false;
    bool m_isSaving = false;
    bool m_isAdjusting = false;
    ImageAdjustments m_adjustments;
    bool m_hasChosenRotationMode = false;
    bool m_isMarkingUp = false;
    QList<MarkupAnnotation> m_markupAnnotations;
    std::optional<QUuid> m_markupSelectedID;
    std::optional<QUuid> m_markupEditingID;
    MarkupTool m_markupTool = defaultMarkupTool;
    QString m_markupColorHex = defaultMarkupColorHex;
    double m_markupLineWidth = defaultMarkupLineWidth;
    double m_markupFontSize = defaultMarkupFontSize;
};
