#pragma once

#include <QList>
#include <QString>

class AppState;

// One of the themed headers' navigation keys: back, forward, up a folder
// and refresh, with its symbol, its help text and whether it can run now.
struct NavigationCommand {
    QString symbol;
    QString help;
    void (AppState::*run)() = nullptr;
    bool (AppState::*available)() const = nullptr; // none: always

    // Back, forward, up, refresh.
    static QList<NavigationCommand> all();

    bool isEnabled(const AppState& state) const;
};
