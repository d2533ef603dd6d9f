/*
 * Holds the preset list in memory and mirrors it to one settings value as JSON text. Loading
 * either takes the stored text whole or keeps it as unreadable bytes, which have to reach a
 * separate file before the settings value may be replaced. Adding and removing work on a copy,
 * save that copy, and only then swap it in and signal, so a refused save leaves the list in memory
 * as it was.
 */
#include "App/Editor/WatermarkPresetStore.h"

#include "Platform/AtomicFileWriter.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Utilities/Localization.h"
#include "Utilities/LogText.h"
#include "Utilities/StoredFile.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The layer lists' depth: list, preset, settings, layers, layer.
constexpr int kStoredDepth = 5;

// Loading and saving both go through this check. The limits are inclusive: 1000 presets pass, 1001
// do not.
bool withinStoredCounts(const QList<WatermarkPreset>& presets)
{
    if (presets.size() > WatermarkPresetStore::kMaxPresets)
        return false;
    for (const WatermarkPreset& p : presets)
        if (p.settings.layers.size() > WatermarkPresetStore::kMaxLayersPerPreset)
            return false;
    return true;
}

} // namespace

WatermarkPresetStore& WatermarkPresetStore::shared()
{
    // Both live until the process ends, like the settings they write.
    static QSettings* const settings = JsonSettingsFormat::open().release();
    // The settings object has to exist first and outlive the store, which keeps a reference to it
    // and reads from it while being constructed.
    static WatermarkPresetStore* const store = new WatermarkPresetStore(*settings);
    return *store;
}

WatermarkPresetStore::WatermarkPresetStore(QSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    load();
}

WatermarkPresetStore::~WatermarkPresetStore() = default;

void WatermarkPresetStore::load()
{
    const QVariant stored = m_settings.value(settingsKey);
    // A missing value is a normal first start: the list stays empty and no notice is set.
    if (!stored.isValid())
        return;
    QByteArray text;
    if (stored.typeId() == QMetaType::QString)
        text = stored.toString().toUtf8();
    else if (stored.typeId() == QMetaType::QByteArray)
        text = stored.toByteArray();
    else
        text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(stored)}).toJson(QJsonDocument::Compact);

    // Size and nesting are checked before the decoder sees the text. One preset over a limit
    // rejects the whole list, so nothing is loaded in part.
    if (text.size() <= kMaxStoredBytes && StoredFile::nestsWithin(text, kStoredDepth)) {
        if (auto presets = WatermarkJson::decodePresets(text); presets && withinStoredCounts(*presets)) {
            m_presets = std::move(*presets);
            return;
        }
    }
    m_unreadable = text;
    setAsideIfNeeded();
}

bool WatermarkPresetStore::setAsideIfNeeded()
{
    if (!m_unreadable)
        return true;
    const QString folder = QFileInfo(m_settings.fileName()).absolutePath();
    const AtomicFileWriter::Result written = AtomicFileWriter::write(
        QDir(folder).filePath(asideFileName), *m_unreadable, 0600, AtomicFileWriter::Naming::unique);
    if (written.error != 0) {
        // The bytes stay in m_unreadable, so the next save tries again. Until a try succeeds no
        // save goes through, and a success replaces this notice.
        qWarning().noquote() << QStringLiteral("watermark presets: cannot set the unreadable list aside: ")
                                    + LogText::systemError(written.error);
        m_loadNotice = Localization::format("水印方案无法读取，原内容没能另存（%@）。",
                                            SystemErrorText::of(written.error));
        return false;
    }
    m_unreadable.reset();
    m_loadNotice = Localization::format("水印方案无法读取，原内容已另存为“%@”。", written.finalPath);
    return true;
}

std::optional<QString> WatermarkPresetStore::takeLoadNotice()
{
    return std::exchange(m_loadNotice, std::nullopt);
}

QString WatermarkPresetStore::uniqueName(const QString& base) const
{
    QString name = base.trimmed();
    if (name.isEmpty())
        name = Localization::text("未命名方案");
    auto taken = [this](const QString& candidate) {
        return std::any_of(m_presets.begin(), m_presets.end(),
                           [&](const WatermarkPreset& p) { return p.name == candidate; });
    };
    if (!taken(name))
        return name;
    // With "Logo" and "Logo 2" present, "Logo" gives "Logo 3". The loop ends because the list is
    // finite.
    for (qint64 n = 2;; ++n) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

bool WatermarkPresetStore::add(const QString& name, const WatermarkSettings& settings)
{
    QList<WatermarkPreset> next = m_presets;
    next.append(WatermarkPreset{QUuid::createUuid(), uniqueName(name), settings});
    if (!save(next))
        return false;
    m_presets = std::move(next);
    Q_EMIT presetsChanged();
    return true;
}

bool WatermarkPresetStore::remove(const QUuid& id)
{
    QList<WatermarkPreset> next = m_presets;
    if (next.removeIf([&](const WatermarkPreset& p) { return p.id == id; }) == 0)
        return false;
    if (!save(next))
        return false;
    m_presets = std::move(next);
    Q_EMIT presetsChanged();
    return true;
}

bool WatermarkPresetStore::save(const QList<WatermarkPreset>& presets)
{
    if (!withinStoredCounts(presets))
        return false;
    // These refusals come before the setting aside, so a list that cannot be stored causes no file
    // to be written.
    const auto text = WatermarkJson::encodePresets(presets);
    if (!text || text->size() > kMaxStoredBytes)
        return false;
    // The stored list is replaced only once what it held is safe elsewhere.
    if (!setAsideIfNeeded())
        return false;
    JsonSettingsFormat::setValue(m_settings, settingsKey, QString::fromUtf8(*text));
    return true;
}
