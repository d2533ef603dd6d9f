#pragma once

#include <QString>

// The one way a file or folder name is shown: titles, menus, breadcrumbs,
// cells and status lines. Display only; never used to reach a file.
namespace DisplayName {

// The last component of a cleaned path ("/" for the root), on one line:
// control characters (line breaks included) become U+FFFD.
QString of(const QString& path);

// `text` on one line as above, middle-elided to `maxChars` characters with
// "…" (surrogate pairs are never split). maxChars < 1 means no limit.
QString oneLine(const QString& text, int maxChars = 0);

// For a menu item: one line, middle-elided at 60 characters, "&" doubled so
// it is never a mnemonic.
QString forMenu(const QString& text, int maxChars = 60);

} // namespace DisplayName
