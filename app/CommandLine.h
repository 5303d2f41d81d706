#pragma once
// The command line: `cubist [--dev] [GAME_FOLDER]`, `cubist --new FOLDER`, `--help`, `--version`.
// Parsing looks at the file system only to check that a game folder exists.
#include <string>
#include <vector>

struct CommandLine {
    enum Action { CMD_RUN, CMD_HELP, CMD_VERSION, CMD_NEW, CMD_FAIL };
    Action action = CMD_RUN;
    bool isDevMode = false;
    std::string gameFolder;  // CMD_RUN: where the game is; empty for the current folder
    std::string newFolder;   // CMD_NEW: the folder to make
    std::string error;       // CMD_FAIL: the one line to print
};

// arguments: without the program path. devFromEnvironment: CUBIST_DEV asks for development mode.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool devFromEnvironment);

// Whether the value of CUBIST_DEV (null when unset) asks for development mode.
bool isDevModeValue(const char* value);

std::string usageText();
std::string versionText();

// The empty game that --new copies: beside an installed engine (<prefix>/share/cubist/empty next
// to <prefix>/bin/cubist), else the source tree's games/empty. Empty when neither exists.
std::string findEmptyGame(const std::string& executablePath);

// Copies the empty game into a new folder; refuses a folder that exists. false with a line in why.
bool createGame(const std::string& emptyGame, const std::string& folder, std::string& why);
