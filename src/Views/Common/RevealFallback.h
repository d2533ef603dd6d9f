#pragma once

#include "App/Theme/LumvexTheme.h"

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
    // What the message says instead of the general sentence.
    void setMessage(const QString& text);
    // The message's colour (the desktop's orange unless told).
    void setMessageColor(LumvexTheme::Token token);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QStringList m_paths;
    LumvexTheme::Token m_messageColor = LumvexTheme::Token::systemOrange;
    QLabel* m_message = nullptr;
    QPushButton* m_copy = nullptr;
};
