// The command line of the player with nothing stamped, row by row: what it
// asks for, or the one line that says what is wrong with it.
#include "app/StartupOptions.h"

#include <gtest/gtest.h>

namespace {

using sld::TStartupOptions;
using TAction = TStartupOptions::TAction;

// Checks how argument lists become start-up options. A table of TOptionsCase rows goes through one
// test body, which parses each row's arguments and compares the action, the error line and, for
// Play, the file, window flag and screen. A new case is therefore just a new row. Two plain tests
// after the table cover what needs no parsing: the options of a show that plays itself, and the
// usage, version and bad-usage texts.
struct TOptionsCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* Name;
    std::vector<std::string> Args;
    TAction Action;
    std::string File;   // Play: the file
    bool Windowed;
    // -1 when no --screen was given; 0 cannot mean that, as it is a valid monitor.
    int Screen;
    std::string Error;  // BadUsage: the line
};

// Googletest finds this overload through the type's namespace and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const TOptionsCase& c, std::ostream* os) { *os << c.Name; }

class StartupOptions : public testing::TestWithParam<TOptionsCase> {};

TEST_P(StartupOptions, ReadAsTheRowSays)
{
    const TOptionsCase& c = GetParam();
    // Args starts at the first real argument, without the program name: {"show.exe"} yields
    // show.exe as the file.
    const TStartupOptions o = sld::ParseStartupOptions(c.Args);
    EXPECT_EQ(o.Action, c.Action);
    // Compared for every action, so rows that play or ask for help also prove that the error stays
    // empty.
    EXPECT_EQ(o.Error, c.Error);
    EXPECT_FALSE(o.OwnExecutable) << "a named file is read as any file, not through its word at 252 only";
    // For the other actions, File, Windowed and Screen in the row are only fillers and are not
    // compared.
    if (c.Action != TAction::Play)
        return;
    EXPECT_EQ(o.File, c.File);
    EXPECT_EQ(o.Windowed, c.Windowed);
    EXPECT_EQ(o.Screen, c.Screen);
}

// Rows append the refused value in single quotes. 63 is the last number allowed, so 64 ends the
// line with not '64'.
const std::string kScreenRange = "--screen wants a monitor number from 0 to 63, not ";

// Near-identical rows differ on purpose: a final --screen lacks its value, while --screen= has an
// empty one and gets the range message with ''. After -- nothing is an option, so --window there
// is the file and Windowed stays false.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartupOptions,
    testing::Values(
        TOptionsCase{"FileAlone", {"show.exe"}, TAction::Play, "show.exe", false, -1, ""},
        TOptionsCase{"WindowBeforeFile", {"--window", "a.sld"}, TAction::Play, "a.sld", true, -1, ""},
        TOptionsCase{"OptionsAfterFile", {"a.sld", "--screen", "1", "--window"}, TAction::Play, "a.sld", true, 1, ""},
        TOptionsCase{"ScreenWithEquals", {"--screen=2", "a.sld"}, TAction::Play, "a.sld", false, 2, ""},
        TOptionsCase{"ScreenZeroIsTheFirst", {"--screen", "0", "a.sld"}, TAction::Play, "a.sld", false, 0, ""},
        TOptionsCase{"FileThatLooksLikeAnOption", {"--", "--window"}, TAction::Play, "--window", false, -1, ""},
        TOptionsCase{"FileWithEqualsInItsName", {"a=b.sld"}, TAction::Play, "a=b.sld", false, -1, ""},
        TOptionsCase{"Help", {"--help"}, TAction::Help, "", false, -1, ""},
        TOptionsCase{"ShortHelp", {"-h"}, TAction::Help, "", false, -1, ""},
        TOptionsCase{"HelpWinsOverAFile", {"a.sld", "--help"}, TAction::Help, "", false, -1, ""},
        TOptionsCase{"HelpWinsOverVersion", {"--version", "--help"}, TAction::Help, "", false, -1, ""},
        TOptionsCase{"Version", {"--version"}, TAction::Version, "", false, -1, ""},
        TOptionsCase{"NoFile", {}, TAction::BadUsage, "", false, -1, "no presentation given: name the FILE to play"},
        TOptionsCase{"WindowButNoFile", {"--window"}, TAction::BadUsage, "", false, -1,
                     "no presentation given: name the FILE to play"},
        TOptionsCase{"TwoFiles", {"a.sld", "b.sld"}, TAction::BadUsage, "", false, -1, "one FILE at a time, not 2"},
        TOptionsCase{"UnknownOption", {"--fullscreen", "a.sld"}, TAction::BadUsage, "", false, -1,
                     "unknown option --fullscreen"},
        TOptionsCase{"UnknownShortOption", {"-w", "a.sld"}, TAction::BadUsage, "", false, -1, "unknown option -w"},
        TOptionsCase{"FlagGivenAValue", {"--window=yes", "a.sld"}, TAction::BadUsage, "", false, -1,
                     "option --window takes no value"},
        TOptionsCase{"ScreenWithoutValue", {"a.sld", "--screen"}, TAction::BadUsage, "", false, -1,
                     "option --screen needs a value"},
        TOptionsCase{"ScreenNotANumber", {"--screen", "left", "a.sld"}, TAction::BadUsage, "", false, -1,
                     kScreenRange + "'left'"},
        TOptionsCase{"ScreenNegative", {"--screen=-1", "a.sld"}, TAction::BadUsage, "", false, -1,
                     kScreenRange + "'-1'"},
        TOptionsCase{"ScreenTooHigh", {"--screen", "64", "a.sld"}, TAction::BadUsage, "", false, -1,
                     kScreenRange + "'64'"},
        TOptionsCase{"ScreenTrailingText", {"--screen", "1x", "a.sld"}, TAction::BadUsage, "", false, -1,
                     kScreenRange + "'1x'"},
        TOptionsCase{"ScreenEmpty", {"--screen=", "a.sld"}, TAction::BadUsage, "", false, -1, kScreenRange + "''"}),
    [](const testing::TestParamInfo<TOptionsCase>& i) { return std::string(i.param.Name); });

TEST(StartupOptions, AShowPlaysItselfWhateverItWasGiven)
{
    // Only the path goes in, so no argument can change the outcome; OwnExecutable is true here and
    // false for every parsed row.
    const TStartupOptions o = sld::ShowOptions("/opt/show");
    EXPECT_EQ(o.Action, TAction::Play);
    EXPECT_EQ(o.File, "/opt/show");
    EXPECT_TRUE(o.OwnExecutable);
    EXPECT_FALSE(o.Windowed);
    EXPECT_EQ(o.Screen, -1);
}

TEST(StartupOptions, BadUsageSaysWhatAndWhereTheHelpIs)
{
    EXPECT_EQ(sld::BadUsageText("unknown option -x"),
              "sldplay: unknown option -x\nTry 'sldplay --help' for more information.\n");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that leaves the rest of the help text free.
    EXPECT_EQ(sld::UsageText().rfind("usage: sldplay [--window] [--screen N] FILE\n", 0), 0u);
    EXPECT_EQ(sld::VersionText(), "sldplay " SLD_VERSION "\n");
}

} // namespace
