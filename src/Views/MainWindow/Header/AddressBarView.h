#pragma once

#include "App/Header/Breadcrumbs.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/Common/PaintCache.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class QAction;
class QLineEdit;
class QStackedLayout;
class SettingsManager;
class CrumbRow;
class AddressField;

// The path bar: the shown folder as clickable crumbs (dropped from the root
// side into "…" when they do not fit), or the album's title; a click beside
// the crumbs or Ctrl+L turns it into a field where a typed path opens with
// Return. A path that opens nothing keeps the field, its text selected, with
// the reason shown under it.
class AddressBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 26;

    AddressBarView(AppState& state, SettingsManager& settings, bool plain = false, QWidget* parent = nullptr);
    ~AddressBarView() override;

    bool isEditing() const { return m_editing; }
    // Puts the shown folder's path (empty without one) into the field and
    // focuses it on the next turn.
    void beginEditing();
    // Opens the typed path; editing ends only when it opened.
    void commit();
    void endEditing();

    QLineEdit* field() const;
    QAction* editAction() const { return m_editAction; }
    // The message shown at the field for the last typed path that opened
    // nothing; empty once the text is edited or editing ends.
    QString errorText() const { return m_error; }

    // What the crumb row shows now, for tests and the screenshots.
    const QList<Breadcrumbs::Crumb>& crumbs() const;
    int firstVisibleCrumb() const;
    // The crumb at a point of the bar, -1 for none.
    int crumbAt(const QPoint& point) const;
    QRect crumbRect(int index) const;

    // For a screen reader: opens the crumb at `index` as a click does; the
    // title of the album shown, if any.
    void openCrumb(int index);
    std::optional<QString> albumTitle() const;

    // The root volume's label, read once off the main thread; "/" until then.
    static std::optional<QString> rootLabel();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class AddressField;
    void refresh();
    void fieldLostFocus(Qt::FocusReason reason);
    void showError(const QString& message);
    void hideError();

    AppState& m_state;
    SettingsManager& m_settings;
    bool m_plain = false;
    bool m_editing = false;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
    QString m_error;
    QStackedLayout* m_stack = nullptr;
    CrumbRow* m_row = nullptr;
    AddressField* m_field = nullptr;
    QAction* m_editAction = nullptr;
    QPointer<QWidget> m_focusBefore;
    PaintCache m_box{4};
};
