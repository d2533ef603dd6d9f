#pragma once

#include <QString>
#include <QVariantMap>

// The version this build was made from.
namespace BuildInfo {

// "0.1.0" (the project's version).
QString version();
// The number of commits when the build was configured; empty without git.
QString build();
// "0.1.0 (1234)", "0.1.0" without a build number.
QString appVersion();
// Where feedback mail goes; empty when the build names none.
QString feedbackAddress();
// The project's home page, where problems can be reported; may be empty.
QString homePage();
// The update configuration: the feed address and the signing key under
// AppUpdater's keys, empty where the build names none.
QVariantMap updateInformation();

} // namespace BuildInfo
