/*
 * Entry point. It parses the arguments, with CUBIST_DEV counted as well, and answers help,
 * version, errors and --new without opening a window. Otherwise it enters the game folder and
 * calls the engine's loop until the engine stops running.
 */
#include "CommandLine.h"
#include "Engine.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    // Console lines must reach a pipe or a log file as they are printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // argv[0], the program path, is skipped; with argc 0 the list is empty.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine command = parseCommandLine(arguments, isDevModeValue(std::getenv("CUBIST_DEV")));
    switch (command.action) {
        case CommandLine::CMD_HELP:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case CommandLine::CMD_VERSION:
            std::fputs(versionText().c_str(), stdout);
            return 0;
        case CommandLine::CMD_FAIL:
            std::fprintf(stderr, "%s\n", command.error.c_str());
            // Exit codes: 2 for a bad command line or a folder that cannot be entered, 1 when
            // --new fails, 0 otherwise.
            return 2;
        case CommandLine::CMD_NEW: {
            std::string why;
            if (!createGame(findEmptyGame(platform::executablePath()), command.newFolder, why)) {
                std::fprintf(stderr, "%s\n", why.c_str());
                return 1;
            }
            std::printf("Made the new game '%s'; start it with: cubist %s\n", command.newFolder.c_str(),
                        command.newFolder.c_str());
            return 0;
        }
        case CommandLine::CMD_RUN:
            break;
    }
    if (!command.gameFolder.empty()) {
        std::error_code error;
        // After this, relative paths such as the screenshots folder resolve inside the game
        // folder.
        std::filesystem::current_path(command.gameFolder, error);
        if (error) {
            std::fprintf(stderr, "cubist: cannot enter the game folder '%s'\n", command.gameFolder.c_str());
            return 2;
        }
    }

    platform::keepFreedMemory();
    std::string programPath = argc > 0 ? argv[0] : "";
    {
        // The braces end the Engine before main returns, so its destructor autosaves the editor's
        // work and tears down the window first.
        Engine engine(programPath, command.isDevMode);
        while (engine.running) engine.loop();
    }
    return 0;
}
