/*
 * Reads everything the sentence needs from the state into a snapshot of plain values, then words
 * that snapshot without looking at the state again. The file Down goes to is worked out once, as a
 * path, and the snapshot turns it into the file name to be read out.
 */
#include "App/Browser/SearchResultText.h"

#include "App/State/AppState.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

#include <algorithm>

namespace SearchResultText {

std::optional<QString> landingPath(const AppState& state)
{
    const ImageRows& shown = state.displayedImages();
    if (shown.isEmpty())
        return std::nullopt;
    if (const std::optional<QString>& focused = state.focusedID()) {
        if (shown.indexOfPath(*focused) >= 0)
            return focused;
    }
    return shown.first().path;
}

Inputs Inputs::from(const AppState& state)
{
    Inputs in;
    if (!state.isFiltering())
        return in;
    in.searchText = state.searchText().trimmed();
    in.shown = state.displayedImages().size();
    in.total = state.images().size();
    // Without results there is no path, so `landing` stays empty and `make` reports no match.
    if (const std::optional<QString> path = landingPath(state)) {
        const ImageRows& shown = state.displayedImages();
        if (const qsizetype i = shown.indexOfPath(*path); i >= 0)
            in.landing = shown.at(i).filename;
    }
    return in;
}

QString make(const Inputs& in)
{
    // The text arrives trimmed, so a search of blanks alone says nothing, as does a state that is
    // not filtering.
    if (in.searchText.isEmpty())
        return QString();
    if (in.shown == 0 || in.landing.isEmpty())
        return Localization::format("没有找到匹配“%@”的文件", DisplayName::oneLine(in.searchText));
    return Localization::format("找到 %lld 项（共 %lld 项），按下箭头键转到“%@”", qlonglong(in.shown), qlonglong(in.total),
                                DisplayName::oneLine(in.landing));
}

} // namespace SearchResultText
