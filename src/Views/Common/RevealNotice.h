#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

class RevealFallback;

// The reveal fallback of a window's own commands (the grid's, the list's,
// the viewer's), floating at the foot of the window until closed, since the
// menu that asked has gone by then. One per window. The main window's shell
// walks it with Tab as the last region; Escape closes it while it has the
// keys, which go back where they came from.
class RevealNotice : public QFrame {
    Q_OBJECT
public:
    // What a reveal runs when nothing showed the files: the notice of the
    // window holding `anchor` (nothing once `anchor` is gone).
    static std::function<void(const QStringList& paths)> forWindowOf(const QWidget* anchor);
    // The notice of `window`, made on first use.
    static RevealNotice* of(QWidget* window);

    void showFor(const QStringList& paths);
    // Hides the notice; the keys, when it had them, go back where they were.
    void dismiss();
    RevealFallback* fallback() const { return m_fallback; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit RevealNotice(QWidget* window);
    void place();

    RevealFallback* m_fallback = nullptr;
};
