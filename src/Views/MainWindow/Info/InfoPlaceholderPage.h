#pragma once

#include "App/Info/InfoPanelContent.h"

#include <QWidget>

class QLabel;

// A themed information panel's page without details: "未选择文件", or
// "已选 N 项" under a stack symbol, centred in a wrapped line.
class InfoPlaceholderPage : public QWidget {
public:
    InfoPlaceholderPage(const QFont& textFont, QWidget* parent);

    // Shows what `content` says when it is not details.
    void showContent(const InfoPanelContent::Content& content);
    QString text() const;
    bool hasSymbol() const;
    // The text in `context`'s secondary colour, the symbol from `stack` at 30
    // pixels. `context` is the panel: its palette is current before ours.
    void restyle(const QWidget* context, const QIcon& stack);

private:
    QLabel* m_symbol = nullptr;
    QLabel* m_text = nullptr;
};
