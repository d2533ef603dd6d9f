#pragma once

// Pieces the batch sheet's files share.

#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "Models/BatchSettings.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <optional>

namespace BatchSheetParts {


using Token = LumvexTheme::Token;
using F = BatchSettings::OutputFormat;
using M = BatchSettings::ResizeMode;

constexpr int kWidth = 540;
constexpr int kFormHeight = 560;     // the form's height where the screen has room
constexpr int kMinFormHeight = 160;  // the least a small screen leaves it
constexpr int kTitleBarAllowance = 40; // a frame not known yet
constexpr int kAdjustSteps = 1000;

// A token's colour as text on `widget`'s ground: a warning's orange or a
// success's green moved toward the text colour until it reads.
inline QColor textColor(Token token, const QWidget* widget)
{
    return TextContrast::textFor(ThemeColor::color(token, widget), widget->palette().color(QPalette::Window),
                                 ThemeColor::color(Token::textPrimary, widget));
}

inline QLabel* note(const QString& text, QWidget* parent, Token token = Token::textSecondary)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::font(TextStyle::Style::caption, parent->font()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, textColor(token, parent));
    label->setPalette(p);
    label->setProperty("lumvexToken", int(token));
    return label;
}

inline void tint(QLabel* label, Token token)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, textColor(token, label));
    label->setPalette(p);
    label->setProperty("lumvexToken", int(token));
}

inline QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

inline QWidget* rowOf(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretchLast = false)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (!stretchLast)
        layout->addStretch(1);
    return row;
}

// A whole number in the user's locale, or nothing.
inline std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = QLocale().toLongLong(text.trimmed(), &ok);
    if (ok)
        return v;
    const qint64 plain = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(plain) : std::nullopt;
}


} // namespace BatchSheetParts
