#pragma once
// What the benchmarks share.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class IndexedWorld;
class World;

// The engine's console lines go to /dev/null while it lives; the benchmark table stays.
struct QuietStdout {
    int console;
    QuietStdout() {
        std::fflush(stdout);
        console = dup(1);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        close(devNull);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(console, 1);
        close(console);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
};

// The one world of the benchmark program, in a game folder of its own that becomes the working
// directory, with one cube type (0) whose faces are "stone.png". Benchmarks fill its regions
// as they need; only one world can exist at a time.
IndexedWorld* benchWorld();
// The whole world around it, with the player and a sound manager, for script benchmarks.
World* benchGameWorld();

// The demo's world file in the benchmark world's folder, loaded, while this lives (its cube
// textures too, for drawing); the folder's own world comes back after. `isLoaded` is false when
// the demo's world does not load.
class DemoWorldInBench {
public:
    DemoWorldInBench();
    ~DemoWorldInBench();
    DemoWorldInBench(const DemoWorldInBench&) = delete;
    DemoWorldInBench& operator=(const DemoWorldInBench&) = delete;

    bool isLoaded;

private:
    std::string own;
};
