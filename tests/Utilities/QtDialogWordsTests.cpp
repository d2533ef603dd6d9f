#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

// Qt's colour picker speaks as the rest of Lumvex in each language: its hue
// is the sliders' 色相 (Qt's Taiwanese table says 色調), and no label or
// button carries a Windows-style letter in brackets ("基本顏色(&B)") or an
// underlined one.
TEST(QtDialogWords, TheColourPickerSpeaksLumvexsWords)
{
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
        dialog.setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts << button->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.hue))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.basic))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.add))) << texts.join(QLatin1Char('|')).toStdString();
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(QLatin1Char('&'))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("色調")) || text.contains(QStringLiteral("色调"))) << text.toStdString();
        }
        if (!shots.isEmpty()) {
            dialog.show();
            dialog.grab().save(shots + QStringLiteral("/colour-picker-") + c.locale.name() + QStringLiteral(".png"));
        }
    }
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    Localization::installCatalog(chinese);
    Localization::installQtTranslations(chinese);
}
