#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace FileUrl {

// The absolute, cleaned path a local file URL names, taken from its
// percent-encoded bytes. Nothing for other URLs, and nothing when the bytes
// are not valid text or hold U+FFFD: that is what a name that is not text
// turns into on its way through text, and it could equal another file's name.
std::optional<QString> localPath(const QUrl& url);

} // namespace FileUrl
