#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <type_traits>

// Marks a key that is kept in a table or chosen before its lookup, so that
// scripts/update-translations.sh finds it; the key itself stays as written.
#define TEXT_NOOP(key) key

// User-facing texts are looked up by their whole Chinese sentence, which is
// also the built-in default. "%lld" stands for an integer and "%@" for a text.
namespace Localization {

// The catalog's sentence for `key`; the key itself where the catalog has
// none, an empty one, or one whose placeholders differ from the key's.
QString text(const char* key);

// As text(), choosing the catalog's plural form for `count` where it has them.
QString text(const char* key, qlonglong count);

// As text(), for a key that means two things (the Pictures folder and the
// Image menu): `disambiguation`, a short English word, tells its catalog
// entries apart.
QString text(const char* key, const char* disambiguation);

// The placeholders of a sentence ("%lld", "%@", "%1" … "%99", "%n"; "%2$@"
// counts as "%@"), sorted, so sentences filling the same values compare equal.
QStringList placeholders(const QString& sentence);

// The catalog built into the program for an interface locale: "en",
// "zh_Hant", or empty for Simplified Chinese, which the keys already are.
QString catalogName(const QLocale& interface);

// Installs the built-in catalog for `interface` (replacing one installed
// before); false when it needs none or has none.
bool installCatalog(const QLocale& interface);

// The language the interface speaks since the last installCatalog():
// "zh-Hans", "zh-Hant" or "en".
QString interfaceLanguage();

// Loads Qt's own texts (dialog buttons, the folder dialog, a text field's
// context menu) for `locale` from the installed Qt translations; false when
// there are none for it (English needs none).
bool installQtTranslations(const QLocale& locale);

// A count with the locale's group separators ("12,345"), for progress lines.
QString grouped(qint64 n);

// Replaces the placeholders of `pattern` in one pass ("%2$lld": integers[1]),
// so that a value that itself holds "%@" is never filled again.
QString fill(const QString& pattern, const QList<qlonglong>& integers, const QStringList& texts);

// The localized sentence of `key` with integers filling "%lld" and texts "%@",
// each kind from the left in argument order, or "%2$@" the second text. The
// first integer picks the plural form.
template <typename... Args>
QString format(const char* key, const Args&... args)
{
    QList<qlonglong> integers;
    QStringList texts;
    auto take = [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_integral_v<T>)
            integers.append(qlonglong(value));
        else
            texts.append(QString(value));
    };
    (take(args), ...);
    return fill(integers.isEmpty() ? text(key) : text(key, integers.first()), integers, texts);
}

} // namespace Localization
