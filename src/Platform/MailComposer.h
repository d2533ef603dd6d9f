#pragma once

#include <QObject>
#include <QString>

#include <functional>

// A new mail with a file attached, in the desktop's mail program, through
// xdg-email.
namespace MailComposer {

// xdg-email's path on `searchPath` (a PATH value), or empty. Stats the
// folders: call it off the main thread.
QString findTool(const QString& searchPath);

// Runs `tool` --attach `path`; `done` gets false when it cannot start or
// ends with a failure status. `context` owns the running process.
void compose(const QString& tool, const QString& path, QObject* context, std::function<void(bool ok)> done);

} // namespace MailComposer
