#include "App/State/AppState.h"

#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace {

// Typed text quoted back in a message: one line, at most this many characters.
constexpr int kQuotedChars = 80;

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u < 0xA0);
    });
}

// The local path a file URI names; absent for another host or a malformed URI.
std::optional<QString> localPathOfFileUri(const QString& text)
{
    const QUrl url(text);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

bool canList(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

} // namespace

AppState::TypedPathResult AppState::navigateToTypedPath(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};

    auto fail = [this](const QString& message) {
        showStatus(message);
        return TypedPathResult{false, message};
    };
    auto notFound = [&] {
        return fail(Localization::format("找不到路径：%@", DisplayName::oneLine(trimmed, kQuotedChars)));
    };
    // A control character (a NUL above all) would cut the path short at the
    // system call and open some other folder.
    if (hasControlCharacter(trimmed))
        return notFound();

    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QString path = trimmed;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const std::optional<QString> local = localPathOfFileUri(trimmed);
        if (!local || hasControlCharacter(*local))
            return notFound();
        path = *local;
    } else if (path.contains(QLatin1String("://")) && scheme.match(path).hasMatch()) {
        return notFound();
    } else if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    } else if (path.startsWith(QLatin1Char('~'))) {
        // Another user's home is not looked up.
        return notFound();
    } else if (!QDir::isAbsolutePath(path)) {
        // Relative to what is shown, else home; never the working directory.
        path = m_currentFolder.value_or(QDir::homePath()) + QLatin1Char('/') + path;
    }
    path = QDir::cleanPath(path);

    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return notFound();
    auto noPermission = [&](const QString& folder) {
        return fail(Localization::format("没有权限打开这个文件夹：%@", DisplayName::oneLine(folder, kQuotedChars)));
    };
    if (info.isDir()) {
        // An unreadable folder would look empty.
        if (!canList(path))
            return noPermission(path);
        navigateTo(path);
        return {true, {}};
    }
    const QString parent = info.path();
    if (!canList(parent))
        return noPermission(parent);
    const bool alreadyShown = m_currentFolder == parent;
    navigateTo(parent);
    m_pendingSelectionPaths = {path};
    if (alreadyShown)
        reload();
    return {true, {}};
}

void AppState::setBatchStartsWithWatermark(bool withWatermark)
{
    if (m_batchStartsWithWatermark == withWatermark)
        return;
    m_batchStartsWithWatermark = withWatermark;
    Q_EMIT batchStartsWithWatermarkChanged();
}
