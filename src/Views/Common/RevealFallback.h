#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// Said in the window when neither a file manager nor a folder handler showed
// the files: a short message and a button that copies their paths, so the
// click is never lost. Hidden until showFor().
class RevealFallback : public QWidget {
    Q_OBJECT
public:
    explicit RevealFallback(QWidget* parent = nullptr);

    void showFor(const QStringList& paths);
    const QStringList& paths() const { return m_paths; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QStringList m_paths;
    QLabel* m_message = nullptr;
    QPushButton* m_copy = nullptr;
};
