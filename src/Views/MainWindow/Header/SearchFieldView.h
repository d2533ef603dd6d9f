#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/Common/PaintCache.h"

#include <QWidget>

class AppState;
class QAbstractButton;
class QLineEdit;

// The file-name filter: what the user types is the state's search text at
// once. Only committed edits reach the state (an input method's pre-edit
// does not filter), and the state's text comes back into the field only
// when it differs, so the cursor stays where the user left it.
class SearchFieldView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 26;

    SearchFieldView(AppState& state, bool capsule = false, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The keys go to the file the field tells of, chosen alone.
    void goToResults();

    AppState& m_state;
    bool m_capsule = false;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_clear = nullptr;
    PaintCache m_box{4};
};
