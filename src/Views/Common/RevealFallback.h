#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class PathLabel;
class QPushButton;

// Said in the window when neither a file manager nor a folder handler showed
// the files: a message naming them in the theme's text colour, a button
// that copies their paths, so the click is never lost, and 关闭. Tab reaches
// its buttons; Escape on them closes it, and the keys go back where they
// came from. Hidden until showFor().
class RevealFallback : public QWidget {
    Q_OBJECT
public:
    explicit RevealFallback(QWidget* parent = nullptr);

    // What it says for `paths`: the first one's name, and how many more
    // there are.
    static QString message(const QStringList& paths);

    void showFor(const QStringList& paths);
    // The files of the reveal it tells of; none once closed.
    const QStringList& paths() const { return m_paths; }
    // Hides it and forgets the files; the keys, when it had them, go back
    // where they were.
    void dismiss();

Q_SIGNALS:
    // Closed by 关闭, Escape or dismiss().
    void dismissed();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QStringList m_paths;
    PathLabel* m_message = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
    QPointer<QWidget> m_returnFocus;
};
