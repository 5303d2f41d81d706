// Runs the benchmarks, then prints one table of the figures we track, each against its baseline
// (a plain program doing the same work, or a budget), and writes it as JSON when asked:
//   cubist_bench [benchmark flags] [--smoke] [--table-json=PATH]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// What we compare: a benchmark against another's time, or against a budget in milliseconds. Times
// are CPU times (this machine is shared, and waiting is not our work), except for the start-up,
// which is the wall time a user waits.
struct Comparison {
    const char* figure;
    const char* baseline;  // a benchmark, or null for the budget
    double budgetMs;
    double target;  // the ratio figure / baseline we aim to stay under
    const char* what;
    bool isWallTime = false;
};

const Comparison COMPARISONS[] = {
    {"BM_DemoShadowsForAllRegions", "BM_DemoShadowsForAllRegionsFaithful", 0., 0.05,
     "shadows of the demo world, against the plain computation"},
    {"BM_ShadowsForAllRegions", "BM_ShadowsForAllRegionsFaithful", 0., 0.05,
     "shadows of a generated world, against the plain computation"},
    {"BM_WorldLoadIntoEmpty100k", "BM_WorldRawRead", 0., 3., "world load at start, against one read"},
    {"BM_WorldLoad100k", "BM_WorldRawRead", 0., 3., "world reload over a world, against one read"},
    {"BM_WorldSave100k", "BM_WorldRawWrite", 0., 3., "world save, against one write"},
    {"BM_EditOneAggregateThenDraw", nullptr, 2., 1., "one edit and the next frame, against 2 ms"},
    {"BM_DemoFrame", "BM_DemoFrameMinimal", 0., 1.2, "demo frame, against a plain loop over its buffers"},
    {"BM_DemoFrame", "BM_DemoFramePlain", 0., 0.33, "demo frame, against drawing everything blended"},
    {"BM_DemoStartUp", nullptr, 1000., 1., "demo start to its first frame, against 1 s", true},
};

// Keeps each run's time in milliseconds, by the benchmark's base name, as the console shows them.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpuMilliseconds, wallMilliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double toMilliseconds = 1000. / benchmark::GetTimeUnitMultiplier(run.time_unit);
            cpuMilliseconds[baseName(run.benchmark_name())] = run.GetAdjustedCPUTime() * toMilliseconds;
            wallMilliseconds[baseName(run.benchmark_name())] = run.GetAdjustedRealTime() * toMilliseconds;
        }
    }

private:
    // "BM_X/min_time:3.000/process_time" is BM_X.
    static std::string baseName(const std::string& name) { return name.substr(0, name.find('/')); }
};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 100. ? "%.0f" : v >= 1. ? "%.2f" : "%.4f", v);
    return text;
}

// The benchmarks work in folders of their own: a relative path names a file where the program
// started.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

// Each benchmark once or a few times (those with their own time or count keep it): a check that
// every one still runs and the table is written, not a measurement.
char smokeMinTime[] = "--benchmark_min_time=0";

}  // namespace

int main(int argc, char** argv) {
    std::string jsonPath;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const char* flag = "--table-json=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            jsonPath = absolutePath(argv[i] + std::strlen(flag));
        else if (std::strcmp(argv[i], "--smoke") == 0)
            args.push_back(smokeMinTime);
        else
            args.push_back(argv[i]);
    }
    int nbArgs = static_cast<int>(args.size());
    benchmark::Initialize(&nbArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nbArgs, args.data())) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-30s %12s %12s %8s %8s  %s\n", "figure", "ms", "baseline ms", "ratio", "target", "what");
    std::string json = "[\n";
    for (const Comparison& c : COMPARISONS) {
        const std::map<std::string, double>& times =
            c.isWallTime ? reporter.wallMilliseconds : reporter.cpuMilliseconds;
        const auto figure = times.find(c.figure);
        if (figure == times.end()) continue;
        double baseline = c.budgetMs;
        if (c.baseline) {
            const auto found = times.find(c.baseline);
            if (found == times.end()) continue;
            baseline = found->second;
        }
        const double ratio = figure->second / baseline;
        std::printf("%-30s %12s %12s %8s %8s  %s%s\n", c.figure, number(figure->second).c_str(),
                    number(baseline).c_str(), number(ratio).c_str(), number(c.target).c_str(), c.what,
                    ratio <= c.target ? "" : "  (over target)");
        if (json.size() > 2) json += ",\n";
        json += "  {\"name\": \"" + std::string(c.figure) + "\", \"ms\": " + number(figure->second) +
                ", \"baseline\": \"" + (c.baseline ? c.baseline : "budget") +
                "\", \"baselineMs\": " + number(baseline) + ", \"ratio\": " + number(ratio) +
                ", \"target\": " + number(c.target) + "}";
    }
    json += "\n]\n";
    if (!jsonPath.empty()) {
        std::ofstream out(jsonPath);
        out << json;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
            return 1;
        }
    }
    return 0;
}
