/*
 * Carries out trashing, putting back, renaming, folder creation and the search for free names, and
 * builds the errors with their user texts. Operations on many items collect failures in their
 * result and go on, while those on one item throw. Where a name is to be taken, an existence check
 * gives an early answer, but the no-replace rename or mkdir after it decides, since the name can
 * be taken in between. The Trash object is shared behind a mutex, and a batch fetches it once and
 * uses it to the end.
 */
#include "Services/FileOperations.h"

#include "Platform/FreedesktopTrash.h"
#include "Platform/PosixFile.h"
#include "Platform/VolumeInfo.h"
#include "Utilities/DerivedName.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <sys/stat.h>

namespace FileOperations {

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    // The root already ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
    // "/home/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// One path component, as typed by the user: nothing that would reach
// another folder.
bool isSingleComponent(const QString& name)
{
    // A null character must be refused because system calls take C strings: the name would be cut
    // there, and another item than the one typed would be meant.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Guards the pointer below, not the calls made on the Trash object itself.
QMutex g_trashMutex;
std::shared_ptr<FreedesktopTrash> g_trash;

} // namespace

const char* FileError::what() const noexcept
{
    // The text is kept in a mutable member because the returned pointer must outlive this call. It
    // is valid until the next what() on the same object or the object's end.
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

OperationError OperationError::destinationExists(const QString& name)
{
    return OperationError(Kind::DestinationExists, name);
}

OperationError OperationError::missingInTrash(const QString& name)
{
    return OperationError(Kind::MissingInTrash, name);
}

OperationError OperationError::intoItself(const QString& name)
{
    return OperationError(Kind::IntoItself, name);
}

OperationError OperationError::replaceFailed(const QString& name)
{
    return OperationError(Kind::ReplaceFailed, name);
}

OperationError OperationError::originalNotTrashed(const QString& name)
{
    return OperationError(Kind::OriginalNotTrashed, name);
}

OperationError OperationError::copyFailed(const QString& reason)
{
    // The reason alone is this kind's whole description, so no name is stored.
    return OperationError(Kind::CopyFailed, QString(), reason);
}

OperationError OperationError::transferFailed(const QString& name, const QString& reason,
                                              const std::optional<QString>& leftover, bool replacedInTrash)
{
    OperationError e(Kind::TransferFailed, name, reason);
    e.m_leftover = leftover;
    e.m_replacedInTrash = replacedInTrash;
    return e;
}

OperationError OperationError::verifyFailed(const QString& name)
{
    return OperationError(Kind::VerifyFailed, name);
}

OperationError OperationError::originalNotRemoved(const QString& name, const QString& reason)
{
    return OperationError(Kind::OriginalNotRemoved, name, reason);
}

// Each description is a reason, said inside the sentence that gives it
// ("Couldn't rename: an item named…", "Reason: …."), so it starts in lower
// case: one that opens with a word, not a quoted name, is looked up as a reason.
QString OperationError::errorDescription() const
{
    // There is no default case, so a compiler can warn when a new Kind has no text here.
    switch (m_kind) {
    case Kind::DestinationExists:
        return Localization::fill(Localization::text("已存在同名项目“%@”", "reason"), {}, {m_name});
    case Kind::MissingInTrash:
        return Localization::format("废纸篓里找不到“%@”，可能已被清空或手动移走", m_name);
    case Kind::IntoItself:
        return Localization::format("不能把“%@”放进它自己里面", m_name);
    case Kind::ReplaceFailed:
        return Localization::format("目标位置的“%@”没能移到废纸篓，所以没有替换（不会覆盖已有文件）", m_name);
    case Kind::OriginalNotTrashed:
        return Localization::fill(
            Localization::text("已复制到目标位置，但原件“%@”没能移到废纸篓（所在磁盘可能没有废纸篓），原件保持原样", "reason"), {},
            {m_name});
    case Kind::CopyFailed:
        return m_reason;
    case Kind::TransferFailed: {
        // The paragraphs are gathered without a final full stop, which is then added to all but
        // the last. With a leftover and a replaced item there are three, and the first two get
        // one; with neither, the loop does not run and the single paragraph stays as it is.
        QStringList paragraphs;
        paragraphs << Localization::format("%@。原件“%@”保持原样，没有被移动或删除", m_reason, m_name);
        // The leftover's name and its folder are shown separately, so the user can go to the
        // folder and look for the name.
        if (m_leftover)
            paragraphs << Localization::format("目标位置留下了不完整的“%@”（可能是 0 字节的空文件），Lumvex 不会永久删除文件，请在文件管理器里手动删除：%@",
                                 PosixFile::nameOf(*m_leftover), PosixFile::parentOf(*m_leftover));
        if (m_replacedInTrash)
            paragraphs << Localization::text("选择“替换”时原来的同名项目已移到废纸篓，没能自动放回，可以在废纸篓里找回");
        // Every paragraph but the last ends its sentence.
        for (qsizetype i = 0; i + 1 < paragraphs.size(); ++i)
            paragraphs[i] = Localization::format("%@。", paragraphs[i]);
        return paragraphs.join(QStringLiteral("\n\n"));
    }
    case Kind::VerifyFailed:
        return Localization::fill(Localization::text("复制出的“%@”和原件核对不一致（大小不同或缺少项目）", "reason"), {}, {m_name});
    case Kind::OriginalNotRemoved:
        return Localization::fill(Localization::text("已复制到目标位置，但原件“%@”没有从原来的磁盘删除：%@。原件保持原样", "reason"),
                                  {}, {m_name, m_reason});
    }
    return QString();
}

QString SystemError::errorDescription() const
{
    // The volume's missing Trash is the main message here, and the error number's text is only
    // added in brackets.
    if (m_noTrash)
        return Localization::fill(Localization::text("所在磁盘没有可用的废纸篓（%@）", "reason"), {}, {SystemErrorText::of(m_code)});
    return SystemErrorText::of(m_code);
}

QString errorDescription(const Error& error)
{
    // One generic lambda serves both alternatives, so a type added to the variant needs an
    // errorDescription() of its own.
    return std::visit([](const auto& e) { return e.errorDescription(); }, error);
}

void setTrash(std::shared_ptr<FreedesktopTrash> trash)
{
    // An operation already running holds its own shared pointer and finishes with the old Trash.
    // Passing null makes the next currentTrash() create the default one.
    QMutexLocker lock(&g_trashMutex);
    g_trash = std::move(trash);
}

std::shared_ptr<FreedesktopTrash> currentTrash()
{
    // Creation happens under the lock, so two threads that arrive first together get the same
    // object.
    QMutexLocker lock(&g_trashMutex);
    if (!g_trash)
        g_trash = std::make_shared<FreedesktopTrash>();
    return g_trash;
}

TrashResult trash(const QStringList& paths, const CancellationToken& token, const ItemProgress& progress)
{
    TrashResult result;
    const auto bin = currentTrash();
    // The token is looked at between items only, so an item already begun is finished and listed.
    for (qsizetype i = 0; i < paths.size() && !token.isCancelled(); ++i) {
        const QString& path = paths[i];
        const auto moved = bin->moveToTrash(path);
        // An unknown place is recorded as the original path itself, the mark by which putBackOne
        // refuses the item later.
        if (moved.ok())
            result.trashed.push_back({path, moved.trashed.isEmpty() ? path : moved.trashed});
        else
            result.failed.push_back({path, SystemError(moved.error, moved.noTrashOnVolume)});
        // Failed items count as done too, so without cancellation the last call reports the full
        // number.
        if (progress)
            progress(i + 1);
    }
    return result;
}

namespace {

void putBackOne(FreedesktopTrash& bin, const TrashedItem& item, PutBackResult& result)
{
    const QString name = PosixFile::nameOf(item.original);
    // Both paths are cleaned first, so that "/a//b" and "/a/b" count as the same place.
    if (QDir::cleanPath(item.trashed) == QDir::cleanPath(item.original) || !PosixFile::exists(item.trashed)) {
        result.failed.push_back({item.original, OperationError::missingInTrash(name)});
        return;
    }
    if (PosixFile::exists(item.original)) {
        result.failed.push_back({item.original, OperationError::destinationExists(name)});
        return;
    }
    // Putting back is a rename without any copying; restoreFromTrash deals with items on another
    // volume before it calls putBack. EEXIST here means that the name was taken after the check
    // above, and it is reported in the same way.
    const int e = PosixFile::renameNoReplace(item.trashed, item.original);
    if (e == 0) {
        // The record goes only after the rename has succeeded, so an item that stays in the Trash
        // keeps the record of its origin.
        bin.forgetTrashed(item.trashed);
        result.restored << item.original;
    } else if (e == EEXIST) {
        result.failed.push_back({item.original, OperationError::destinationExists(name)});
    } else {
        result.failed.push_back({item.original, SystemError(e)});
    }
}

} // namespace

PutBackResult putBack(const std::vector<TrashedItem>& items, const CancellationToken& token,
                      const ItemProgress& progress)
{
    PutBackResult result;
    const auto bin = currentTrash();
    // Items go back in list order and no step here creates a parent folder, so a folder should
    // come before an item that used to lie in it.
    for (size_t i = 0; i < items.size() && !token.isCancelled(); ++i) {
        putBackOne(*bin, items[i], result);
        if (progress)
            progress(qsizetype(i + 1));
    }
    return result;
}

QString rename(const QString& path, const QString& newName)
{
    if (!isSingleComponent(newName))
        throw SystemError(EINVAL);
    // The target is built from the item's own parent, so with a single component as name the item
    // stays in its folder.
    const QString target = joinPath(PosixFile::parentOf(path), newName);
    // An unchanged name counts as taken too, since the item itself is found there.
    if (PosixFile::exists(target))
        throw OperationError::destinationExists(newName);
    const int e = PosixFile::renameNoReplace(path, target);
    if (e == EEXIST)
        throw OperationError::destinationExists(newName);
    if (e != 0)
        throw SystemError(e);
    return target;
}

QString createFolder(const QString& parent, const QString& name)
{
    if (!isSingleComponent(name))
        throw SystemError(EINVAL);
    const QString target = joinPath(QDir::cleanPath(parent), name);
    if (PosixFile::exists(target))
        throw OperationError::destinationExists(name);
    // The process's umask reduces the mode: 0777 with a umask of 022 gives 0755. mkdir makes one
    // level only, so a missing parent ends as a SystemError.
    if (::mkdir(PosixFile::encoded(target).constData(), 0777) != 0) {
        if (errno == EEXIST)
            throw OperationError::destinationExists(name);
        throw SystemError(errno);
    }
    return target;
}

// The path is free only at the moment of the check. Whoever creates the item must still refuse an
// existing target.
QString uniqueURL(const QString& folder, const QString& name, bool copySuffix, const QSet<QString>& reserved)
{
    // A leading dot starts a hidden name, not an extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" splits into "a.tar" and "gz". In ".profile" the dot is
    // at 0 and in "a." it is the last character, so both are all stem.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    const QString cleanFolder = QDir::cleanPath(folder);
    // What follows the stem; the stem gives way when the whole name would
    // pass the file system's limit.
    auto candidate = [&](const QString& added) {
        // For "a.txt" and the addition " (2)" the tail is " (2).txt". Only the stem is shortened
        // to fit, so the number and the extension survive in a long name.
        const QString tail = extension.isEmpty() ? added : added + QLatin1Char('.') + extension;
        return joinPath(cleanFolder, DerivedName::fitStem(base, tail) + tail);
    };
    // Reserved paths are compared as plain strings, so they must have the form built here: cleaned
    // folder, one slash, name.
    auto isFree = [&](const QString& path) { return !PosixFile::exists(path) && !reserved.contains(path); };

    // A copy's word follows the interface language (" - 副本", " copy").
    const QString first = candidate(copySuffix ? DerivedName::suffix(DerivedName::Made::copy) : QString());
    if (isFree(first))
        return first;
    // Counting starts at 2 because the plain candidate is the first. If "/d/a.txt" and "/d/a
    // (2).txt" are taken, n = 3 gives "/d/a (3).txt". There is no upper limit; the loop ends at
    // the first free path.
    for (qint64 n = 2;; ++n) {
        const QString path = candidate(copySuffix ? DerivedName::numberedCopySuffix(n)
                                                  : QStringLiteral(" (%1)").arg(n));
        if (isFree(path))
            return path;
    }
}

bool sameVolume(const QString& a, const QString& b)
{
    // restoreFromTrash relies on this answer to choose between a rename and a copy.
    return VolumeInfo::sameDevice(a, b);
}

} // namespace FileOperations
