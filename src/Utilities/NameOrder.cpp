/*
 * Turns names into byte strings whose plain byte order is the wanted name order, so a sort
 * compares bytes instead of calling the collator for every pair. sortKey builds one such key with
 * the calling thread's collator, and compare builds two and compares them. cachedSortKeys answers
 * a whole batch from a shared cache guarded by a mutex, and calls sortKey just for the names it
 * lacks.
 */
#include "Utilities/NameOrder.h"

#include <QHash>
#include <QLocale>
#include <QMutex>

#include <unicode/ucol.h>

#include <memory>

namespace {

struct CollatorDeleter {
    void operator()(UCollator* c) const { ucol_close(c); }
};

QByteArray localeName()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QByteArrayLiteral("en_US");
    return system.name().toLatin1();
}

// ICU collators are not shared between threads: one per thread.
UCollator* threadCollator()
{
    thread_local std::unique_ptr<UCollator, CollatorDeleter> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(localeName().constData(), &status);
        if (U_FAILURE(status) || !c) {
            // ICU functions return at once when handed a failure status, so it is reset before the
            // second attempt.
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        if (c) {
            ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
            ucol_setStrength(c, UCOL_SECONDARY); // ignore case, keep accents
        }
        return std::unique_ptr<UCollator, CollatorDeleter>(c);
    }();
    return collator.get();
}

} // namespace

namespace NameOrder {

QByteArray sortKey(const QString& name)
{
    UCollator* c = threadCollator();
    const auto* text = reinterpret_cast<const UChar*>(name.utf16());
    QByteArray key(64 + name.size() * 4, Qt::Uninitialized);
    int32_t needed = ucol_getSortKey(c, text, int32_t(name.size()), reinterpret_cast<uint8_t*>(key.data()),
                                     int32_t(key.size()));
    // ICU reports the length it needs even when the buffer is too small. A 10-character name
    // starts with 104 bytes; a longer key gets the exact size and a second call.
    if (needed > key.size()) {
        key.resize(needed);
        needed = ucol_getSortKey(c, text, int32_t(name.size()), reinterpret_cast<uint8_t*>(key.data()),
                                 int32_t(key.size()));
    }
    // The key ends with a NUL byte; drop it so that the raw name can follow as
    // a tie-break for names that differ only in case.
    key.resize(needed > 0 ? needed - 1 : 0);
    // Zero sorts below the bytes of a collation key, so a key that is a prefix of another still
    // comes first, whatever raw bytes follow.
    key.append('\0');
    key.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return key;
}

int compare(const QString& a, const QString& b)
{
    const QByteArray ka = sortKey(a);
    const QByteArray kb = sortKey(b);
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

} // namespace NameOrder

namespace NameOrder {

std::vector<QByteArray> cachedSortKeys(const std::vector<const QString*>& names)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    constexpr qsizetype maxEntries = 500000;

    std::vector<QByteArray> keys(names.size());
    std::vector<size_t> missing;
    {
        QMutexLocker lock(&mutex);
        for (size_t i = 0; i < names.size(); ++i) {
            auto it = cache.constFind(*names[i]);
            if (it != cache.constEnd())
                keys[i] = *it;
            else
                missing.push_back(i);
        }
    }
    if (missing.empty())
        return keys;
    // Runs unlocked, so other threads can use the cache meanwhile. Two threads may compute the
    // same key; the later insert replaces the earlier one.
    for (size_t i : missing)
        keys[i] = sortKey(*names[i]);
    QMutexLocker lock(&mutex);
    if (cache.size() + qsizetype(missing.size()) > maxEntries)
        cache.clear();
    for (size_t i : missing)
        cache.insert(*names[i], keys[i]);
    return keys;
}

} // namespace NameOrder
