// The least work worth a thread in force, and its test control.
#include "WorkCost.h"

#include "gpusim_control.h"

#include <atomic>

namespace gpusim {

namespace {
std::atomic<double> leastSeconds{kLeastThreadSeconds};
}  // namespace

double leastThreadSeconds() { return leastSeconds.load(std::memory_order_relaxed); }

namespace control {

void setLeastThreadSeconds(double seconds) {
    leastSeconds.store(seconds > 0 ? seconds : kLeastThreadSeconds, std::memory_order_relaxed);
}

}  // namespace control
}  // namespace gpusim
