// Cold start: the program is started on one core (taskset -c 0), headless, in folders of its own,
// and asked to print the monotonic time of its first painted frame and quit
// (TARVO_EXIT_AFTER_FIRST_FRAME=1). The time from just before the start to that frame is the
// iteration's time. The first iteration is a new user's first start; the others start again over
// the preferences it wrote. Needs `taskset` (util-linux).
//   build/bench/app/tarvo_app_bench [--benchmark_repetitions=N]
// The binary can be given with TARVO_BENCH_BINARY (default: the build's own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct StartResult {
    bool ok = false;
    std::int64_t firstFrameNs = 0;
    double msAfterMain = 0;
    std::string output;
};

// Starts the program on core 0 and reads its first-frame line.
StartResult startOnce(const std::string& binary, const std::vector<std::string>& environment) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"taskset", "-c", "0", binary};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    std::vector<char*> envp;
    for (auto& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "taskset", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    StartResult result;
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long stamp = 0;
    double ms = 0;
    const char* line = std::strstr(result.output.c_str(), "tarvo: first frame");
    if (line && std::sscanf(line, "tarvo: first frame %lf ms after start, at monotonic %lld ns", &ms, &stamp) == 2 &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.ok = true;
        result.firstFrameNs = stamp;
        result.msAfterMain = ms;
    }
    return result;
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    const char* fromEnvironment = std::getenv("TARVO_BENCH_BINARY");
    const std::string binary = fromEnvironment && *fromEnvironment ? fromEnvironment : TARVO_BINARY;
    char folderTemplate[] = "/tmp/tarvo-start-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string home = folder;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("TARVO_", 0) == 0 || entry.rfind("XDG_", 0) == 0)
            continue;
        environment.push_back(entry);
    }
    environment.insert(environment.end(), {"QT_QPA_PLATFORM=offscreen", "TARVO_EXIT_AFTER_FIRST_FRAME=1",
                                           "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                                           "XDG_STATE_HOME=" + home + "/state", "XDG_CACHE_HOME=" + home + "/cache",
                                           "TARVO_SIMULATED_LOCATION=60.1699,24.9384"});
    double totalAfterMain = 0;
    double fastest = 1e300;
    for (auto _ : state) {
        const std::int64_t before = monotonicNanoseconds();
        const StartResult result = startOnce(binary, environment);
        if (!result.ok) {
            state.SkipWithError(("no first-frame report: " + result.output).c_str());
            break;
        }
        const double seconds = static_cast<double>(result.firstFrameNs - before) / 1e9;
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds * 1e3);
        totalAfterMain += result.msAfterMain;
    }
    // The fastest start: the machine's own cost, least disturbed by other work on the core.
    state.counters["fastest_ms"] = fastest;
    state.counters["ms_main_to_frame"] = benchmark::Counter(totalAfterMain, benchmark::Counter::kAvgIterations);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
