/*
 * Builds Qt's own colour and folder dialogs under several locales and checks the words their
 * widgets show. Each case installs the catalogue and the Qt translations for its locale first and
 * only then constructs the dialog, so the widgets are created with that language in place. The
 * texts of the child widgets are gathered into one list, which is searched for expected words and
 * for forbidden ones. Installed translations outlive a test, so both tests finish by installing
 * the Simplified Chinese ones.
 */
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// Qt's colour picker speaks as the rest of Lumvex in each language: its hue
// is the sliders' 色相 (Qt's Taiwanese table says 色調), and no label or
// button carries a Windows-style letter in brackets ("基本顏色(&B)") or an
// underlined one.
TEST(QtDialogWords, TheColourPickerSpeaksLumvexsWords)
{
    // Names a folder for pictures of the dialog; when the variable is unset the string is empty
    // and nothing is saved.
    const QString shots = qEnvironmentVariable("LUMVEX_SHOTS");
    const struct {
        QLocale locale;
        const char* hue;
        const char* basic;
        const char* add;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "色相：", "基本顏色", "加入自訂顏色"},
        {QLocale(QLocale::Chinese, QLocale::China), "色相：", "基本颜色", "加入自定颜色"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Hue:", "Basic colors", "Add to Custom Colors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        Localization::installCatalog(c.locale);
        Localization::installQtTranslations(c.locale);
        QColorDialog dialog;
        // A native dialog would have no Qt child widgets to search. The alpha option brings in the
        // alpha channel's label, so its text is checked as well.
        dialog.setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts << button->text();
        // QStringList::contains compares whole strings, so "Hue:" must be a label's entire text,
        // colon included; "Hu&e:" would not match.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.hue))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.basic))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.add))) << texts.join(QLatin1Char('|')).toStdString();
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(QLatin1Char('&'))) << text.toStdString();
            // Here the search is inside each text, and both scripts are tried under every locale.
            EXPECT_FALSE(text.contains(QStringLiteral("色調")) || text.contains(QStringLiteral("色调"))) << text.toStdString();
        }
        if (!shots.isEmpty()) {
            dialog.show();
            dialog.grab().save(shots + QStringLiteral("/colour-picker-") + c.locale.name() + QStringLiteral(".png"));
        }
    }
    // The last case above is English, which later tests in this process would otherwise inherit.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    Localization::installCatalog(chinese);
    Localization::installQtTranslations(chinese);
}

// Qt's folder chooser calls a folder a folder in every language: its type
// filter says what the type column says, never "Directories" (目錄 in Qt's
// Taiwanese table), and no label, button or tooltip says "directory".
TEST(QtDialogWords, TheFolderChooserSaysFolderNotDirectory)
{
    const struct {
        QLocale locale;
        const char* type;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Folder"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "資料夾"},
        {QLocale(QLocale::Chinese, QLocale::China), "文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        Localization::installCatalog(c.locale);
        Localization::installQtTranslations(c.locale);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // The combo box is found by the object name Qt gives it, which exists only in the
        // non-native dialog.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStringList texts;
        // The filter entries go in first: they explain a failure of the next check, and they are
        // searched for forbidden words below.
        for (int i = 0; i < types->count(); ++i)
            texts << types->itemText(i);
        EXPECT_EQ(types->currentText(), QString::fromUtf8(c.type)) << texts.join(QLatin1Char('|')).toStdString();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text() << label->toolTip();
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text() << button->toolTip();
        texts << dialog.windowTitle();
        for (const QString& text : texts) {
            // Without its first letter the stem still matches when a mnemonic mark splits the
            // word, as in "D&irectory", and it covers "Directories" too.
            EXPECT_FALSE(text.contains(QStringLiteral("irector"), Qt::CaseInsensitive) || text.contains(QStringLiteral("目錄"))
                         || text.contains(QStringLiteral("目录")))
                << text.toStdString();
        }
    }
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    Localization::installCatalog(chinese);
    Localization::installQtTranslations(chinese);
}
