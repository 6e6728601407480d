/*
 * Turns the player's arguments into one TStartupOptions and builds the texts for help, version and
 * bad usage. The parser walks the arguments once from left to right, finds each option in a rule
 * table and lets that rule's function write into the options; file names are gathered aside and
 * counted after the walk. The first error ends the walk and comes back as an ordinary result, so a
 * caller must look at Action before it uses File. Nothing here prints, opens a file or keeps state
 * between calls.
 */
#include "app/StartupOptions.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace sld {

namespace {

using TAction = TStartupOptions::TAction;

// One option: its name, whether it takes a value, and what it does to the
// options (a value is "" for an option that takes none). An error comes
// back as text.
struct TOptionRule {
    std::string_view Name;
    bool TakesValue;
    std::optional<std::string> (*Apply)(TStartupOptions& options, const std::string& value);
};

std::optional<std::string> setHelp(TStartupOptions& o, const std::string&)
{
    o.Action = TAction::Help;
    return std::nullopt;
}

std::optional<std::string> setVersion(TStartupOptions& o, const std::string&)
{
    // Help wins over version in either order: setHelp overwrites Version, and this test keeps
    // Help.
    if (o.Action != TAction::Help)
        o.Action = TAction::Version;
    return std::nullopt;
}

std::optional<std::string> setWindowed(TStartupOptions& o, const std::string&)
{
    o.Windowed = true;
    return std::nullopt;
}

std::optional<std::string> setScreen(TStartupOptions& o, const std::string& value)
{
    int n = -1;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, n);
    // The whole value must be a number: "2x" stops before end, "+2" and " 2" do not parse, and a
    // number too large for int sets ec. "-1" parses but is refused, so the default cannot be asked
    // for by number.
    if (value.empty() || ec != std::errc() || ptr != end || n < 0 || n > MaxScreenOption)
        return "--screen wants a monitor number from 0 to " + std::to_string(MaxScreenOption) + ", not '" +
               value + "'";
    o.Screen = n;
    return std::nullopt;
}

constexpr TOptionRule kRules[] = {
    {"--help", false, setHelp},       {"-h", false, setHelp},
    {"--version", false, setVersion}, {"--window", false, setWindowed},
    {"--screen", true, setScreen},
};

const TOptionRule* findRule(std::string_view name)
{
    for (const TOptionRule& rule : kRules)
        if (rule.Name == name)
            return &rule;
    return nullptr;
}

TStartupOptions badUsage(std::string error)
{
    // Starts from fresh options, so whatever was read before the error is dropped.
    TStartupOptions o;
    o.Action = TAction::BadUsage;
    o.Error = std::move(error);
    return o;
}

} // namespace

TStartupOptions ParseStartupOptions(const std::vector<std::string>& args)
{
    TStartupOptions o;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as files; a file whose name begins with a dash
        // has to follow "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options are split at "=": "--screen=2" gives name "--screen" and value "2",
        // while "-h=2" stays whole and is unknown. With npos, substr takes the whole argument.
        const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, eq);
        const TOptionRule* rule = findRule(name);
        if (!rule)
            return badUsage("unknown option " + name);
        std::string value;
        if (eq != std::string::npos) {
            if (!rule->TakesValue)
                return badUsage("option " + name + " takes no value");
            value = arg.substr(eq + 1);
        } else if (rule->TakesValue) {
            if (i + 1 >= args.size())
                return badUsage("option " + name + " needs a value");
            // Takes the next argument whatever it looks like, and steps over it: in "--screen
            // --window" the value is "--window", which setScreen refuses.
            value = args[++i];
        }
        if (auto error = rule->Apply(o, value))
            return badUsage(*error);
    }
    // Comes before the file checks, so help and version need no FILE. A bad option beside them has
    // already returned as bad usage.
    if (o.Action == TAction::Help || o.Action == TAction::Version)
        return o;
    if (files.empty())
        return badUsage("no presentation given: name the FILE to play");
    if (files.size() > 1)
        return badUsage("one FILE at a time, not " + std::to_string(files.size()));
    o.File = files.front();
    return o;
}

TStartupOptions ShowOptions(const std::string& ownExecutable)
{
    TStartupOptions o;
    o.File = ownExecutable;
    o.OwnExecutable = true;
    return o;
}

std::string UsageText()
{
    // Written by hand apart from kRules: a new row there needs its line here too.
    return "usage: sldplay [--window] [--screen N] FILE\n"
           "       sldplay --help | --version\n"
           "\n"
           "Plays the presentation in FILE full-screen: a show made with sldtool pack\n"
           "--player or sldtool bundle, an old Windows show's .exe, or a bare payload\n"
           "(a .sld file). The screen must be at least 1024 x 768. A show started on\n"
           "its own plays what it carries and takes no arguments.\n"
           "  --window      play in a normal 1024 x 768 window, for previewing\n"
           "  --screen N    play on monitor N (0 is the first); default: the one the\n"
           "                mouse pointer is on\n"
           "  --help        print this help\n"
           "  --version     print the version\n"
           "Exit status 0 after the show, 1 when it could not start, 2 on bad usage.\n";
}

std::string VersionText()
{
    return std::string("sldplay ") + SLD_VERSION + "\n";
}

std::string BadUsageText(const std::string& error)
{
    return "sldplay: " + error + "\nTry 'sldplay --help' for more information.\n";
}

} // namespace sld
