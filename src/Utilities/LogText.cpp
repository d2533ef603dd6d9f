#include "Utilities/LogText.h"

#include <gio/gio.h>

#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <locale.h>

namespace LogText {

namespace {

// A locale object of our own: the process locale is the desktop's.
locale_t english()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

QString systemError(int code)
{
    const locale_t english = LogText::english();
    const char* text = english ? strerror_l(code, english) : nullptr;
    const char* name = strerrorname_np(code);
    const QString words = text ? QString::fromUtf8(text) : QStringLiteral("Unknown error %1").arg(code);
    return words + QStringLiteral(" (") + (name ? QString::fromLatin1(name) : QString::number(code)) + QLatin1Char(')');
}

QString glibError(const GError* error)
{
    if (!error)
        return QStringLiteral("no reason given");
    QString text = QString::fromUtf8(g_quark_to_string(error->domain)) + QLatin1Char(' ') + QString::number(error->code);
    if (error->domain == G_IO_ERROR) {
        GEnumClass* codes = static_cast<GEnumClass*>(g_type_class_ref(G_TYPE_IO_ERROR_ENUM));
        if (const GEnumValue* value = g_enum_get_value(codes, error->code))
            text += QLatin1Char(' ') + QString::fromLatin1(value->value_nick);
        g_type_class_unref(codes);
    }
    return text;
}

QString loaderError()
{
    // The message is translated when dlerror() makes the text: this thread
    // speaks C for that call only, the process keeps its locale.
    const locale_t english = LogText::english();
    const locale_t before = english ? uselocale(english) : locale_t(nullptr);
    const char* text = dlerror();
    const QString words = text ? QString::fromUtf8(text) : QString();
    if (english)
        uselocale(before);
    return words;
}

QString count(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

} // namespace LogText
