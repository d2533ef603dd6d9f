#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/RotationCanvasMode.h"

#include <QString>

#include <optional>

// The viewer's three edit modes.
enum class EditKind { crop, adjust, markup };

// The modal questions of the edit modes. Each returns once answered; the
// views implement it (AlertPresenter), tests script it.
class EditPrompts {
public:
    template <class T>
    struct Answer {
        std::optional<T> choice; // none: cancelled
        bool remember = false;   // the checkbox was ticked
    };

    virtual ~EditPrompts() = default;

    // "另存副本", "覆盖原图" or "取消", with "记住此选择，下次不再询问".
    virtual Answer<EditSaveMode> askSaveMode(EditKind kind) = 0;
    // How a rotated picture fills its canvas, with "记住我的选择".
    virtual Answer<RotationCanvasMode> askRotationMode() = 0;
    // "裁剪保存失败" (and so on) with the save's own text.
    virtual void showSaveFailure(EditKind kind, const QString& message) = 0;
};
