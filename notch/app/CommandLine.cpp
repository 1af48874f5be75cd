// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "CommandLine.h"

#include "TavrinVersion.h"

#include <algorithm>

namespace {

// The options QGuiApplication and QApplication read themselves (with one or two dashes), so
// `tavrin-notch -platform offscreen` keeps working like any Qt program.
const QStringList qtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"),        QStringLiteral("display"),
    QStringLiteral("geometry"), QStringLiteral("title"),              QStringLiteral("name"),
    QStringLiteral("style"),    QStringLiteral("stylesheet"),
};
// Switches that take no value, so the argument after one is still parsed on its own.
const QStringList qtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),
};
// Options that carry their value in the same argument, after an equals sign: `-style=fusion`
// matches here, while `-style fusion` goes through the list of options with values.
const QStringList qtPrefixes = {QStringLiteral("qmljsdebugger="), QStringLiteral("style=")};

} // namespace

// Walks the arguments once and stops at the first one it doesn't know, so `--help --bogus` is
// refused rather than answered with the usage. Help and version are only noted until the whole
// list has passed.
CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine result;
    bool help = false;
    bool version = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Accepted but not recorded in the result: they leave the action at `run`.
        if (argument == QLatin1String("--demo") || argument == QLatin1String("--visualization-demo"))
            continue;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            version = true;
            continue;
        }
        // A lone `-` or a word without a dash skips this block and is refused below.
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // `-platform` and `--platform` both become `platform`, the form the lists hold.
            const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            // A value-taking option needs its value; without one Qt would not take it either.
            if (qtOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
                // Steps over the value unread: in `-title --help` the second word is the title,
                // not a request for help.
                ++i;
                continue;
            }
            if (qtFlags.contains(name))
                continue;
            const bool prefixed = std::any_of(qtPrefixes.begin(), qtPrefixes.end(),
                                              [&name](const QString& prefix) { return name.startsWith(prefix); });
            if (prefixed)
                continue;
        }
        result.action = Action::refuse;
        result.refused = argument;
        return result;
    }
    // Help wins when both were given, in whichever order.
    if (help)
        result.action = Action::help;
    else if (version)
        result.action = Action::version;
    return result;
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: tavrin-notch [--demo [--visualization-demo]]\n"
        "\n"
        "Your Tavrin inbox in a panel at the top centre of the screen.\n"
        "Without options the app runs in live mode: it reads ~/.config/tavrin/notch.json and talks to\n"
        "the service through the Tavrin command-line tool.\n"
        "\n"
        "  --demo                 run on built-in demo messages, with no service at all\n"
        "  --visualization-demo   with --demo, open the inbox on the visualization sample\n"
        "  -h, --help             print this help and exit\n"
        "  --version              print the version and exit\n"
        "\n"
        "Logging is off by default; QT_LOGGING_RULES=\"tavrin.*=true\" turns it on (see tavrin-notch(1)).\n");
}

// The adjacent literals are joined at compile time, so `TAVRIN_VERSION` must be a macro that
// expands to a string literal.
QString CommandLine::version() {
    return QStringLiteral("tavrin-notch " TAVRIN_VERSION "\n");
}
