/*
 * Counts how many image types open with kDesktopId, moves the others to it through MimeDefaults,
 * and words the outcome for the user. current() condenses the associations into a Status, which
 * statusText() and canMakeDefault() then read without querying again. makeDefault() takes no
 * Status and asks about each type afresh, so it needs the same type list as current() for the
 * counts to describe its work.
 */
#include "Services/DefaultViewer.h"

#include "Utilities/Localization.h"

#include <QMimeDatabase>

namespace DefaultViewer {

QStringList imageTypes(bool avifKnown)
{
    QStringList types {QStringLiteral("image/jpeg"), QStringLiteral("image/png"),  QStringLiteral("image/heic"),
                       QStringLiteral("image/heif"), QStringLiteral("image/webp"), QStringLiteral("image/gif"),
                       QStringLiteral("image/tiff"), QStringLiteral("image/bmp")};
    if (avifKnown)
        types << QStringLiteral("image/avif");
    return types;
}

QStringList imageTypes()
{
    return imageTypes(QMimeDatabase().mimeTypeForName(QStringLiteral("image/avif")).isValid());
}

Status current(MimeDefaults& defaults, const QStringList& types)
{
    Status status;
    status.total = int(types.size());
    status.installed = defaults.isInstalled();
    // Not installed: no handler can be us, whatever ids compare equal.
    if (status.installed) {
        for (const QString& type : types) {
            if (defaults.defaultFor(type) == kDesktopId)
                ++status.defaultCount;
        }
    }
    // Filled in even when we are not installed. Without a display name the id is shown minus its
    // suffix, so viewer.desktop reads as "viewer".
    if (const std::optional<QString> jpeg = defaults.defaultFor(QStringLiteral("image/jpeg")))
        status.jpegHandlerName = defaults.displayName(*jpeg).value_or(QString(*jpeg).remove(QStringLiteral(".desktop")));
    return status;
}

std::optional<QString> makeDefault(MimeDefaults& defaults, const QStringList& types)
{
    // Both checks come before the loop, so a refusal leaves every type as it was.
    if (!defaults.isInstalled())
        return Localization::text("找不到 lumvex.desktop");
    if (const std::optional<QString> refusal = defaults.refusalToChange())
        return refusal;
    std::optional<QString> first;
    for (const QString& type : types) {
        if (defaults.defaultFor(type) == kDesktopId)
            continue; // already ours: never touched again
        const std::optional<QString> failure = defaults.makeDefault(type);
        if (failure && !first)
            first = failure;
    }
    return first;
}

QString statusText(const Status& status)
{
    if (!status.installed)
        return Localization::text("Lumvex 还没有安装到系统（找不到 lumvex.desktop），不能设为默认看图软件。");
    // The order of these tests matters: with 8 types, a count of 8 stops here, 3 gives the partial
    // text "3 / 8", and only 0 goes on to name the JPEG handler.
    if (status.defaultCount == status.total)
        return Localization::text("已是默认看图软件");
    if (status.defaultCount >= 1)
        return Localization::format("部分格式已用 Lumvex 打开（%lld / %lld）", qint64(status.defaultCount),
                                    qint64(status.total));
    if (status.jpegHandlerName)
        return Localization::format("JPEG 当前用“%@”打开", *status.jpegHandlerName);
    return Localization::text("还不是默认看图软件");
}

bool canMakeDefault(const Status& status)
{
    return status.installed && status.defaultCount < status.total;
}

QString failureText(const QString& reason)
{
    return Localization::format("没有全部改成功：%@", reason);
}

} // namespace DefaultViewer
