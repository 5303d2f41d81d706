/*
 * Turns the program's arguments into a CommandLine that names one action, and provides that
 * action's helpers: the usage and version text, finding the empty game, and copying it into a new
 * folder. parseCommandLine reads the arguments left to right. Help and version end the scan at
 * once, and any error returns a CMD_FAIL built by failure. A CMD_RUN folder is checked on disk
 * last. findEmptyGame gives createGame the folder it copies.
 */
#include "CommandLine.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Builds the result for any rejected command line; only action and error are set, so the dev flag
// and both folders keep their defaults.
static CommandLine failure(const std::string& line) {
    CommandLine command;
    command.action = CommandLine::CMD_FAIL;
    command.error = line;
    return command;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool devFromEnvironment) {
    CommandLine command;
    command.isDevMode = devFromEnvironment;
    bool hasFolder = false;
    // --help and --version take effect only if the scan reaches them: 'cubist --bogus --help'
    // fails on --bogus, while 'cubist --help --bogus' prints the usage.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            command.action = CommandLine::CMD_HELP;
            return command;
        }
        if (argument == "--version") {
            command.action = CommandLine::CMD_VERSION;
            return command;
        }
        if (argument == "--dev") {
            command.isDevMode = true;
        } else if (argument == "--new") {
            // The name is the next argument, taken with ++i; '--new' at the end or '--new ""'
            // fails. A next argument that starts with '-' is still taken as the name.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return failure("cubist: --new needs the name of the folder to make");
            command.action = CommandLine::CMD_NEW;
            command.newFolder = arguments[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return failure("cubist: unknown option '" + argument + "' (cubist --help shows the usage)");
        } else if (hasFolder) {
            return failure("cubist: one game folder only, '" + command.gameFolder + "' and '" + argument + "' given");
        } else {
            hasFolder = true;
            command.gameFolder = argument;
        }
    }
    // With --new, any game folder on the line is an error, and the folder to make is not checked
    // here; createGame does that check.
    if (command.action == CommandLine::CMD_NEW) {
        if (hasFolder) return failure("cubist: --new takes no game folder besides the one it makes");
        return command;
    }
    std::error_code error;
    // Only CMD_RUN gets here. A missing folder and a file-system error both read as 'not a
    // directory'. With no folder given, the current folder is used unchecked.
    if (hasFolder && !fs::is_directory(command.gameFolder, error))
        return failure("cubist: there is no game folder '" + command.gameFolder + "'");
    return command;
}

// Unset, empty and "0" mean off; any other text, even "false", means on.
bool isDevModeValue(const char* value) { return value && *value && std::string(value) != "0"; }

std::string usageText() {
    return "Usage: cubist [--dev] [GAME_FOLDER]\n"
           "       cubist --new FOLDER\n"
           "       cubist --help | --version\n"
           "\n"
           "Runs the game in GAME_FOLDER, or in the current folder when none is given.\n"
           "\n"
           "  --dev         development mode (also CUBIST_DEV=1): a script error shows on the\n"
           "                screen instead of ending the program; fix world.lua and press F5\n"
           "  --new FOLDER  makes FOLDER, a new game copied from the empty game\n"
           "  --help        prints this text\n"
           "  --version     prints the version\n"
           "\n"
           "Keys: Escape quits, A switches the editor on and off (H shows its keys),\n"
           "F5 reloads world.lua and keeps the world, the player and the global variables,\n"
           "F12 saves the picture into screenshots/ in the game folder, O shows statistics.\n"
           "\n"
           "A game folder holds:\n"
           "  world.dat     the world: cube types, cube zones and custom objects (the editor saves it)\n"
           "  world.lua     the script: lua_onInitGame, lua_loop, lua_onUninitGame, lua_getNbObjects\n"
           "                and the functions of each custom object type\n"
           "  media         default_font.png, logo.png, cube_textures/, cube_shadowed_textures/,\n"
           "                obj_player/, sound/, sky and water pictures, and what the script loads\n";
}

std::string versionText() { return std::string("cubist ") + CUBIST_VERSION + "\n"; }

std::string findEmptyGame(const std::string& executablePath) {
    std::error_code error;
    // For an executable in <prefix>/bin this is <prefix>/share/cubist/empty; weakly_canonical
    // removes the '..' from the returned path. The installed copy wins over the source tree.
    const fs::path installed = fs::path(executablePath).parent_path() / ".." / "share" / "cubist" / "empty";
    if (fs::is_directory(installed, error)) return fs::weakly_canonical(installed, error).string();
    const fs::path source = fs::path(CUBIST_SOURCE_DIR) / "games" / "empty";
    if (fs::is_directory(source, error)) return source.string();
    return "";
}

bool createGame(const std::string& emptyGame, const std::string& folder, std::string& why) {
    std::error_code error;
    // symlink_status makes a plain file or a dangling link count as taken too, so nothing of that
    // name is ever copied over.
    if (fs::exists(fs::symlink_status(folder, error))) {
        why = "cubist: '" + folder + "' already exists; --new makes a new folder";
        return false;
    }
    if (emptyGame.empty() || !fs::is_directory(emptyGame, error)) {
        why = "cubist: the empty game to copy is not installed";
        return false;
    }
    // With recursive, copying a directory creates folder and fills it; a failure partway sets
    // error and leaves a partial copy.
    fs::copy(emptyGame, folder, fs::copy_options::recursive, error);
    if (error) {
        why = "cubist: cannot make '" + folder + "': " + error.message();
        // The folder did not exist before: what was copied of it goes.
        std::error_code ignored;
        // Errors of the cleanup are ignored, so why keeps the copy's own reason.
        fs::remove_all(folder, ignored);
        return false;
    }
    return true;
}
