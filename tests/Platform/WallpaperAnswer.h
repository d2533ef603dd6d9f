#pragma once

#include "Services/ImageSystemActions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QObject>

#include <chrono>
#include <optional>

// Asks for `image` as the desktop picture and waits for the answer, which
// never comes within the call.
inline std::optional<QString> wallpaperAnswer(const QString& image)
{
    QObject context;
    std::optional<std::optional<QString>> answer;
    ImageSystemActions::setDesktopWallpaper(image, &context, [&](const std::optional<QString>& failure) {
        answer = failure;
    });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
    return answer.value_or(QStringLiteral("no answer"));
}
