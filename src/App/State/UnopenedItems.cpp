/*
 * Keeps, on the AppState object, the items that could not be opened, and turns them into one
 * warning. The state lives in two dynamic properties: the items themselves and a flag that a
 * folder listing is awaited. remember() fills the first; announce() takes it out, logs the text
 * and shows it. When the folder is still to be listed, announceWhenListed() sets the flag and
 * folderListed() later leads to announce().
 */
#include "App/State/UnopenedItems.h"

#include "App/AppPrompts.h"
#include "App/State/AppState.h"
#include "Utilities/InEnglish.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QVariant>
#include <QtDebug>

// QVariant can carry Items only as a declared metatype; remember() and announce() depend on it.
Q_DECLARE_METATYPE(UnopenedItems::Items)

namespace {

constexpr char kUnopenedItemsProperty[] = "lumvexUnopenedItems";
constexpr char kWaitsForListingProperty[] = "lumvexUnopenedItemsWaitForListing";

bool isEmpty(const UnopenedItems::Items& items)
{
    return items.missing.isEmpty() && items.unreadable.isEmpty() && items.lockedFolders.isEmpty()
        && items.hidden.isEmpty();
}

} // namespace

namespace UnopenedItems {

void remember(AppState& state, const Items& items)
{
    // Setting an invalid QVariant removes a dynamic property, so an empty set also clears what an
    // earlier call left, and announce() then finds nothing to say.
    state.setProperty(kUnopenedItemsProperty, isEmpty(items) ? QVariant() : QVariant::fromValue(items));
}

QString message(const Items& items, const std::optional<QString>& shownFolder, bool albumShown)
{
    QStringList lines;
    for (const QString& path : items.missing)
        lines << Localization::format("找不到 %@。", path);
    for (const QString& path : items.unreadable)
        lines << Localization::format("没有读取 %@ 的权限。", path);
    for (const QString& folder : items.lockedFolders)
        lines << Localization::format("没有打开文件夹 %@ 的权限。", folder);
    for (const auto& [path, folder] : items.hidden)
        lines << Localization::format("没有读取 %@ 的权限：不能打开它所在的文件夹 %@。", path, folder);
    // Whole sentences, one paragraph each: what could not be opened, then what shows instead.
    QStringList paragraphs{lines.join(QLatin1Char('\n'))};
    if (shownFolder) {
        // A folder that cannot be opened shows its lock page: the first
        // paragraph has named it.
        QStringList locked;
        // Both sides are cleaned before comparing, so "/a/b/" and "/a/b" count as the same folder.
        for (const QString& folder : items.lockedFolders)
            locked << QDir::cleanPath(folder);
        for (const auto& item : items.hidden)
            locked << QDir::cleanPath(item.second);
        if (!locked.contains(QDir::cleanPath(*shownFolder)))
            paragraphs << Localization::format("改为显示文件夹 %@。", *shownFolder);
    } else if (albumShown) {
        paragraphs << Localization::text("显示的仍是原来的相册。");
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void announce(AppState& state, const std::optional<QString>& shownFolder)
{
    const QVariant stored = state.property(kUnopenedItemsProperty);
    if (!stored.isValid())
        return;
    // Cleared before the warning is shown, so a further call finds nothing and the items are said
    // once.
    state.setProperty(kUnopenedItemsProperty, QVariant());
    const Items items = stored.value<Items>();
    const bool albumShown = state.currentAlbum().has_value();
    // Run twice: under inEnglish() for the log, then plainly for the user.
    const auto say = [&] { return message(items, shownFolder, albumShown); };
    qWarning().noquote() << QStringLiteral("Lumvex open from outside: ") + Localization::inEnglish(say);
    state.prompts().showWarning(Localization::text("无法打开"), say());
}

void announceWhenListed(AppState& state)
{
    state.setProperty(kWaitsForListingProperty, true);
}

void folderListed(AppState& state)
{
    if (!state.property(kWaitsForListingProperty).toBool())
        return;
    // Dropped before queueing, so a second listing in the meantime does not queue a second
    // warning.
    state.setProperty(kWaitsForListingProperty, QVariant());
    // The views refresh from the listing in a queued turn too: this one comes
    // after theirs.
    QMetaObject::invokeMethod(&state, [state = &state] {
        // The folder is read when the queued turn runs, not when it was queued, and the state may
        // have shut down in between.
        if (!state->isShutDown())
            announce(*state, state->currentFolder());
    }, Qt::QueuedConnection);
}

} // namespace UnopenedItems
