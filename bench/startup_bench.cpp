// SPDX-License-Identifier: MIT
// Start-up cost of sheetsize beside `locale width height`, which answers the
// same question, and /bin/true, the floor for any dynamically linked program.
// Each iteration spawns and reaps all three in turn, with the same
// environment and stdout on /dev/null, so that drift in the machine's speed
// touches them alike. Reported: microseconds per spawn, and each over /bin/true.

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <ratio>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

namespace {

struct command {
    const char *label;
    std::vector<std::string> words;
};

// Spawns the command and waits for it; returns the time taken, or a
// negative value when it could not run or failed.
double run_ns(const std::vector<char *> &argv,
              char *const envp[],
              const posix_spawn_file_actions_t *actions)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void startup(benchmark::State &state)
{
    std::array<command, 3> commands = {{
        {.label = "true", .words = {"/bin/true"}},
        {.label = "locale", .words = {LOCALE_EXE, "width", "height"}},
        {.label = "sheetsize", .words = {SHEETSIZE_EXE}},
    }};
    std::array<std::vector<char *>, 3> argvs;
    for (size_t i = 0; i < commands.size(); ++i) {
        auto &words = commands[i].words;
        argvs[i].assign(words.size() + 1, nullptr);
        // cppcheck-suppress constParameterReference ; spawn's argv is char *, so word is not const
        const auto to_arg = [](std::string &word) { return word.data(); };
        std::ranges::transform(words, argvs[i].begin(), to_arg);
    }
    std::string locpath = "LOCPATH=" LOCALE_DIR;
    std::string lc_all = "LC_ALL=en_US.UTF-8";
    char *envp[] = {locpath.data(), lc_all.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::array<double, 3> total_ns{};
    for ([[maybe_unused]] auto _ : state) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const double ns = run_ns(argvs[i], envp, &actions);
            if (ns < 0) {
                // NOLINTNEXTLINE(readability-redundant-string-cstr): before 1.8 it takes a char *
                state.SkipWithError((std::string("cannot run ") + commands[i].label).c_str());
                break;
            }
            total_ns[i] += ns;
        }
    }
    posix_spawn_file_actions_destroy(&actions);

    const auto iterations = static_cast<double>(state.iterations());
    for (size_t i = 0; i < commands.size(); ++i) {
        state.counters[std::string(commands[i].label) + "_us"] = total_ns[i] / iterations / 1000;
        if (i > 0)
            state.counters[std::string(commands[i].label) + "_vs_true"] = total_ns[i] / total_ns[0];
    }
}

} // namespace

BENCHMARK(startup)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
