#pragma once

#include <QString>

#include <functional>

namespace Localization {

// What `make` says, with every lookup it makes on this thread answered by
// the English catalog: the one way to write a log line or a terminal
// diagnostic, which are English for everyone (they travel in bug reports),
// from the sentences the window shows. A log line of its own is simply
// written in English.
QString inEnglish(const std::function<QString()>& make);

} // namespace Localization
