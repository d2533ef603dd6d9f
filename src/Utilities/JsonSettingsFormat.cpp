#include "Utilities/JsonSettingsFormat.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"
#include "Platform/PrivateFiles.h"
#include "Utilities/Localization.h"
#include "Utilities/StartupNotices.h"
#include "Utilities/StoredFile.h"

#include <QDataStream>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Single-key objects that carry what JSON has no type for.
const QString kBytesTag = QStringLiteral("@lumvex:bytes");
const QString kVariantTag = QStringLiteral("@lumvex:variant");

// Types kept as tagged objects: only ones that stream without holding other
// values, so reading a tag never recurses (a nested list of variants 100,000
// deep would overflow the stack) and never decodes an image.
bool isTaggableType(int typeId)
{
    switch (typeId) {
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::QChar:
    case QMetaType::QByteArrayList:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QLocale:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QColor:
    case QMetaType::QFont:
    case QMetaType::QKeySequence:
        return true;
    default:
        return false;
    }
}

QJsonValue toJson(const QVariant& value)
{
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString& s : value.toStringList())
            array.append(s);
        return array;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& v : value.toList())
            array.append(toJson(v));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    case QMetaType::QByteArray:
        return QJsonObject { { kBytesTag, QString::fromLatin1(value.toByteArray().toBase64()) } };
    default:
        break;
    }
    if (!isTaggableType(value.typeId())) {
        qWarning() << "Lumvex: a setting of type" << value.typeName() << "is not stored";
        return QJsonValue(QJsonValue::Null);
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << value;
    return QJsonObject { { kVariantTag, QString::fromLatin1(bytes.toBase64()) } };
}

// False when the value holds a tag that cannot be read back safely.
bool fromJson(const QJsonValue& value, QVariant& out)
{
    out = QVariant();
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return true;
    case QJsonValue::Bool:
        out = value.toBool();
        return true;
    case QJsonValue::Double: {
        // Qt keeps whether the text was an integer; toVariant() reports it.
        const QVariant v = value.toVariant();
        out = v.typeId() == QMetaType::LongLong ? v : QVariant(value.toDouble());
        return true;
    }
    case QJsonValue::String:
        out = value.toString();
        return true;
    case QJsonValue::Array: {
        // Depth is bounded before parsing, so this recursion is shallow.
        QVariantList list;
        for (const QJsonValue& v : value.toArray()) {
            QVariant item;
            if (!fromJson(v, item))
                return false;
            list.append(item);
        }
        out = list;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.contains(kBytesTag)) {
            out = QByteArray::fromBase64(object.value(kBytesTag).toString().toLatin1());
            return true;
        }
        if (object.size() == 1 && object.contains(kVariantTag)) {
            QByteArray bytes = QByteArray::fromBase64(object.value(kVariantTag).toString().toLatin1());
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_6_0);
            // The type comes first; only leaf types are read any further.
            quint32 typeId = 0;
            stream >> typeId;
            if (stream.status() != QDataStream::Ok || !isTaggableType(int(typeId)))
                return false;
            QDataStream payload(bytes);
            payload.setVersion(QDataStream::Qt_6_0);
            payload >> out;
            if (payload.status() != QDataStream::Ok)
                out = QVariant();
            return true;
        }
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            QVariant item;
            if (!fromJson(it.value(), item))
                return false;
            map.insert(it.key(), item);
        }
        out = map;
        return true;
    }
    }
    return true;
}

// The settings in `data`; false when the file as a whole is beyond the
// ceilings or malformed. A value that cannot be read back (a tag of a type
// this build does not read) is left out and the others are kept: one odd
// value must not reset every setting.
bool parseSettings(const QByteArray& data, QSettings::SettingsMap& map)
{
    if (data.trimmed().isEmpty())
        return true;
    const std::optional<QJsonDocument> document = StoredFile::parseJson(data);
    if (!document || !document->isObject())
        return false;
    const QJsonObject object = document->object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QVariant value;
        if (!fromJson(it.value(), value)) {
            qWarning() << "Lumvex: the setting" << it.key() << "cannot be read and is left out";
            continue;
        }
        map.insert(it.key(), value);
    }
    return true;
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    if (device.size() > InputLimits::kMaxStoredFileBytes)
        return false;
    return parseSettings(device.readAll(), map);
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Every save, Qt's own and the saver's, writes a temporary file that
    // then takes the name: it is made the user's alone before anything is in
    // it, whatever mode the file it replaces had.
    if (auto* file = qobject_cast<QFileDevice*>(&device);
        file && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(data) == data.size();
}

// The status of a settings object stays at its first error, so after one
// failure success is judged by what the file holds.
bool isSaved(const QSettings& settings)
{
    if (settings.status() == QSettings::NoError)
        return true;
    const StoredFile::Contents contents = StoredFile::read(settings.fileName());
    QSettings::SettingsMap onDisk;
    if (contents.state == StoredFile::Contents::State::unreadable
        || (contents.state == StoredFile::Contents::State::read && !parseSettings(contents.bytes, onDisk)))
        return false;
    const QStringList keys = settings.allKeys();
    if (keys.size() != onDisk.size())
        return false;
    for (const QString& key : keys) {
        const auto it = onDisk.constFind(key);
        if (it == onDisk.constEnd() || toJson(*it) != toJson(settings.value(key)))
            return false;
    }
    return true;
}

QString saveFailureReason(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray encodedFolder = PosixFile::encoded(folder);
    struct stat st;
    if (::stat(encodedFolder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Localization::format("设置文件夹“%@”不存在", folder);
    if (::faccessat(AT_FDCWD, encodedFolder.constData(), W_OK, AT_EACCESS) != 0)
        return Localization::format("没有写入“%@”的权限", folder);
    struct statvfs fs;
    if (::statvfs(encodedFolder.constData(), &fs) == 0 && fs.f_bavail == 0)
        return Localization::text("磁盘空间不足");
    return Localization::format("写入“%@”失败", file);
}

const QString kSaveNoticeKey = QStringLiteral("settingsNotSaved");
std::atomic_bool saveFailing = false;

// The first failure of a run is told once; later ones stay quiet until a
// save succeeds again, which takes the notice back.
void reportSave(const QString& file, bool saved)
{
    if (saved) {
        if (saveFailing.exchange(false))
            StartupNotices::shared().withdraw(kSaveNoticeKey);
        return;
    }
    if (!saveFailing.exchange(true))
        StartupNotices::shared().post([file] { return Localization::format("无法保存设置：%@", saveFailureReason(file)); },
                                      kSaveNoticeKey);
}

// Saves run on one thread of their own, one after another, each writing a
// snapshot of the settings taken on the caller's thread. The saver never
// touches a settings object: Qt's own save holds the file's settings while it
// writes and syncs the disk, and the main thread would wait for that. Only
// the newest snapshot of a file still waiting is written.
// Qt's save makes its temporary beside a missing file with the umask's mode
// (0644) and 0600 beside one that is there: before the first save the file
// is made, empty and the user's alone, so no save's contents are ever open
// to others, not even in the moment before writeJson narrows them.
void makeBeforeFirstSave(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT)
        return;
    // Taken by another save meanwhile: that one is the user's alone too.
    AtomicFileWriter::write(path, QByteArrayLiteral("{}\n"), 0600);
}

class Saver {
public:
    static Saver& shared()
    {
        // Lives as long as the process: saves may be asked for until its end.
        static Saver* const saver = [] {
            // A save still writing when the process ends would run on into
            // the destruction of what it uses (the catalogs, the notices):
            // the application object waits for it as it goes.
            qAddPostRoutine([] { Saver::shared().wait(); });
            return new Saver;
        }();
        return *saver;
    }

    void save(const QString& path, QSettings::SettingsMap snapshot)
    {
        bool queued = false;
        {
            QMutexLocker lock(&m_mutex);
            queued = m_waiting.contains(path);
            m_waiting.insert(path, std::move(snapshot));
        }
        if (!queued)
            m_pool.start([this, path] { write(path); });
    }

    void wait() { m_pool.waitForDone(); }
    bool wait(std::chrono::milliseconds limit) { return m_pool.waitForDone(int(limit.count())); }

private:
    Saver() { m_pool.setMaxThreadCount(1); }

    void write(const QString& path)
    {
        QSettings::SettingsMap snapshot;
        {
            QMutexLocker lock(&m_mutex);
            snapshot = m_waiting.take(path);
        }
        // Qt's own saves of the file (a settings object made or destroyed)
        // take the same lock.
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.lock();
        makeBeforeFirstSave(path);
        QSaveFile file(path); // a temporary beside it, synced to disk, renamed in
        const bool saved = file.open(QIODevice::WriteOnly) && writeJson(file, snapshot) && file.commit();
        reportSave(path, saved);
    }

    QThreadPool m_pool;
    QMutex m_mutex;
    QHash<QString, QSettings::SettingsMap> m_waiting;
};

// The save Qt would make on the main thread in a later turn (with a disk
// sync) goes to the saver instead. Qt asks for it only once per object until
// that object syncs again, so changes save through setValue() and remove()
// below.
class CheckedSettings : public QSettings {
public:
    explicit CheckedSettings(const QString& path) : QSettings(path, JsonSettingsFormat::format()) {}
    // Qt saves what is left unsaved as the object goes, after this.
    ~CheckedSettings() override
    {
        if (m_changed)
            makeBeforeFirstSave(fileName());
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            m_changed = true;
            JsonSettingsFormat::saveLater(*this);
            return true;
        }
        return QSettings::event(event);
    }

private:
    bool m_changed = false;
};

} // namespace

namespace JsonSettingsFormat {

QSettings::Format format()
{
    static const QSettings::Format registered
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return registered;
}

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Lumvex/settings.json");
}

bool readFile(const QString& filePath, QSettings::SettingsMap& map, int* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(errno);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(EIO);
    }
    if (!readJson(file, map))
        return fail(EINVAL);
    return true;
}

std::unique_ptr<QSettings> open(const QString& filePath)
{
    const QString path = QDir::cleanPath(filePath.isEmpty() ? defaultFilePath() : filePath);
    const QString folder = QFileInfo(path).absolutePath();
    // Lumvex's own configuration folder is narrowed too; a folder named for
    // another settings file (a test's) is only made.
    const bool own = path == QDir::cleanPath(defaultFilePath());
    PrivateFiles::makeOwnFolder(folder, own ? folder : QString());
    PrivateFiles::narrowFile(path);
    // Checked before the settings object parses it: a file beyond the
    // ceilings or malformed is moved aside for the user, and reading starts
    // empty instead of a crash at every launch.
    const StoredFile::Contents contents = StoredFile::read(path);
    QSettings::SettingsMap ignored;
    if (contents.state == StoredFile::Contents::State::unreadable
        || (contents.state == StoredFile::Contents::State::read && !parseSettings(contents.bytes, ignored)))
        StoredFile::setAside(path);
    auto settings = std::make_unique<CheckedSettings>(path);
    settings->setFallbacksEnabled(false);
    return settings;
}

// Settings of another format (a test's INI file) save through their own
// sync, at once, rather than as JSON into their file.
static void persist(QSettings& settings)
{
    if (settings.format() == format())
        saveLater(settings);
    else
        settings.sync();
}

void setValue(QSettings& settings, const QString& key, const QVariant& value)
{
    settings.setValue(key, value);
    persist(settings);
}

void remove(QSettings& settings, const QString& key)
{
    settings.remove(key);
    persist(settings);
}

void saveLater(const QSettings& settings)
{
    QSettings::SettingsMap snapshot;
    for (const QString& key : settings.allKeys())
        snapshot.insert(key, settings.value(key));
    Saver::shared().save(settings.fileName(), std::move(snapshot));
}

void waitForSaves()
{
    Saver::shared().wait();
}

bool waitForSaves(std::chrono::milliseconds limit)
{
    return Saver::shared().wait(limit);
}

bool sync(QSettings& settings)
{
    settings.sync();
    const bool saved = isSaved(settings);
    reportSave(settings.fileName(), saved);
    return saved;
}

} // namespace JsonSettingsFormat
