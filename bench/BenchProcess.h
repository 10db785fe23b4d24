#pragma once
// What the benches share: a clock and running a helper program (qpdf, mutool) without a shell.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program with an argument list, its output thrown away; its exit code, or -1 when it
// did not start or did not exit by itself.
inline int RunForCode(const std::vector<std::string>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True on exit code 0.
inline bool Run(const std::vector<std::string>& argv)
{
    return RunForCode(argv) == 0;
}

// A document of exactly `wanted` pages made of the files' pages, repeated, written by qpdf to
// `out`; empty on failure.
inline std::string JoinPages(const std::vector<std::string>& files, const std::vector<int>& counts, int wanted,
                             const std::string& out)
{
    std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
    int total = 0;
    const bool any = std::any_of(counts.begin(), counts.end(), [](int c) { return c > 0; });
    for (size_t round = 0; any && !files.empty() && total < wanted; ++round) {
        const size_t i = round % files.size();
        if (i >= counts.size() || counts[i] <= 0)
            continue;
        const int take = std::min(counts[i], wanted - total);
        argv.push_back(files[i]);
        argv.push_back("1-" + std::to_string(take));
        total += take;
    }
    if (total != wanted)
        return std::string();
    argv.insert(argv.end(), {"--", out});
    return Run(argv) ? out : std::string();
}

} // namespace bench
