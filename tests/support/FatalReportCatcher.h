#pragma once
// Catches the fatal report in-process: while `catchFatalReport` runs its function, a report is
// thrown back to it instead of ending the process, so one test (or fuzzer) can feed thousands of
// damaged inputs through the real fatal paths. Needs a build with the report's hook
// (CUBIST_FATAL_HOOK: the unit tests and the fuzz targets).
#include "ErrorReport.h"

#include <optional>
#include <string>

struct CaughtFatalReport {
    std::string text;  // the whole report, as it would follow "ERROR : "
};

inline void throwFatalReport(const std::string& report) { throw CaughtFatalReport{report}; }

// The report's text when `run` ended in one, nothing when it returned normally.
template <typename Function>
std::optional<std::string> catchFatalReport(Function&& run) {
    struct Restore {
        void (*previous)(const std::string&);
        ~Restore() { fatalReportHook = previous; }
    } restore{fatalReportHook};
    fatalReportHook = throwFatalReport;
    try {
        run();
    } catch (const CaughtFatalReport& report) {
        return report.text;
    }
    return std::nullopt;
}
