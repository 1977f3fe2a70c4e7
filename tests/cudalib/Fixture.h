// Common set-up of the memory-layer tests: a fresh simulated platform and a started
// library; device memory is compared before and after each test.
#ifndef VEXA_TESTS_CUDALIB_FIXTURE_H
#define VEXA_TESTS_CUDALIB_FIXTURE_H

#include "common/LibraryFixture.h"

namespace vexatest {

// The memory-layer tests count platform calls from start-up on.
class LibraryTest : public StartedLibrary {
protected:
    void afterStart() override { gpusim::control::reset(); }
};

}  // namespace vexatest

#endif
