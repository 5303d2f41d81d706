#pragma once
// The two tiers of failure. The fatal report (`reportError`, `ASSERT`, `ASSERT_MSG`,
// `FATAL_ERROR`) shows the report, writes it to stderr after "ERROR : " and exits with code 1.
// `showError` shows one message the same way and returns.
#include <string>

extern const char* programVersion;

// condition and message may each be null. Never returns.
[[noreturn]] void reportError(const char* file, const char* compileTime, const char* condition, int line,
                              const char* message);

void showError(const std::string& message);

#ifdef CUBIST_FATAL_HOOK
// Test and fuzz builds only: when set, reportError hands the report text to the hook before
// showing anything, so a harness can throw back to its loop instead of losing the process. A
// hook that returns lets the report go on to the exit.
extern void (*fatalReportHook)(const std::string& report);
#endif

// Development mode: while set, reportError first hands the failure to this function, which may
// throw to take the program back to the script that made it. Set only around script functions.
extern void (*recoverableReportHook)(const char* file, const char* condition, const char* message);

// The report text, without showing it (the tests read it).
std::string composeErrorReport(const char* file, const char* compileTime, const char* condition, int line,
                               const char* message);

// The report shows the condition exactly as written, and the engine's documented texts read
// "p != NULL": conditions keep NULL (and such texts as "this != NULL" below free functions), so
// do not modernise them to nullptr.
#define ASSERT(condition)                                                                 \
    do {                                                                                  \
        if (!(condition)) reportError(__FILE__, __TIME__, #condition, __LINE__, nullptr); \
    } while (0)

#define ASSERT_MSG(condition, message)                                                                         \
    do {                                                                                                       \
        if (!(condition)) reportError(__FILE__, __TIME__, #condition, __LINE__, std::string(message).c_str()); \
    } while (0)

#define FATAL_ERROR(message) reportError(__FILE__, __TIME__, nullptr, __LINE__, std::string(message).c_str())
