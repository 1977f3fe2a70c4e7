// Runs a piece of a test in a forked child process and waits for it with a generous
// bound, so that a child that hangs fails the test instead of stalling it.
// This folder holds headers only: it is not a test program of its own.
#ifndef VEXA_TESTS_COMMON_CHILDPROCESS_H
#define VEXA_TESTS_COMMON_CHILDPROCESS_H

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace childprocess {

// The steps a child checks in turn: each returns true when it saw what it should.
struct Step {
    std::string name;
    std::function<bool()> check;
};

// Forks; the child runs the steps in order and ends through exit(), so that its static
// destructors and exit handlers run too, with 0 when every step passed and otherwise
// the one-based number of the first step that failed. The parent waits at most `bound`
// for it; a child still running then is killed and the test fails.
inline void expectChildPasses(const std::vector<Step>& steps, std::chrono::seconds bound = std::chrono::seconds(120)) {
#if defined(__SANITIZE_ADDRESS__)
    // This compiler's AddressSanitizer takes no lock of its allocator around fork: a child
    // forked while another thread (a device worker) is inside the allocator can block in
    // its first allocation, whatever the code under test does.
    GTEST_SKIP() << "fork with other threads running is not safe under AddressSanitizer";
#endif
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << "fork failed";
    if (child == 0) {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (!steps[i].check()) std::exit(static_cast<int>(i + 1));
        std::exit(0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        ASSERT_NE(done, -1) << "waitpid failed";
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child still runs after " << bound.count() << " s: it hangs";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const int code = WEXITSTATUS(status);
    EXPECT_EQ(code, 0) << "failed in the child: "
                       << (code >= 1 && code <= static_cast<int>(steps.size()) ? steps[code - 1].name : "exit code");
}

}  // namespace childprocess

#endif
