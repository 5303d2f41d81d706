/*
 * Tests command-line parsing, the dev-mode environment value, the usage and version texts,
 * creating a new game from a template folder, finding the empty game beside an installed engine,
 * and choosing screenshot file names. The fixture gives each test a temporary folder holding a
 * folder named "game", so folder arguments can be checked against what exists on disk. The parse
 * cases are a table: each argument list is checked for its action and, depending on that action,
 * only the fields it sets.
 */
#include "CommandLine.h"
#include "Engine.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Run from a temporary folder that holds one game folder, "game".
class CommandLineTest : public testing::Test {
protected:
    // A member, so it is built before SetUp runs and the relative "game" folder lands inside it.
    TempFolder temp;
    void SetUp() override { fs::create_directory("game"); }
};

TEST_F(CommandLineTest, Cases) {
    // errorStart is matched only as a prefix of the error, so "cubist: --new needs" accepts any
    // wording after it.
    struct Case {
        std::vector<std::string> arguments;
        bool devFromEnvironment;
        CommandLine::Action action;
        bool isDevMode;
        std::string gameFolder, newFolder, errorStart;
    };
    const Case cases[] = {
        {{}, false, CommandLine::CMD_RUN, false, "", "", ""},
        {{}, true, CommandLine::CMD_RUN, true, "", "", ""},
        {{"game"}, false, CommandLine::CMD_RUN, false, "game", "", ""},
        {{"--dev", "game"}, false, CommandLine::CMD_RUN, true, "game", "", ""},
        {{"game", "--dev"}, false, CommandLine::CMD_RUN, true, "game", "", ""},
        {{"--help"}, false, CommandLine::CMD_HELP, false, "", "", ""},
        {{"-h"}, false, CommandLine::CMD_HELP, false, "", "", ""},
        // Asking for help wins over what else is wrong.
        {{"missing", "--help"}, false, CommandLine::CMD_HELP, false, "", "", ""},
        {{"--version"}, false, CommandLine::CMD_VERSION, false, "", "", ""},
        {{"--new", "fresh"}, false, CommandLine::CMD_NEW, false, "", "fresh", ""},
        {{"--fast"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: unknown option '--fast'"},
        {{"-x", "game"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: unknown option '-x'"},
        {{"missing"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: there is no game folder 'missing'"},
        {{"game", "game"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: one game folder only"},
        {{"--new"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: --new needs"},
        {{"--new", "fresh", "game"}, false, CommandLine::CMD_FAIL, false, "", "", "cubist: --new takes no game"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        // The second argument is the environment's dev setting; the second case shows it alone
        // turns dev mode on with no arguments.
        const CommandLine command = parseCommandLine(c.arguments, c.devFromEnvironment);
        EXPECT_EQ(command.action, c.action);
        if (c.action == CommandLine::CMD_FAIL) {
            // rfind at position 0 returns 0 only when the error starts with errorStart; the next
            // check keeps the error to one line.
            EXPECT_EQ(command.error.rfind(c.errorStart, 0), 0u) << command.error;
            EXPECT_EQ(command.error.find('\n'), std::string::npos);
            continue;
        }
        // isDevMode and gameFolder are compared only for a run; help, version and new cases check
        // newFolder alone.
        if (c.action == CommandLine::CMD_RUN) {
            EXPECT_EQ(command.isDevMode, c.isDevMode);
            EXPECT_EQ(command.gameFolder, c.gameFolder);
        }
        EXPECT_EQ(command.newFolder, c.newFolder);
    }
}

TEST(CommandLine, DevModeFromTheEnvironment) {
    // Null, empty and "0" count as off; "1" and "yes" count as on.
    EXPECT_FALSE(isDevModeValue(nullptr));
    EXPECT_FALSE(isDevModeValue(""));
    EXPECT_FALSE(isDevModeValue("0"));
    EXPECT_TRUE(isDevModeValue("1"));
    EXPECT_TRUE(isDevModeValue("yes"));
}

TEST(CommandLine, UsageNamesTheKeysAndTheGameFolder) {
    const std::string usage = usageText();
    for (const char* part : {"Usage: cubist [--dev] [GAME_FOLDER]", "--new FOLDER", "F5", "F12", "world.dat",
                             "world.lua", "CUBIST_DEV"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_EQ(versionText().rfind("cubist ", 0), 0u);
}

TEST_F(CommandLineTest, NewGameCopiesTheEmptyGameAndRefusesAFolderThatExists) {
    fs::create_directories("template/sound");
    std::ofstream("template/world.lua") << "-- script\n";
    std::ofstream("template/sound/walk.wav") << "RIFF";
    std::string why;
    ASSERT_TRUE(createGame("template", "fresh", why)) << why;
    EXPECT_TRUE(fs::is_regular_file("fresh/world.lua"));
    EXPECT_TRUE(fs::is_regular_file("fresh/sound/walk.wav"));

    // "game" is taken as well, because the fixture made it.
    for (const char* taken : {"fresh", "game"}) {
        EXPECT_FALSE(createGame("template", taken, why));
        EXPECT_NE(why.find("already exists"), std::string::npos) << why;
    }
    // An ordinary file of that name is refused too.
    std::ofstream("plain") << "x";
    EXPECT_FALSE(createGame("template", "plain", why));

    // An empty template fails and creates no destination folder.
    EXPECT_FALSE(createGame("", "other", why));
    EXPECT_FALSE(fs::exists("other"));
    // A folder that cannot be made leaves nothing behind and says why.
    EXPECT_FALSE(createGame("template", "no/such/parent/game", why));
    EXPECT_NE(why.find("cannot make"), std::string::npos) << why;
}

TEST_F(CommandLineTest, EmptyGameIsFoundBesideAnInstalledEngine) {
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/cubist/empty");
    const std::string found = findEmptyGame((fs::current_path() / "prefix/bin/cubist").string());
    // Compared through weakly_canonical, so a path that findEmptyGame does not normalise still
    // matches.
    EXPECT_EQ(fs::path(found), fs::weakly_canonical(fs::current_path() / "prefix/share/cubist/empty"));
    // Elsewhere the source tree's empty game.
    const std::string fallback = findEmptyGame((fs::current_path() / "game/cubist").string());
    EXPECT_TRUE(fs::is_regular_file(fs::path(fallback) / "world.lua")) << fallback;
}

TEST(Screenshot, FileNamesAreTheDateAndTimeAndNeverTaken) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is the twelfth month, written as 12 in the name; tm_year counts
    // from 1900.
    time.tm_mon = 11;
    time.tm_mday = 3;
    time.tm_hour = 4;
    time.tm_min = 5;
    time.tm_sec = 6;
    // Static, so the lambda can read it without a capture.
    static std::set<std::string> taken;
    auto isTaken = [](const std::string& path) { return taken.count(path) > 0; };
    EXPECT_EQ(screenshotFileName(time, isTaken), "screenshots/2026-12-03_04-05-06.png");
    // With the plain name and the _2 name both taken, the next free suffix, _3, is chosen.
    taken = {"screenshots/2026-12-03_04-05-06.png", "screenshots/2026-12-03_04-05-06_2.png"};
    EXPECT_EQ(screenshotFileName(time, isTaken), "screenshots/2026-12-03_04-05-06_3.png");
}
