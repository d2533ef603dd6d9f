#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>

class RevealFallback;

// The reveal fallback of a window's own commands (the grid's, the list's,
// the viewer's): the same message and "拷贝路径" the sheets and banners show
// in place, here floating at the foot of the window until closed, since the
// menu that asked has gone by then. One per window.
class RevealNotice : public QFrame {
    Q_OBJECT
public:
    // What a reveal runs when nothing showed the files: the notice of the
    // window holding `anchor` (nothing once `anchor` is gone).
    static std::function<void(const QStringList& paths)> forWindowOf(const QWidget* anchor);
    // The notice of `window`, made on first use.
    static RevealNotice* of(QWidget* window);

    void showFor(const QStringList& paths);
    RevealFallback* fallback() const { return m_fallback; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RevealNotice(QWidget* window);
    void place();

    RevealFallback* m_fallback = nullptr;
};
