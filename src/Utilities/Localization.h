#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <type_traits>

// User-facing texts are looked up by their whole Chinese sentence, which is
// also the built-in default. "%lld" stands for an integer and "%@" for a text.
namespace Localization {

inline QString text(const char* key)
{
    return QCoreApplication::translate("Lumvex", key);
}

// Loads Qt's own texts (dialog buttons, the folder dialog, a text field's
// context menu) for `locale` from the installed Qt translations; false when
// there are none for it (English needs none).
bool installQtTranslations(const QLocale& locale);

// A count with the locale's group separators ("12,345"), for progress lines.
QString grouped(qint64 n);

// Replaces the placeholders of `pattern` in one pass, so that a value that
// itself holds "%@" is never filled again.
QString fill(const QString& pattern, const QList<qlonglong>& integers, const QStringList& texts);

// The localized sentence of `key` with integers filling "%lld" and texts
// filling "%@", each kind from the left in argument order.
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
    return fill(text(key), integers, texts);
}

} // namespace Localization
