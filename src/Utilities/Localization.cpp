#include "Utilities/Localization.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Localization {

namespace {

// Qt 6.4's tables miss the words of the file dialog's type column (their
// context moved in Qt 6); the dialog's own word for a folder serves.
class FileTypeWords : public QTranslator {
public:
    explicit FileTypeWords(const QString& folder, QObject* parent)
        : QTranslator(parent)
        , m_folder(folder)
    {
    }

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0 && qstrcmp(source, "Folder") == 0)
            return m_folder;
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    QString m_folder;
};

} // namespace

bool installQtTranslations(const QLocale& locale)
{
    // One set of translators for the process, replaced when asked again.
    static QList<QTranslator*> installed;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    for (QTranslator* old : std::as_const(installed)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    installed = {translator};
    QCoreApplication::installTranslator(translator);
    const QString folder = translator->translate("QFileDialog", "Folder");
    if (!folder.isEmpty() && translator->translate("QAbstractFileIconProvider", "Folder").isEmpty()) {
        auto* words = new FileTypeWords(folder, QCoreApplication::instance());
        installed << words;
        QCoreApplication::installTranslator(words);
    }
    return true;
}

QString grouped(qint64 n)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

QString fill(const QString& pattern, const QList<qlonglong>& integers, const QStringList& texts)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype nextInt = 0;
    qsizetype nextText = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.mid(i, 4) == QLatin1String("%lld") && nextInt < integers.size()) {
            out += QString::number(integers[nextInt++]);
            i += 4;
        } else if (pattern.mid(i, 2) == QLatin1String("%@") && nextText < texts.size()) {
            out += texts[nextText++];
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace Localization
