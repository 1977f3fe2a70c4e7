// A recorder between the bridge and a few host routines: the test program defines
// those routines itself, notes how each was called and then forwards to the host
// library's own (or, when told to, answers in its place). It shows what the bridge
// hands the host routine: the workspace query and sizes, work pointers and letters.
// Recorded routines: xGEQRF, xORMQR/xUNMQR, xORMTR/xUNMTR, xLARFB, xLASQ1, xGESVD.
#ifndef VEXA_TESTS_HOSTLAPACK_HOSTROUTINERECORDER_H
#define VEXA_TESTS_HOSTLAPACK_HOSTROUTINERECORDER_H

#include <optional>
#include <string>
#include <vector>

namespace hostlapack_test {

struct RecordedCall {
    std::string routine;  // lower-case symbol, e.g. "cunmqr_"
    int lwork;            // lwork or ldwork; 0 where the routine has neither
    bool workIsNull;
    bool rworkIsNull;     // complex GESVD only
    char trans;           // 0 where the routine has no trans
};

struct Recorder {
    bool armed = false;
    std::vector<RecordedCall> calls;
    // When set, a workspace query is answered with this value (info 0), the host
    // routine not being called.
    std::optional<double> queryAnswer;
    // When set, every recorded call returns this info without calling the host routine.
    std::optional<int> forcedInfo;
};

// The recorder, cleared and armed for the life of a RecorderScope.
Recorder& recorder();

class RecorderScope {
public:
    RecorderScope() {
        recorder() = Recorder{};
        recorder().armed = true;
    }
    ~RecorderScope() { recorder() = Recorder{}; }
    RecorderScope(const RecorderScope&) = delete;
    RecorderScope& operator=(const RecorderScope&) = delete;
};

}  // namespace hostlapack_test

#endif
