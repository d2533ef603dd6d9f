#pragma once

#include <string>

// Writes a short report when the process dies of SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE or SIGILL, then lets the signal end the process as it would have.
// The report is a text file in `directory` named crash-<epoch>-<pid>.txt;
// the diagnostics collector turns it into a stored report at the next start.
//
// The handler only opens, writes and closes: no allocation, no locks, no Qt.
namespace CrashHandler {

// First thing in main. `directory` (and its parents) is made when a report
// is written, so a process that never crashes leaves no folder behind.
void install(const std::string& directory, const std::string& version);

// The last fatal message, kept for the report (called by the log handler).
void setLastFatalMessage(const char* text);

// Default folder of pending reports under the state directory.
std::string defaultDirectory();

} // namespace CrashHandler
