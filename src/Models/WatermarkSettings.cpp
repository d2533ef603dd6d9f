/*
 * Turns watermark layers, settings and presets into JSON and back, and gives the texts that name
 * kinds, anchors and layers. The conversions nest: a preset holds a settings object, which holds
 * an array of layer objects, and each level calls the one below. A failure at any depth travels up
 * as nullopt, so a caller gets a complete value or none. Enum values are stored by their raw text
 * rather than their number, so reordering the enumerators leaves saved data readable.
 */
#include "Models/WatermarkSettings.h"

#include "Utilities/Localization.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <cmath>

// These texts are what is stored and read back; changing one makes layers already saved with it
// unreadable.
QString rawValue(WatermarkLayerKind kind)
{
    return kind == WatermarkLayerKind::text ? QStringLiteral("text") : QStringLiteral("image");
}

QString rawValue(WatermarkAnchor anchor)
{
    switch (anchor) {
    case WatermarkAnchor::topLeft: return QStringLiteral("topLeft");
    case WatermarkAnchor::topCenter: return QStringLiteral("topCenter");
    case WatermarkAnchor::topRight: return QStringLiteral("topRight");
    case WatermarkAnchor::centerLeft: return QStringLiteral("centerLeft");
    case WatermarkAnchor::center: return QStringLiteral("center");
    case WatermarkAnchor::centerRight: return QStringLiteral("centerRight");
    case WatermarkAnchor::bottomLeft: return QStringLiteral("bottomLeft");
    case WatermarkAnchor::bottomCenter: return QStringLiteral("bottomCenter");
    case WatermarkAnchor::bottomRight: return QStringLiteral("bottomRight");
    }
    // Reached only by a value outside the enumerators; it gives the same anchor a new layer starts
    // with.
    return QStringLiteral("bottomRight");
}

// For display only. The JSON uses rawValue, so the wording here can change without affecting
// stored data.
QString WatermarkAnchors::title(WatermarkAnchor anchor)
{
    switch (anchor) {
    case WatermarkAnchor::topLeft: return Localization::text("左上");
    case WatermarkAnchor::topCenter: return Localization::text("上中");
    case WatermarkAnchor::topRight: return Localization::text("右上");
    case WatermarkAnchor::centerLeft: return Localization::text("左中");
    case WatermarkAnchor::center: return Localization::text("居中");
    case WatermarkAnchor::centerRight: return Localization::text("右中");
    case WatermarkAnchor::bottomLeft: return Localization::text("左下");
    case WatermarkAnchor::bottomCenter: return Localization::text("下中");
    case WatermarkAnchor::bottomRight: return Localization::text("右下");
    }
    return {};
}

QString WatermarkLayer::displayName() const
{
    if (kind == WatermarkLayerKind::text)
        return text.isEmpty() ? Localization::text("文字水印") : text;
    QStringView path(imagePath);
    // Trailing slashes would leave an empty name, so "/logos/a.png/" is first cut to
    // "/logos/a.png" and gives "a.png". The size check keeps the last character, so "/" stays "/"
    // instead of becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a slash the whole path is the name, and an empty path gives an empty name.
    return (slash < 0 || path.size() == 1 ? path : path.mid(slash + 1)).toString();
}

// JSON has no NaN or infinity: Qt would write null, which reads back as the field's default and
// silently changes the layer. toJson therefore refuses such a layer. A new numeric field must be
// added here too.
bool WatermarkLayer::isFinite() const
{
    return std::isfinite(offsetXPercent) && std::isfinite(offsetYPercent) && std::isfinite(sizePercent)
        && std::isfinite(opacity) && std::isfinite(rotation);
}

namespace WatermarkJson {

namespace {

// These keys are the stored format. After a rename, old layer values would silently read as
// defaults, while old settings and presets would fail to load, because their keys are required.
const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kImagePath = QStringLiteral("imagePath");
const QString kText = QStringLiteral("text");
const QString kFontName = QStringLiteral("fontName");
const QString kColorHex = QStringLiteral("colorHex");
const QString kAnchor = QStringLiteral("anchor");
const QString kOffsetX = QStringLiteral("offsetXPercent");
const QString kOffsetY = QStringLiteral("offsetYPercent");
const QString kSize = QStringLiteral("sizePercent");
const QString kOpacity = QStringLiteral("opacity");
const QString kRotation = QStringLiteral("rotation");
const QString kEnabled = QStringLiteral("enabled");
const QString kLayers = QStringLiteral("layers");
const QString kName = QStringLiteral("name");
const QString kSettings = QStringLiteral("settings");

// A missing key reads as undefined and an explicit null as null; the layer readers treat both as
// "keep the default".
bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// Reads an optional layer key into `out`; false when present with the wrong
// type or an unusable value.
bool readText(const QJsonObject& o, const QString& key, QString& out)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// `out` is already overwritten when the finite check fails, so the caller must discard its object
// on false, as layerFrom does.
bool readNumber(const QJsonObject& o, const QString& key, double& out)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return true;
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return std::isfinite(out);
}

// Works for any enum that fromRawValue supports; `out` changes only once the text has been
// recognised.
template <typename E>
bool readEnum(const QJsonObject& o, const QString& key, E& out)
{
    const QJsonValue v = o.value(key);
    if (absent(v))
        return true;
    if (!v.isString())
        return false;
    const auto value = fromRawValue<E>(v.toString());
    if (!value)
        return false;
    out = *value;
    return true;
}

// Undefined and null are not strings, so a missing id fails here; a caller for which the id is
// optional must test absent first.
std::optional<QUuid> requiredUuid(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    return uuidFrom(v.toString());
}

} // namespace

QString uuidText(const QUuid& id)
{
    // QUuid writes lower-case digits, hence the conversion; uuidFrom accepts both cases, so the
    // text reads back to the same id.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFrom(const QString& text)
{
    // QUuid::fromString is more lenient, for instance about braces, so length and layout are
    // checked before it is called.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The hyphens of the 8-4-4-4-12 grouping fall at these indexes.
        const bool hyphenAt = i == 8 || i == 13 || i == 18 || i == 23;
        // isxdigit is undefined for values beyond unsigned char, so a non-ASCII character is
        // passed as 0, which is no hexadecimal digit and is rejected.
        if (hyphenAt ? c != u'-' : !std::isxdigit(c < 128 ? int(c) : 0))
            return std::nullopt;
    }
    // The nil UUID is a valid identifier too; QUuid answers it as null.
    return QUuid::fromString(text);
}

std::optional<QJsonObject> toJson(const WatermarkLayer& l)
{
    if (!l.isFinite())
        return std::nullopt;
    // Every field is written, even one equal to its default, so a later change of the defaults
    // does not alter saved layers.
    return QJsonObject{
        {kId, uuidText(l.id)},
        {kKind, rawValue(l.kind)},
        {kImagePath, l.imagePath},
        {kText, l.text},
        {kFontName, l.fontName},
        {kColorHex, l.colorHex},
        {kAnchor, rawValue(l.anchor)},
        {kOffsetX, l.offsetXPercent},
        {kOffsetY, l.offsetYPercent},
        {kSize, l.sizePercent},
        {kOpacity, l.opacity},
        {kRotation, l.rotation},
    };
}

std::optional<QJsonObject> toJson(const WatermarkSettings& s)
{
    QJsonArray layers;
    for (const WatermarkLayer& layer : s.layers) {
        const auto object = toJson(layer);
        // One layer that cannot be stored fails the whole list; skipping it would lose it without
        // notice.
        if (!object)
            return std::nullopt;
        layers.append(*object);
    }
    return QJsonObject{{kEnabled, s.enabled}, {kLayers, layers}};
}

std::optional<QJsonObject> toJson(const WatermarkPreset& p)
{
    const auto settings = toJson(p.settings);
    if (!settings)
        return std::nullopt;
    return QJsonObject{{kId, uuidText(p.id)}, {kName, p.name}, {kSettings, *settings}};
}

std::optional<WatermarkLayer> layerFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    WatermarkLayer l;
    // Without a stored id the layer keeps the random one from its initialiser, so reading the same
    // object twice gives two layers that compare unequal.
    if (const QJsonValue id = o.value(kId); !absent(id)) {
        const auto uuid = requiredUuid(id);
        if (!uuid)
            return std::nullopt;
        l.id = *uuid;
    }
    // Evaluation stops at the first bad key, leaving `l` partly filled; it is then dropped, never
    // returned.
    const bool ok = readEnum(o, kKind, l.kind) && readText(o, kImagePath, l.imagePath) && readText(o, kText, l.text)
        && readText(o, kFontName, l.fontName) && readText(o, kColorHex, l.colorHex)
        && readEnum(o, kAnchor, l.anchor) && readNumber(o, kOffsetX, l.offsetXPercent)
        && readNumber(o, kOffsetY, l.offsetYPercent) && readNumber(o, kSize, l.sizePercent)
        && readNumber(o, kOpacity, l.opacity) && readNumber(o, kRotation, l.rotation);
    if (!ok)
        return std::nullopt;
    return l;
}

std::optional<WatermarkSettings> settingsFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue enabled = o.value(kEnabled);
    const QJsonValue layers = o.value(kLayers);
    // Unlike the layer keys, both of these are required: null or a missing key fails. An empty
    // array is accepted and gives no layers.
    if (!enabled.isBool() || !layers.isArray())
        return std::nullopt;
    WatermarkSettings s;
    s.enabled = enabled.toBool();
    const QJsonArray array = layers.toArray();
    s.layers.reserve(array.size());
    for (const QJsonValue& item : array) {
        auto layer = layerFrom(item);
        if (!layer)
            return std::nullopt;
        // Array order is drawing order, so layers are appended as they are read.
        s.layers.append(std::move(*layer));
    }
    return s;
}

std::optional<WatermarkPreset> presetFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // A preset must carry its own id; no fresh one is made as for a layer.
    const auto id = requiredUuid(o.value(kId));
    const QJsonValue name = o.value(kName);
    if (!id || !name.isString())
        return std::nullopt;
    // A missing settings key arrives as undefined, which settingsFrom rejects as not being an
    // object.
    auto settings = settingsFrom(o.value(kSettings));
    if (!settings)
        return std::nullopt;
    return WatermarkPreset{*id, name.toString(), std::move(*settings)};
}

// An empty list encodes to "[]", which decodes to an empty list again, so nullopt always means
// that some preset could not be stored.
std::optional<QByteArray> encodePresets(const QList<WatermarkPreset>& presets)
{
    QJsonArray array;
    for (const WatermarkPreset& preset : presets) {
        const auto object = toJson(preset);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<WatermarkPreset>> decodePresets(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error, so it gives nullopt and not an empty list; a caller with
    // nothing stored yet must tell the two apart.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WatermarkPreset> presets;
    const QJsonArray array = document.array();
    presets.reserve(array.size());
    for (const QJsonValue& item : array) {
        auto preset = presetFrom(item);
        // A single unreadable preset rejects the whole list, so a caller never receives a
        // shortened list that looks complete.
        if (!preset)
            return std::nullopt;
        presets.append(std::move(*preset));
    }
    return presets;
}

} // namespace WatermarkJson
