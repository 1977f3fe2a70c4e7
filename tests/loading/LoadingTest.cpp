// A program that loads the library with dlopen, as a plug-in host does, beside other
// libraries: one with initial-exec TLS (which takes from glibc's small reserve of static
// TLS) loads before and after the library starts, and loading, using and unloading the
// library again and again loads nothing anew and leaves no thread behind.
#include "common/ProcessState.h"
#include "vexa.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// The library loaded with dlopen, and the functions the tests call.
struct Library {
    void* handle = nullptr;
    decltype(&vexaInitialize) initialize = nullptr;
    decltype(&vexaShutdown) shutdown = nullptr;
    decltype(&vexaDgemm) dgemm = nullptr;

    Library() {
        handle = dlopen(VEXA_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        initialize = reinterpret_cast<decltype(initialize)>(dlsym(handle, "vexaInitialize"));
        shutdown = reinterpret_cast<decltype(shutdown)>(dlsym(handle, "vexaShutdown"));
        dgemm = reinterpret_cast<decltype(dgemm)>(dlsym(handle, "vexaDgemm"));
    }
    bool loaded() const { return handle && initialize && shutdown && dgemm; }
};

bool libraryLoaded() {
    void* handle = dlopen(VEXA_TEST_LIBRARY, RTLD_NOLOAD | RTLD_LAZY);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

std::string loadError() {
    const char* error = dlerror();
    return error ? error : "";
}

// C := A B^T - C / 2 for random matrices of order 300 (work for the device's workers),
// through the library; the largest difference from the product computed here, in units of
// n * eps * max |C|.
double productError(const Library& library) {
    const int n = 300;
    std::vector<double> a(std::size_t(n) * n), b(a.size()), c(a.size());
    srand(7);
    for (auto* v : {&a, &b, &c})
        for (double& x : *v) x = 2.0 * rand() / RAND_MAX - 1.0;
    std::vector<double> expected = c;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int l = 0; l < n; ++l) sum += a[i + std::size_t(l) * n] * b[j + std::size_t(l) * n];
            expected[i + std::size_t(j) * n] = sum - 0.5 * expected[i + std::size_t(j) * n];
        }
    if (library.dgemm('N', 'T', n, n, n, 1.0, a.data(), n, b.data(), n, -0.5, c.data(), n) != vexaNoError)
        return std::numeric_limits<double>::infinity();
    double error = 0, norm = 1;
    for (std::size_t i = 0; i < c.size(); ++i) {
        error = std::max(error, std::abs(c[i] - expected[i]));
        norm = std::max(norm, std::abs(expected[i]));
    }
    return error / (norm * n * std::numeric_limits<double>::epsilon());
}

TEST(Loading, InitialExecTlsLibraryLoadedBeforeTheLibraryStarts) {
    void* tls = dlopen(VEXA_TEST_TLS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(tls, nullptr) << loadError();
    Library library;
    ASSERT_TRUE(library.loaded()) << loadError();
    ASSERT_EQ(library.initialize(), vexaNoError);
    EXPECT_LE(productError(library), 4.0);
    library.shutdown();
}

TEST(Loading, InitialExecTlsLibraryLoadedAfterTheLibraryStarted) {
    Library library;
    ASSERT_TRUE(library.loaded()) << loadError();
    ASSERT_EQ(library.initialize(), vexaNoError);
    EXPECT_LE(productError(library), 4.0);
    void* tls = dlopen(VEXA_TEST_TLS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(tls, nullptr) << loadError();
    library.shutdown();
}

// The threads left after a round are the device's workers and the null stream's thread (a
// stream's own thread ends with the stream). The library and its platform stay loaded once
// loaded (those threads run for the life of the process), and loading the library again
// finds them: no object is loaded twice or anew, and no thread is added.
TEST(Loading, LoadingAgainLeavesNothingBehind) {
    int threadsAfterFirst = 0;
    std::vector<std::string> objectsAfterFirst;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Library library;
        ASSERT_TRUE(library.loaded()) << loadError();
        ASSERT_EQ(library.initialize(), vexaNoError);
        EXPECT_LE(productError(library), 4.0);
        library.shutdown();
        ASSERT_EQ(dlclose(library.handle), 0) << loadError();
        EXPECT_TRUE(libraryLoaded()) << "the library was unloaded";

        const std::vector<std::string> objects = vexatest::loadedObjects();
        EXPECT_EQ(std::set<std::string>(objects.begin(), objects.end()).size(), objects.size())
            << "an object loaded twice";
        if (round == 0) {
            threadsAfterFirst = vexatest::threadCount();
            objectsAfterFirst = objects;
        } else {
            EXPECT_EQ(vexatest::threadCount(), threadsAfterFirst);
            EXPECT_EQ(objects, objectsAfterFirst);
        }
    }
}

// The executor switch of the platform's tests is no concern of a program that uses the
// library: the platform reads no environment, so a name of no executor changes nothing.
TEST(Loading, TheTestsExecutorSwitchLeavesTheProgramAlone) {
    setenv("GPUSIM_EXECUTOR", "no such executor", 1);
    Library library;
    ASSERT_TRUE(library.loaded()) << loadError();
    ASSERT_EQ(library.initialize(), vexaNoError);
    EXPECT_LE(productError(library), 4.0);
    library.shutdown();
}

}  // namespace
