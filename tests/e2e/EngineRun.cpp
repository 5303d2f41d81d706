/*
 * Implements the test harness: an EngineRun owns a temporary game folder, forks the engine binary
 * into it under `timeout -s KILL`, and reads the child's standard output and error back from
 * stdout.txt and stderr.txt in that folder. Every wait polls those files together with the child's
 * status through isRunning, which is the one place the exit code is reaped and recorded. Input and
 * screenshots are shell commands (xdotool, ImageMagick) run through runCommand. Keys reach the
 * engine only after waitForWindow has found its window and moved the pointer over it.
 */
#include "EngineRun.h"
#include "TestGame.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Wraps the text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s' and any path stays one argument.
static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Only the command's standard output is captured; its standard error goes to the test's own, and
// its exit status is dropped by pclose. A failed popen gives an empty string.
std::string runCommand(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
    pclose(pipe);
    return result;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Restarting at at + 1 rather than past the match counts overlaps: "aa" stands twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const char* const FRAME_PRINTING_SCRIPT =
    "function lua_onInitGame() end\n"
    "function lua_onUninitGame() end\n"
    "function lua_getNbObjects() return 0 end\n"
    "function lua_loop() clearBackground() draw3DWorld() draw2DWorld() print('frame') end\n";

void writeEditorGame(const EngineRun& engine) {
    writeCubeTexture(engine.folder(), "red.png", 200, 0, 0);
    writeGameFolder(engine.folder(), worldFileBytes({"red.png"}), FRAME_PRINTING_SCRIPT);
}

bool startEditorGame(EngineRun& engine) {
    engine.start();
    // The output is checked before the window is searched for; the "lua print: " prefix is how the
    // engine's output shows the script's print('frame').
    return engine.waitForOutput("lua print: frame") && engine.waitForWindow();
}

void waitFrames(const EngineRun& engine, size_t frames) {
    const size_t start = occurrences(engine.output(), "lua print: frame\n");
    // 200 polls of 0.05 s bound the wait at about 10 s plus shell start-up. It returns without a
    // signal when frames stop coming, so a failure shows in the caller's later assertion.
    for (int wait = 0; wait < 200 && occurrences(engine.output(), "lua print: frame\n") < start + frames; ++wait)
        runCommand("sleep 0.05");
}

static void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A pid of -1 means no child, so the destructor and isRunning leave it alone until start. mkdtemp
// fills in the XXXXXX of the buffer in place.
EngineRun::EngineRun() : pid(-1), window(0), exitCode(-1), exited(false) {
    char name[] = "/tmp/cubist-e2e-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a game folder");
    gameFolder = name;
}

EngineRun::~EngineRun() {
    // A child still running is killed and then reaped, so no zombie process is left behind.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!std::getenv("CUBIST_KEEP_E2E")) runCommand("rm -rf " + quote(gameFolder));
}

void EngineRun::writeFile(const std::string& relativePath, const std::string& content) const {
    std::string path = gameFolder + "/" + relativePath;
    // The parent folders are made through the shell first because ofstream creates no directories;
    // a failed write is not reported.
    runCommand("mkdir -p \"$(dirname " + quote(path) + ")\"");
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string EngineRun::readFile(const std::string& relativePath) const {
    // A file that cannot be opened reads as an empty string, which lets waitForOutput poll
    // stdout.txt before the child has created it.
    std::ifstream in(gameFolder + "/" + relativePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool EngineRun::hasFile(const std::string& relativePath) const {
    struct stat info;
    return stat((gameFolder + "/" + relativePath).c_str(), &info) == 0;
}

void EngineRun::start(int hardTimeoutSeconds) { startWith({}, {}, "", hardTimeoutSeconds); }

void EngineRun::startWith(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                          const std::string& binary, int hardTimeoutSeconds) {
    // Everything the child needs is made before the fork.
    const std::string timeout = std::to_string(hardTimeoutSeconds);
    // timeout kills the engine after hardTimeoutSeconds even when the test never reaches
    // waitForExit; the pid kept is that of timeout, which execs in the child.
    std::vector<std::string> words = {"timeout", "-s", "KILL", timeout, binary.empty() ? CUBIST_BINARY : binary};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until execvp. putenv
    // keeps the pointer it is given, hence the writable copy in settings made before the fork.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::vector<std::string> settings = environment;
    pid = fork();
    if (pid == 0) {
        // In the child, _exit skips the parent's exit handlers and buffered output; 126 and 127
        // follow the shell's codes for a folder it cannot enter and a program that could not run.
        // The relative stdout.txt lands in the game folder only because chdir comes first.
        if (chdir(gameFolder.c_str()) != 0) _exit(126);
        std::freopen("stdout.txt", "w", stdout);
        std::freopen("stderr.txt", "w", stderr);
        for (std::string& setting : settings) putenv(&setting[0]);
        execvp("timeout", argv.data());
        _exit(127);
    }
}

bool EngineRun::isRunning() {
    if (pid <= 0 || exited) return false;
    int status;
    // WNOHANG returns 0 while the child runs. A child can be reaped only once, so exited and
    // exitCode cache the result; a signal is reported as 128 plus its number, so the KILL from
    // timeout gives 137.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

bool EngineRun::waitForOutput(const std::string& text, double timeoutSeconds) {
    // The waited counter adds only the sleeps, so the real wait is somewhat longer. The second
    // search after the child has ended catches text written just before its exit.
    for (double waited = 0; waited < timeoutSeconds; waited += 0.05) {
        if (output().find(text) != std::string::npos) return true;
        if (!isRunning()) return output().find(text) != std::string::npos;
        pause(0.05);
    }
    return false;
}

bool EngineRun::startCommittedGame(const std::string& name) {
    runCommand("cp -r " CUBIST_SOURCE_DIR "/games/" + name + "/. " + quote(gameFolder));
    start();
    return waitForOutput("================ Initialized, first draw ...\n") && waitForWindow();
}

bool EngineRun::waitForWindow(double timeoutSeconds) {
    // The engine's window is the only visible top-level window with an empty title.
    std::string root = runCommand("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
    unsigned long rootId = std::strtoul(root.c_str(), nullptr, 16);
    for (double waited = 0; waited < timeoutSeconds; waited += 0.1) {
        if (!isRunning()) return false;
        // The pattern '^$' matches only empty names, and --maxdepth 1 keeps the search to the
        // root's direct children.
        std::istringstream ids(runCommand("xdotool search --maxdepth 1 --onlyvisible --name '^$' 2>/dev/null"));
        unsigned long id;
        while (ids >> id) {
            if (id != rootId) {
                window = id;
                // Without a window manager the keyboard focus follows the pointer.
                mouseMove(10, 10);
                return true;
            }
        }
        pause(0.1);
    }
    return false;
}

int EngineRun::waitForExit(double timeoutSeconds) {
    for (double waited = 0; waited < timeoutSeconds; waited += 0.05) {
        // Not running with exited still false means the engine was never started, so -1 is
        // returned.
        if (!isRunning()) return exited ? exitCode : -1;
        pause(0.05);
    }
    // Once the time is up the child is killed and reaped, and the result is marked, so the
    // destructor does not signal it again.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    exited = true;
    exitCode = -1;
    return -1;
}

void EngineRun::key(const std::string& keyName) const { runCommand("xdotool key " + quote(keyName)); }
void EngineRun::keyDown(const std::string& keyName) const { runCommand("xdotool keydown " + quote(keyName)); }
void EngineRun::keyUp(const std::string& keyName) const { runCommand("xdotool keyup " + quote(keyName)); }

void EngineRun::mouseMove(int x, int y) const {
    runCommand("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
               std::to_string(y));
}

void EngineRun::click(int button) const { runCommand("xdotool click " + std::to_string(button)); }

Picture EngineRun::screenshot(const std::string& name) const {
    std::string path = gameFolder + "/" + name + ".png";
    runCommand("import -window root " + quote(path));
    return readPicture(path);
}

Picture readPicture(const std::string& path) {
    Picture picture;
    std::istringstream size(runCommand("identify -format '%w %h' " + quote(path)));
    size >> picture.width >> picture.height;
    std::string bytes = runCommand("convert " + quote(path) + " -depth 8 rgb:-");
    picture.rgb.assign(bytes.begin(), bytes.end());
    // A size that disagrees with the bytes, for example when identify fails and leaves 0 x 0,
    // resets the picture to an empty one, so callers check width > 0.
    if (picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) picture = Picture();
    return picture;
}

void Picture::pixel(int x, int y, int out[3]) const {
    // Outside the picture all three channels read -1, a value no 8-bit channel has. Inside, the
    // offset is (y * width + x) * 3: (2, 1) in a 4-wide picture starts at byte 18.
    out[0] = out[1] = out[2] = -1;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    for (int i = 0; i < 3; ++i) out[i] = p[i];
}

// Each call re-reads the whole file, so it holds everything written so far.
std::string EngineRun::output() const { return readFile("stdout.txt"); }
std::string EngineRun::errors() const { return readFile("stderr.txt"); }
