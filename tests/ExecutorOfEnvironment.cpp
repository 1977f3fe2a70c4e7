// Every test program that links the platform runs under the executor that GPUSIM_EXECUTOR
// names (scripts/test.sh runs the suite under each). A name the controls do not know ends
// the program with a message, so that its tests fail rather than quietly test another
// executor (a failure in the environment's set-up would only skip them).
#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class ExecutorOfEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (gpusim::control::useExecutorOfEnvironment()) return;
        std::fprintf(stderr, "unknown GPUSIM_EXECUTOR \"%s\" (eager, deferred or concurrent)\n",
                     std::getenv("GPUSIM_EXECUTOR"));
        std::exit(EXIT_FAILURE);
    }
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new ExecutorOfEnvironment);

}  // namespace
