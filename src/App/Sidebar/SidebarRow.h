#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QString>

// A top-level folder entry of a sidebar section: a library place, a pinned
// folder, a cloud folder or a volume. An empty symbol means the application's
// folder icon.
struct SidebarRoot {
    QString name;
    QString symbol;
    LumvexTheme::Token tint = LumvexTheme::Token::textSecondary;
    QString path;

    bool operator==(const SidebarRoot&) const = default;
};

// One visible folder line of a section's tree. The id is the group, "|" and
// the path, so the same folder unfolds independently in two sections, and a
// subfolder keeps its expansion while its parent is collapsed. It is made
// when asked for: a folder of 100,000 subfolders keeps no 100,000 ids.
struct SidebarRow {
    QString group;
    QString name;
    QString symbol; // empty: the folder icon
    LumvexTheme::Token tint = LumvexTheme::Token::textSecondary;
    QString path;
    int depth = 0;
    bool isRoot = false;
    int baseDepth = 0;

    QString id() const { return group + QLatin1Char('|') + path; }
    // A pinned folder itself, not one of its subfolders.
    bool isPinnedRoot() const { return isRoot && group == QLatin1String("pinned"); }
    bool operator==(const SidebarRow&) const = default;
};
