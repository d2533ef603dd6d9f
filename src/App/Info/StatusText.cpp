/*
 * Builds the status line in two steps: from() copies the state into plain values, and make() turns
 * those into text without touching the state. The first case that applies wins: viewer, nothing
 * chosen, scanning, failure, then counts.
 */
#include "App/Info/StatusText.h"

#include "App/Info/ScanNotice.h"
#include "App/State/AppState.h"
#include "App/Texts/AlertTexts.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

StatusInputs StatusInputs::from(AppState& state)
{
    StatusInputs in;
    if (const std::optional<ImageRecord>& viewer = state.viewerImage()) {
        in.viewerFilename = viewer->filename;
        const AppState::ViewerPosition position = state.viewerPosition();
        in.viewerIndex = position.index;
        in.viewerTotal = position.total;
    }
    in.hasFolder = state.currentFolder().has_value();
    in.hasAlbum = state.currentAlbum().has_value();
    // The first call creates the notice on the state, which is why from() takes it non-const.
    const ScanNotice& notice = ScanNotice::of(state);
    in.isScanning = notice.shows();
    in.listingIsLong = notice.isLong();
    in.isFiltering = state.isFiltering();
    in.displayedCount = state.displayedImages().size();
    in.imageCount = state.images().size();
    in.selectionCount = state.selection().size();
    in.albumMissingCount = state.albumMissingItems().size();
    in.albumOfflineCount = state.albumOfflineCount();
    // The message names the folder, so an error without a current folder leaves the text empty and
    // make() goes on to the counts.
    if (state.folderListingError() && state.currentFolder())
        in.listingFailure = AlertTexts::folderNotListed(*state.currentFolder(), *state.folderListingError());
    return in;
}

namespace StatusText {

QString make(const StatusInputs& in)
{
    if (in.viewerFilename) {
        const QString name = DisplayName::oneLine(*in.viewerFilename);
        if (!in.viewerIndex)
            return name;
        // The index counts from zero: index 0 of 12 reads "1 / 12 · " and the name.
        return QString::number(*in.viewerIndex + 1) + QStringLiteral(" / ") + QString::number(in.viewerTotal) +
               QStringLiteral(" · ") + name;
    }
    if (!in.hasFolder && !in.hasAlbum)
        return Localization::text("未选择文件夹");
    if (in.isScanning)
        return Localization::text("正在扫描…");
    // Tested after isScanning, so an announced listing hides an earlier failure.
    if (!in.listingFailure.isEmpty())
        return in.listingFailure;

    // Filtering to 3 of 40 with 2 selected gives "找到 3 项（共 40 项） · 已选 2 项" in the source language;
    // a single selected file adds nothing.
    QStringList parts;
    parts << (in.isFiltering ? Localization::format("找到 %lld 项（共 %lld 项）", in.displayedCount, in.imageCount)
                             : Localization::format("共 %lld 项", in.imageCount));
    if (in.selectionCount >= 2)
        parts << Localization::format("已选 %lld 项", in.selectionCount);
    if (in.hasAlbum && in.albumMissingCount > 0)
        parts << Localization::format("%lld 项找不到原文件", in.albumMissingCount);
    if (in.hasAlbum && in.albumOfflineCount > 0)
        parts << Localization::format("%lld 项所在磁盘未连接", in.albumOfflineCount);
    return parts.join(QStringLiteral(" · "));
}

} // namespace StatusText
