/*
 * Builds the font picker's list from fontconfig and chooses one display name per font. list
 * collects the fonts under a lock, drops repeated PostScript names, has pickName choose among each
 * font's tagged full names, and sorts once the lock is released. shared runs list on a worker and
 * hands every caller the same future.
 */
#include "Editing/FontCatalog.h"

#include "Utilities/NameOrder.h"

#include <QLocale>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <vector>

namespace FontCatalog {

namespace {

QString fcString(FcPattern* pattern, const char* object, int index)
{
    // The text belongs to the pattern and is copied on return. An index past the last value gives
    // an empty string, which ends the loop in fullName.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// "zh_CN" → "zh-cn", as fontconfig tags its names.
QString fcLanguage(const QString& locale)
{
    return locale.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString primary(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}

// Chinese names differ by script, not just region.
bool sameScript(const QString& a, const QString& b)
{
    static const QStringList traditional = {QStringLiteral("zh-tw"), QStringLiteral("zh-hk"),
                                            QStringLiteral("zh-mo"), QStringLiteral("zh-hant")};
    if (primary(a) != QLatin1String("zh"))
        return true;
    // Any Chinese tag outside the list counts as simplified: "zh-sg" goes with "zh-cn", not with
    // "zh-tw". The caller has already matched the primary language, so testing a alone above is
    // enough.
    return traditional.contains(a) == traditional.contains(b);
}

QString fullName(FcPattern* font, const QString& locale)
{
    QList<NameInLanguage> names;
    for (int i = 0;; ++i) {
        const QString name = fcString(font, FC_FULLNAME, i);
        if (name.isEmpty())
            break;
        names.append({name, fcString(font, FC_FULLNAMELANG, i)});
    }
    return pickName(names, locale);
}

} // namespace

QString pickName(const QList<NameInLanguage>& names, const QString& locale)
{
    const QString language = fcLanguage(locale);
    qsizetype best = -1;
    int bestRank = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString lang = fcLanguage(names[i].language);
        int rank = 1; // any name
        if (lang == language)
            rank = 5;
        else if (primary(lang) == primary(language) && sameScript(lang, language))
            rank = 4;
        else if (primary(lang) == primary(language))
            rank = 3;
        else if (lang == QLatin1String("en"))
            rank = 2;
        // Strictly greater, so the first of equal names stays. For "zh_TW", names tagged "en",
        // "zh-cn" and "zh-hk" rank 2, 3 and 4, and the last wins.
        if (rank > bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best < 0 ? QString() : names[best].name;
}

QList<Font> list(const QString& locale)
{
    std::vector<Font> fonts;
    {
        // One listing at a time over the process-wide configuration.
        static std::mutex lock;
        std::lock_guard guard(lock);
        FcPattern* pattern = FcPatternCreate();
        // The empty pattern matches every font, and the results carry only the properties named
        // here; without FC_FULLNAMELANG the names would come untagged.
        FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FULLNAMELANG, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        QSet<QString> seen;
        for (int i = 0; set && i < set->nfont; ++i) {
            const QString name = fcString(set->fonts[i], FC_POSTSCRIPT_NAME, 0);
            if (name.isEmpty() || seen.contains(name))
                continue;
            seen.insert(name);
            const QString display = fullName(set->fonts[i], locale);
            fonts.push_back(Font{name, display.isEmpty() ? name : display});
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    NameOrder::stableSortByName(fonts, [](const Font& f) -> const QString& { return f.displayName; });
    return QList<Font>(fonts.begin(), fonts.end());
}

QFuture<QList<Font>> shared()
{
    static std::once_flag once;
    static QFuture<QList<Font>> future;
    std::call_once(once, [] {
        // Read on the calling thread at the first call; a later change of the default locale
        // doesn't rebuild the list.
        const QString locale = QLocale().name();
        future = QtConcurrent::run([locale] { return list(locale); });
    });
    return future;
}

} // namespace FontCatalog
