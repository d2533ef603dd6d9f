/*
 * Sorts the arguments into files, the program's own options and those meant for the toolkit, and
 * builds the texts for help and failed starts. parse() walks the list once from left to right and
 * returns at the first help, version or unknown option, so nothing after that is examined. Toolkit
 * options are skipped and leave no trace in the result. Nothing is printed here; acting on the
 * result is left to the caller.
 */
#include "App/Settings/CommandLine.h"

#include "Utilities/Localization.h"

#include <array>

namespace {

// Options the toolkit takes out of argv itself; the ones that take the next
// argument as their value, then the ones that stand alone. The toolkit
// accepts each with one dash or two.
constexpr std::array kToolkitValued{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "name", "title", "geometry", "style", "stylesheet",
};
constexpr std::array kToolkitFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};
// Compared as prefixes, since the value sits in the same argument, as in "-style=fusion"; the two
// lists above must match the whole name.
constexpr std::array kToolkitJoined{"style=", "stylesheet=", "qmljsdebugger="};

// The option's name without its one or two dashes.
QString optionNameWithoutDashes(const QString& argument)
{
    // Removes two dashes at most: "---sync" becomes "-sync", which matches no toolkit name.
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

} // namespace

namespace CommandLine {

Parsed parse(const QStringList& arguments)
{
    Parsed parsed;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // "-" alone (standard input) is not offered: it is an unknown option.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            parsed.files << argument;
            continue;
        }
        // Only the first "--" is consumed. In "-- -- -a" the second one and "-a" both become
        // files.
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            parsed.action = Action::help;
            // Files gathered so far stay in the result: "a.png -h" returns help together with
            // a.png.
            return parsed;
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            parsed.action = Action::version;
            return parsed;
        }
        const QString name = optionNameWithoutDashes(argument);
        bool toolkit = false;
        for (const char* valued : kToolkitValued) {
            if (name == QLatin1String(valued)) {
                toolkit = true;
                // Without this step the value would be taken for a file: "-platform xcb a.png"
                // must keep only a.png. If the value is missing, the index passes the end and the
                // loop finishes without a usage error.
                ++i; // its value
                break;
            }
        }
        for (const char* flag : kToolkitFlags)
            toolkit = toolkit || name == QLatin1String(flag);
        for (const char* joined : kToolkitJoined)
            toolkit = toolkit || name.startsWith(QLatin1String(joined));
        if (!toolkit) {
            parsed.action = Action::usageError;
            parsed.unknown = argument;
            return parsed;
        }
    }
    return parsed;
}

QString usage()
{
    return Localization::text("用法：lumvex [选项] [--] [文件或文件夹…]\n"
                              "打开文件所在的文件夹并选中这些文件；Lumvex 已在运行时，交给正在运行的窗口。\n"
                              "\n"
                              "选项：\n"
                              "  -h, --help     显示本帮助并退出\n"
                              "  -v, --version  显示版本并退出\n"
                              "  --             之后的参数都是文件名，即使以“-”开头\n");
}

QString unknownOptionText(const QString& option)
{
    return Localization::format("lumvex：无法识别的选项“%@”", option);
}

QString noDisplayText()
{
    return Localization::text("lumvex：找不到可用的显示（DISPLAY 或 WAYLAND_DISPLAY），Lumvex 需要在图形桌面中运行。");
}

QString silentDisplayText(const QString& display)
{
    return Localization::format("lumvex：显示“%@”没有响应，Lumvex 需要在图形桌面中运行。", display);
}

QString startupFailureText(const QString& toolkitMessage, bool displayGiven)
{
    if (!displayGiven)
        return noDisplayText();
    const QString said = Localization::text("lumvex：图形界面无法启动。Qt 给出的原因：");
    const QString reason = toolkitMessage.trimmed();
    // A blank reason leaves the sentence alone, with no empty line after it.
    return reason.isEmpty() ? said : said + QLatin1Char('\n') + reason;
}

} // namespace CommandLine
