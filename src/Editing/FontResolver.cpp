#include "Editing/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <optional>
#include <utility>

namespace FontResolver {

namespace {

QFont::Weight qtWeight(int fcWeight)
{
    static const std::pair<int, QFont::Weight> steps[] = {
        {FC_WEIGHT_BLACK, QFont::Black},   {FC_WEIGHT_EXTRABOLD, QFont::ExtraBold}, {FC_WEIGHT_BOLD, QFont::Bold},
        {FC_WEIGHT_DEMIBOLD, QFont::DemiBold}, {FC_WEIGHT_MEDIUM, QFont::Medium},   {FC_WEIGHT_REGULAR, QFont::Normal},
        {FC_WEIGHT_LIGHT, QFont::Light}};
    // The steps run from heaviest to lightest and the first one reached wins, so a weight between
    // two rounds down: 190 lies between demibold (180) and bold (200) and gives DemiBold. Anything
    // below light gives Thin.
    for (const auto& [at, weight] : steps)
        if (fcWeight >= at)
            return weight;
    return QFont::Thin;
}

// Noto Sans CJK has no semibold face: bold stands for it, as everywhere in
// the interface.
QFont fallback()
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setWeight(QFont::Bold);
    return font;
}

// Fontconfig's family, weight and slant of the font with this PostScript
// name; nothing when none is installed. Call under the lock.
std::optional<QFont> lookUp(const QString& postScriptName)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = postScriptName.toUtf8();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    // FcFontList returns only fonts that match, where FcFontMatch would substitute another, so an
    // empty set means the name isn't installed.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::optional<QFont> font;
    if (fonts && fonts->nfont > 0) {
        FcChar8* family = nullptr;
        // These defaults stand when the pattern yields no integer for the property.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch) {
            font = QFont(QString::fromUtf8(reinterpret_cast<const char*>(family)));
            FcPatternGetInteger(fonts->fonts[0], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(fonts->fonts[0], FC_SLANT, 0, &slant);
            font->setWeight(qtWeight(weight));
            // Oblique faces count as italic too.
            font->setItalic(slant != FC_SLANT_ROMAN);
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return font;
}

std::mutex& fontconfigLock()
{
    static std::mutex lock; // fontconfig's configuration is shared
    return lock;
}

// The Noto Sans CJK SC face for a face of the other platform's family.
QString standIn(const QString& postScriptName)
{
    static const std::pair<const char*, const char*> faces[] = {
        {"PingFangSC-Ultralight", "NotoSansCJKsc-Thin"}, {"PingFangSC-Thin", "NotoSansCJKsc-Thin"},
        {"PingFangSC-Light", "NotoSansCJKsc-Light"},     {"PingFangSC-Regular", "NotoSansCJKsc-Regular"},
        {"PingFangSC-Medium", "NotoSansCJKsc-Medium"},   {"PingFangSC-Semibold", "NotoSansCJKsc-Bold"},
    };
    for (const auto& [theirs, ours] : faces) {
        if (postScriptName == QLatin1String(theirs))
            return QString::fromLatin1(ours);
    }
    return {};
}

} // namespace

QString defaultTextFace(const QString& interfaceLanguage)
{
    if (interfaceLanguage == QLatin1String("zh-Hant"))
        return QStringLiteral("NotoSansCJKtc-Bold");
    if (interfaceLanguage == QLatin1String("en")) {
        std::lock_guard guard(fontconfigLock());
        // In order of preference; with none of them installed, English ends at the same name as
        // simplified Chinese.
        for (const char* face : {"NotoSans-Bold", "DejaVuSans-Bold", "NimbusSans-Bold"}) {
            if (lookUp(QString::fromLatin1(face)))
                return QString::fromLatin1(face);
        }
    }
    // The name stored since the first version: Noto Sans CJK SC stands in.
    return QStringLiteral("PingFangSC-Semibold");
}

QFont resolve(const QString& postScriptName)
{
    if (postScriptName.isEmpty())
        return fallback();
    std::lock_guard guard(fontconfigLock());
    if (const std::optional<QFont> font = lookUp(postScriptName))
        return *font;
    const QString other = standIn(postScriptName);
    if (!other.isEmpty()) {
        if (const std::optional<QFont> font = lookUp(other))
            return *font;
    }
    return fallback();
}

QString installedName(const QString& postScriptName)
{
    const QString other = standIn(postScriptName);
    if (other.isEmpty())
        return postScriptName;
    std::lock_guard guard(fontconfigLock());
    // The name changes only when that leads from a font that isn't installed to one that is.
    if (lookUp(postScriptName) || !lookUp(other))
        return postScriptName;
    return other;
}

} // namespace FontResolver
