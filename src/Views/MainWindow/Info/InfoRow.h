#pragma once

#include "App/Info/InfoPanelContent.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QFont;
class QLabel;
class InfoValueField;
class QVBoxLayout;
class QWidget;

// One row of a themed information panel: a caption over its selectable value.
struct InfoRow {
    QWidget* row = nullptr;
    QLabel* title = nullptr;
    InfoValueField* value = nullptr;

    // A row in `parent`, coloured for `context`'s theme.
    static InfoRow make(QWidget* parent, const QFont& titleFont, const QFont& valueFont, const QWidget* context);
    // Makes `rows` show `content`: hides the extra rows, shows or inserts
    // missing ones at their index in `layout`, and rewrites only what
    // differs. The rows shown are the first content.size().
    static void show(QList<InfoRow>& rows, const QList<InfoPanelContent::Row>& content, QVBoxLayout* layout,
                     const std::function<InfoRow()>& make);

    void show(const QString& label, const QString& text) const;
    // Secondary caption, primary value.
    void restyle(const QWidget* context) const;
    QPair<QString, QString> text() const;
};
