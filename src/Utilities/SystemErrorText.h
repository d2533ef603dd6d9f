#pragma once

#include <QString>

// The user's words for a system error number: every alert, status line and
// notice that gives a system reason takes it from here, never from the C
// library, whose texts follow the process locale (English under C.UTF-8).
namespace SystemErrorText {

// A short reason without a final full stop ("没有权限", "磁盘空间不足"),
// written to stand inside a sentence: "Reason: %@.", "(%@)" (so English
// starts it in lower case).
QString of(int code);

} // namespace SystemErrorText
