#pragma once

#include <QFuture>
#include <QList>
#include <QString>

// The installed fonts a text layer can name, for the font picker: each
// PostScript name with its full name in the user's language, in the file
// manager's name order.
namespace FontCatalog {

struct Font {
    QString name;        // PostScript name, as stored in a layer
    QString displayName; // the full name, or the PostScript name when the font has none

    bool operator==(const Font&) const = default;
};

// Lists fontconfig's fonts now (blocking). Each PostScript name appears once,
// with the full name in `language` (a locale name such as "zh_CN"), else in
// the same language of another region, else English, else the first the
// font has. Sorted by display name, fonts of equal names in fontconfig's
// order.
QList<Font> list(const QString& language);

// Of a font's full names, each with its language tag as fontconfig gives it
// ("zh-cn", "en"), the one for `language` (a locale name) by the rule above;
// empty when there is none.
struct NameInLanguage {
    QString name;
    QString language;
};
QString pickName(const QList<NameInLanguage>& names, const QString& language);

// The list for this process in the default locale's language, built once on
// a worker on the first call; later calls get the same result.
QFuture<QList<Font>> shared();

} // namespace FontCatalog
