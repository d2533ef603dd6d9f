#include "App/State/UnopenedItems.h"

#include "App/AppPrompts.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"

#include <QVariant>
#include <QtDebug>

namespace {

constexpr char kUnopenedItemsProperty[] = "lumvexUnopenedItems";
constexpr char kWaitsForListingProperty[] = "lumvexUnopenedItemsWaitForListing";

} // namespace

namespace UnopenedItems {

void remember(AppState& state, const QStringList& missing, const QStringList& unreadable)
{
    QStringList lines;
    for (const QString& path : missing)
        lines << Localization::format("找不到 %@。", path);
    for (const QString& path : unreadable)
        lines << Localization::format("没有读取 %@ 的权限。", path);
    state.setProperty(kUnopenedItemsProperty, lines);
}

void announce(AppState& state, const std::optional<QString>& shownFolder)
{
    const QStringList lines = state.property(kUnopenedItemsProperty).toStringList();
    if (lines.isEmpty())
        return;
    state.setProperty(kUnopenedItemsProperty, QVariant());
    // Whole sentences, one paragraph each: what could not be opened, then what shows instead.
    QStringList paragraphs {lines.join(QLatin1Char('\n'))};
    if (shownFolder)
        paragraphs << Localization::format("显示的是文件夹 %@。", *shownFolder);
    else if (state.currentAlbum())
        paragraphs << Localization::text("显示的仍是原来的相册。");
    const QString message = paragraphs.join(QStringLiteral("\n\n"));
    qWarning().noquote() << QStringLiteral("Lumvex 外部打开：") + message;
    state.prompts().showWarning(Localization::text("无法打开"), message);
}

void announceWhenListed(AppState& state)
{
    state.setProperty(kWaitsForListingProperty, true);
}

void folderListed(AppState& state)
{
    if (!state.property(kWaitsForListingProperty).toBool())
        return;
    state.setProperty(kWaitsForListingProperty, QVariant());
    // The views refresh from the listing in a queued turn too: this one comes
    // after theirs.
    QMetaObject::invokeMethod(&state, [state = &state] {
        if (!state->isShutDown())
            announce(*state, state->currentFolder());
    }, Qt::QueuedConnection);
}

} // namespace UnopenedItems
