#pragma once

#include <QStringList>

#include <string>

// Starting Lumvex again in the same process after an orderly quit: the
// executable the process started from, with argv[0] and the toolkit's own
// options, never the file paths (the last folder reopens by itself).
namespace RelaunchArguments {

// `original` is argv as the process got it, `remaining` what the toolkit
// left after taking its options out: argv[0] and what it took, in order.
QStringList forRelaunch(const QStringList& original, const QStringList& remaining);

// The executable of this process now (/proc/self/exe); empty when unknown.
std::string executablePath();

// Replaces the process with `path` and `arguments`; returns only on
// failure, with errno's value.
int exec(const std::string& path, const QStringList& arguments);

} // namespace RelaunchArguments
