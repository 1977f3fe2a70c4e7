// A child forked from a program that has started the library and computed with it gets
// an error from every call that needs the GPU, at once (never a hang), while the queries
// still answer, and exits normally; the parent goes on computing.
#include "common/ChildProcess.h"
#include "common/LibraryFixture.h"

#include "QueryTable.h"

#include <string>
#include <vector>

namespace {

class ForkTest : public vexatest::StartedLibrary {};

// C = A * I with the host form: exact, so the product is A itself.
vexaStatus multiplyByIdentity(int n, const std::vector<double>& a, std::vector<double>& c) {
    std::vector<double> identity(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i) * n + i] = 1.0;
    c.assign(a.size(), -1.0);
    return vexaDgemm('N', 'N', n, n, n, 1.0, a.data(), n, identity.data(), n, 0.0, c.data(), n);
}

// The runtime's initialisation error, reported as a runtime error.
bool refused(vexaStatus status) {
    return status == vexaRuntimeError && vexaGetErrorInfo() == cudaErrorInitializationError;
}

TEST_F(ForkTest, AChildGetsAnInitialisationErrorAndExits) {
    const int n = 96;
    std::vector<double> a(static_cast<std::size_t>(n) * n), c;
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i % 17) - 8.0;
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    ASSERT_EQ(c, a);

    childprocess::expectChildPasses({
        {"vexaDgemm", [&] { return refused(multiplyByIdentity(n, a, c)); }},
        {"vexaInitialize", [] { return refused(vexaInitialize()); }},
        {"vexaDgemm after vexaInitialize", [&] { return refused(multiplyByIdentity(n, a, c)); }},
        {"vexaShutdown", [] {
             vexaShutdown();
             vexaShutdown();
             return true;
         }},
    });

    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    EXPECT_EQ(c, a);
}

// Every query answers in the child (status 0, error info 0, its output written), before
// and after a call that the child is refused.
TEST_F(ForkTest, QueriesAnswerInAChild) {
    const int n = 8;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 3.0), c;
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    const std::string deviceText = queryTable::deviceInfo();

    queryTable::Answers out;
    std::vector<childprocess::Step> steps;
    for (const char* when : {"first", "after a refused call"}) {
        for (const queryTable::Query& q : queryTable::queries(out, deviceText, cudaErrorInitializationError))
            steps.push_back({std::string(q.name) + ", " + when, [q, &out] {
                                 out.spoil();
                                 return q.call() == vexaNoError && vexaGetErrorInfo() == 0 && q.answered();
                             }});
        steps.push_back({"vexaDgemm", [&] { return refused(multiplyByIdentity(n, a, c)); }});
    }
    // Selection uses the device: refused (here already as in the parent, the device being
    // active for this thread).
    steps.push_back({"vexaSelectDevice", [] { return vexaSelectDevice(0) == vexaRuntimeError; }});
    childprocess::expectChildPasses(steps);
}

}  // namespace
