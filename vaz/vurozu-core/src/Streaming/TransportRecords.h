#pragma once

#include "vaz/vurozu-core/src/Streaming/AseUrl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::ase {

class ManifestUrl;

// A transport time in microseconds; all ones is a time that has not occurred (a response that
// never came).
class AseTimeVal {
public:
    static constexpr int64_t INFINITE = -1;

    AseTimeVal() = default;
    explicit AseTimeVal(int64_t microseconds) : us_(microseconds) {}

    int64_t us() const { return us_; }
    bool isInfinite() const { return us_ == INFINITE; }

    // How long after `earlier` `later` came: infinite when only `later` never came (the wait has
    // no end), 0 when neither or only `earlier` never came, and never negative.
    static AseTimeVal elapsed(const AseTimeVal& later, const AseTimeVal& earlier) {
        if (later.isInfinite()) return earlier.isInfinite() ? AseTimeVal(0) : AseTimeVal();
        if (earlier.isInfinite() || earlier.us_ > later.us_) return AseTimeVal(0);
        return AseTimeVal(later.us_ - earlier.us_);
    }

private:
    int64_t us_ = INFINITE;
};

// The bytes asked for; last is -1 for "to the end".
struct ByteRange {
    int64_t first = 0;
    int64_t last = -1;
};

// One HTTP request of the streaming engine as it went on the wire.
struct HttpAttempt {
    int tcpId = 0;
    // What the engine asked for, and what it ended up fetching (after redirects).
    std::shared_ptr<const ManifestUrl> requested;
    AseUrl fetched;
    ByteRange range;
    AseTimeVal requestTime;
    AseTimeVal responseTime;
    AseTimeVal finishTime;
    int bytesReceived = 0;
    int httpStatus = 0;
    // The engine's error code, 0 for none.
    int error = 0;
};

// Bandwidth samples over one stretch of a download: each lasts one interval, the last one up to
// the end time.
struct BwEntry {
    uint64_t startUs = 0;
    uint64_t endUs = 0;
    uint32_t intervalMs = 0;
    std::vector<uint32_t> samples;
};

}  // namespace duzuraz::ase
