#pragma once

#include <QString>
#include <QStringList>

// The program's own command line, read before the toolkit starts: --help and
// --version answer without a display, an unknown option is a usage error,
// and "--" ends the options so a file whose name starts with "-" opens. The
// toolkit's options (-platform, -style …) are left for the toolkit.
namespace CommandLine {

enum class Action { run, help, version, usageError };

struct Parsed {
    Action action = Action::run;
    QStringList files;   // the files and folders to open, in order
    QString unknown;     // the option not understood (usageError)
};

// `arguments` is argv, the program first.
Parsed parse(const QStringList& arguments);

// The --help text, ending in a newline.
QString usage();
// "lumvex: unknown option …" for the first line of a usage error.
QString unknownOptionText(const QString& option);
// What the program says when it finds no display to open its window on.
QString noDisplayText();
// What the program says when the display it was given (`display`, DISPLAY's
// or WAYLAND_DISPLAY's value) does not answer.
QString silentDisplayText(const QString& display);
// What the program says when the toolkit cannot start: "no display", alone
// and in the interface's language, when none was given (`displayGiven`:
// DISPLAY or WAYLAND_DISPLAY set); otherwise that the interface could not
// start, followed by the toolkit's own reason, which is often the only clue
// (a missing library).
QString startupFailureText(const QString& toolkitMessage, bool displayGiven);

} // namespace CommandLine
