#pragma once

#include <QString>

// The "report a problem" mail: a mailto link with a prepared subject and
// body, every byte outside A–Z a–z 0–9 - . _ ~ percent-encoded.
namespace FeedbackMail {

QString subject(const QString& version);
QString body(const QString& version, const QString& os, const QString& model);
QString encode(const QString& text);
QString link(const QString& address, const QString& version, const QString& os, const QString& model);
// The link to `address` for this build and machine.
QString link(const QString& address);

} // namespace FeedbackMail
