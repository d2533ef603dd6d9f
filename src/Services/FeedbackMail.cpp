/*
 * Builds the mailto link for a problem report. The short link overload gathers kernel release and
 * product name, the long one joins the address with the encoded subject and body.
 */
#include "Services/FeedbackMail.h"

#include "App/Settings/BuildInfo.h"
#include "Utilities/Localization.h"

#include <QFile>
#include <QStringList>

#include <sys/utsname.h>

namespace FeedbackMail {

QString subject(const QString& version)
{
    return Localization::format("Lumvex 问题反馈（%@）", version);
}

QString body(const QString& version, const QString& os, const QString& model)
{
    QStringList info;
    // Blank facts and the placeholder "-" are dropped, so an unknown model leaves no empty line.
    for (const QString& line : {QStringLiteral("Lumvex ") + version, os, model}) {
        if (!line.trimmed().isEmpty() && line != QLatin1String("-"))
            info << line;
    }
    // The space to write in, a rule, the request for diagnostics, the facts.
    const QStringList parts{Localization::text("请描述遇到的问题，以及出现问题前做了哪些操作："), QStringLiteral("\n\n\n—"),
                            Localization::text("如果方便，请用“帮助 › 导出诊断信息…”导出 zip 文件，作为附件一起发送。"),
                            QStringLiteral("\n") + info.join(QLatin1Char('\n')), QString()};
    return parts.join(QLatin1Char('\n'));
}

// Works on UTF-8 bytes, not characters: "é" is C3 A9 and becomes "%C3%A9", a line break becomes
// "%0A".
QString encode(const QString& text)
{
    static const QByteArray allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString out;
    for (const char byte : text.toUtf8()) {
        if (allowed.contains(byte))
            out += QLatin1Char(byte);
        else
            out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString link(const QString& address, const QString& version, const QString& os, const QString& model)
{
    // The address goes in unencoded, so it must already be valid in a link.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + encode(subject(version))
           + QStringLiteral("&body=") + encode(body(version, os, model));
}

QString link(const QString& address)
{
    utsname names {};
    ::uname(&names);
    QString model;
    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    // If the file cannot be opened, model stays empty and body leaves it out.
    if (product.open(QIODevice::ReadOnly))
        model = QString::fromUtf8(product.read(256)).trimmed();
    return link(address, BuildInfo::appVersion(),
                QStringLiteral("Linux ") + QString::fromUtf8(names.release), model);
}

} // namespace FeedbackMail
