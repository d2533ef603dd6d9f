#pragma once

#include <QString>

#include <optional>

class AppState;

// What the search field tells a reader about a search: how many files match
// of how many, and the file Down takes the keys to; nothing while no search
// is typed.
namespace SearchResultText {

struct Inputs {
    QString searchText;
    qsizetype shown = 0;
    qsizetype total = 0;
    QString landing; // the file name Down goes to

    static Inputs from(const AppState& state);
    bool operator==(const Inputs&) const = default;
};

// The shown file Down in the search field goes to: the focused one while it
// is among the results, else the first; none without results.
std::optional<QString> landingPath(const AppState& state);

QString make(const Inputs& inputs);

} // namespace SearchResultText
