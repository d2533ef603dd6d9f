#pragma once

#include <QString>

// The version this build was made from.
namespace BuildInfo {

// "0.1.0" (the project's version).
QString version();
// The number of commits when the build was configured; empty without git.
QString build();
// "0.1.0 (1234)", "0.1.0 (?)" without a build number.
QString appVersion();
// Where feedback mail goes.
QString feedbackAddress();

} // namespace BuildInfo
