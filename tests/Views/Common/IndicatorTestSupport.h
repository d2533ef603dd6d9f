#pragma once

// Measures how clearly check boxes and radio buttons show on the ground they
// are drawn on, and renders a widget once with plain Fusion and once with the
// application's style.

#include "Views/Common/AppStyle.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <functional>
#include <cstdlib>

namespace IndicatorTestSupport {

struct Indicator {
    QString text;
    int contrast = 0; // grey levels between the ground and the indicator's most distinct pixel
};

// Every visible check box and radio button under `root`, unchecked, measured
// in one grab of `root`. The ground is the colour most of a button's own
// rectangle shows: what lies under it, since it paints no background.
inline QList<Indicator> uncheckedIndicators(QWidget* root)
{
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // A segment is a radio button drawn as a push button: no indicator.
        if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) && button->isVisibleTo(root)
            && !button->inherits("SegmentButton"))
            buttons << button;
    }
    struct Saved {
        QAbstractButton* button;
        bool checked, exclusive;
    };
    QList<Saved> saved;
    for (QAbstractButton* button : buttons) {
        saved.push_back({button, button->isChecked(), button->autoExclusive()});
        const QSignalBlocker quiet(button);
        button->setAutoExclusive(false);
        button->setChecked(false);
    }
    const QImage image = root->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QList<Indicator> found;
    for (QAbstractButton* button : buttons) {
        const QRect area(button->mapTo(root, QPoint()), button->size());
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(int(x * ratio), int(y * ratio))];
        const QRgb ground = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                             [](auto a, auto b) { return a.second < b.second; })->first;
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<QRadioButton*>(button);
        const QRect indicator = button->style()
                                    ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                                           : QStyle::SE_CheckBoxIndicator,
                                                     &option, button)
                                    .translated(area.topLeft());
        int most = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                most = std::max(most, std::abs(qGray(image.pixel(int(x * ratio), int(y * ratio))) - qGray(ground)));
        found.push_back({button->text(), most});
    }
    for (const Saved& s : saved) {
        const QSignalBlocker quiet(s.button);
        s.button->setChecked(s.checked);
        s.button->setAutoExclusive(s.exclusive);
    }
    return found;
}

// `root` drawn by plain Fusion and by the application's style, in that order;
// the application's style stays installed. With LUMVEX_SHOTS set, both are
// saved there as <name>-fusion.png and <name>-app.png for a look.
inline std::pair<QImage, QImage> fusionAndAppStyle(QWidget* root, const QString& name,
                                                   const std::function<void()>& settle)
{
    // Compared without the keyboard's focus mark, which the application's
    // style draws as its own ring.
    root->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    settle();
    const QImage fusion = root->grab().toImage();
    QApplication::setStyle(new AppStyle);
    settle();
    const QImage ours = root->grab().toImage();
    const QString shots = qEnvironmentVariable("LUMVEX_SHOTS");
    if (!shots.isEmpty()) {
        fusion.save(shots + "/" + name + "-fusion.png");
        ours.save(shots + "/" + name + "-app.png");
    }
    return {fusion, ours};
}

// In light `root` draws exactly as Fusion; in dark each of its (at least
// four) unchecked indicators stands at least 40 grey levels off its ground.
inline void expectFusionInLightAndVisibleInDark(QWidget* root, bool dark, const QString& name,
                                                const std::function<void()>& settle)
{
    const auto [fusion, ours] = fusionAndAppStyle(root, name, settle);
    if (!dark) {
        EXPECT_TRUE(fusion == ours);
        return;
    }
    const auto indicators = uncheckedIndicators(root);
    EXPECT_GE(indicators.size(), 4);
    for (const auto& indicator : indicators)
        EXPECT_GE(indicator.contrast, 40) << indicator.text.toStdString();
}

} // namespace IndicatorTestSupport
