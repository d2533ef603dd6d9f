#pragma once

#include "App/Viewer/ViewerToolbarModel.h"
#include "App/Viewer/ZoomAction.h"
#include "Views/Viewer/ViewerCapsule.h"

#include <QList>

#include <functional>
#include <utility>

class AppState;
class SendButton;
class ShareButton;
class ShareServices;
class QToolButton;

// The viewer's bar under the picture: previous and next, zoom out, fit,
// actual size and zoom in, the four edit entries, send and share, on a
// capsule. It only forwards the presses. Offered less than its ideal width
// it closes its gaps and then shows the zoom buttons' symbols instead of
// their words, so no label is ever cut.
class ViewerToolbar : public ViewerCapsule {
    Q_OBJECT
public:
    ViewerToolbar(AppState& state, ShareServices& share, QWidget* parent = nullptr);

    void setEditButtons(const ViewerToolbarModel::EditButtons& buttons);
    void setPath(const QString& path);
    // The widest the bar may be; its size hint then keeps within it where
    // the buttons at their own sizes can.
    void setAvailableWidth(int width);
    // Whether the fit and actual-size buttons show their words.
    bool showsWords() const;

    SendButton* sendButton() const { return m_send; }
    ShareButton* shareButton() const { return m_share; }
    // For tests: a button by its accessible name.
    QToolButton* button(const QString& accessibleName) const;

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void zoomRequested(ZoomAction action);
    void cropRequested();
    void rotateRequested();
    void adjustRequested();
    void markupRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const QString& symbol, const QString& text, const QString& toolTip);
    void fit();
    // The shown items' widths added up, and how many there are.
    std::pair<int, int> content() const;
    void setWordsShown(bool shown);
    void addDivider();
    void tellEditButtons();
    void forEachEditButton(const std::function<void(QToolButton*, const ViewerToolbarModel::EditButton&)>& apply) const;
    void refreshIcons();

    QToolButton* m_crop = nullptr;
    QToolButton* m_rotate = nullptr;
    QToolButton* m_adjust = nullptr;
    QToolButton* m_markup = nullptr;
    SendButton* m_send = nullptr;
    ShareButton* m_share = nullptr;
    QList<QToolButton*> m_worded;
    ViewerToolbarModel::EditButtons m_editButtons;
    bool m_readingBehind = false; // the edit buttons' words wait for the bar to show
    int m_available = -1;
};
