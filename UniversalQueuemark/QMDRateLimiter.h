#pragma once

#include "UniversalQueuemark/QMKException.h"
#include "platform/base/Object.h"

#include <cstdint>

namespace pf {
class DispatchQueue;
}

// A token bucket: an operation may run when a token can be taken; one token comes back every
// `rate` seconds, up to `burst`. Any thread may call it; one serial queue ("QMDRateLimiterAccess")
// orders the calls with the refills. Nothing in the program throttles with one yet.
class QMDRateLimiter final : public pf::Object {
    struct Key {
        explicit Key() = default;
    };

public:
    // A full bucket whose refills start now. A rate of 0 (refilling without pause) throws
    // std::invalid_argument.
    static pf::Ref<QMDRateLimiter> initWithRateBurst(uint32_t rate, uint32_t burst);
    // Throws a QMKException "QMDRateLimiter": a limiter needs its rate and burst (defined here
    // for the reason QMKChannel::init gives).
    [[noreturn]] static void init() {
        throw QMKException("QMDRateLimiter", "-init not supported. Use -initWithRate:burst: instead");
    }

    QMDRateLimiter(Key, uint32_t rate, uint32_t burst);

    // Takes a token: true when there was one.
    bool doOperation();
    uint32_t rate() const;
    // Restarts the refills at the new interval (the first at once); 0 throws std::invalid_argument.
    void setRate(uint32_t rate);
    uint32_t burst() const;
    // Tokens above the new capacity stay until they are taken.
    void setBurst(uint32_t burst);

private:
    ~QMDRateLimiter() override;
    bool _claimToken();
    void _addToken();
    // Under the access queue: a new series of refills, the first now.
    void restartTimer();
    void scheduleRefill(uint64_t generation, uint32_t rate);

    const pf::Ref<pf::DispatchQueue> _accessQueue;
    uint32_t _rate;
    uint32_t _burst;
    uint32_t _tokens;
    // Counts timer restarts: a refill of an earlier series does nothing.
    uint64_t _timerGeneration = 0;
};
