/*
 * Implements a token bucket whose state is touched only on the serial access queue once the
 * limiter is built. Callers take tokens synchronously, while a chain of one-shot timers puts them
 * back, each firing scheduling the next. Restarting the chain raises a generation number, which is
 * how firings of the previous chain are told apart and dropped.
 */
#include "UniversalQueuemark/QMDRateLimiter.h"

#include "platform/foundation/DispatchQueue.h"

#include <stdexcept>

namespace {

void requireRate(uint32_t rate) {
    if (rate == 0) throw std::invalid_argument("QMDRateLimiter: a rate of 0 refills without pause");
}

}  // namespace

pf::Ref<QMDRateLimiter> QMDRateLimiter::initWithRateBurst(uint32_t rate, uint32_t burst) {
    requireRate(rate);
    auto limiter = pf::make<QMDRateLimiter>(Key(), rate, burst);
    limiter->_accessQueue->sync([&] { limiter->restartTimer(); });
    return limiter;
}

QMDRateLimiter::QMDRateLimiter(Key, uint32_t rate, uint32_t burst)
    : _accessQueue(pf::DispatchQueue::serial("QMDRateLimiterAccess")), _rate(rate), _burst(burst), _tokens(burst) {}

QMDRateLimiter::~QMDRateLimiter() = default;

bool QMDRateLimiter::doOperation() {
    bool claimed = false;
    _accessQueue->sync([&] { claimed = _claimToken(); });
    return claimed;
}

bool QMDRateLimiter::_claimToken() {
    if (_tokens == 0) return false;
    --_tokens;
    return true;
}

void QMDRateLimiter::_addToken() {
    // The cap is tested only when adding. With 5 tokens left and the burst lowered to 2, nothing
    // is added until takers bring the count down to 1.
    if (_tokens < _burst) ++_tokens;
}

uint32_t QMDRateLimiter::rate() const {
    uint32_t rate = 0;
    _accessQueue->sync([&] { rate = _rate; });
    return rate;
}

void QMDRateLimiter::setRate(uint32_t rate) {
    requireRate(rate);
    _accessQueue->sync([&] {
        // An unchanged rate must leave the running series alone, because each restart adds a token
        // at once and repeated calls would otherwise refill the bucket.
        if (rate == _rate) return;
        _rate = rate;
        restartTimer();
    });
}

uint32_t QMDRateLimiter::burst() const {
    uint32_t burst = 0;
    _accessQueue->sync([&] { burst = _burst; });
    return burst;
}

void QMDRateLimiter::setBurst(uint32_t burst) {
    _accessQueue->sync([&] { _burst = burst; });
}

void QMDRateLimiter::restartTimer() {
    uint64_t generation = ++_timerGeneration;
    // The first firing comes now, in order with the calls, so no operation taken just after
    // creation is given back by it.
    _addToken();
    scheduleRefill(generation, _rate);
}

void QMDRateLimiter::scheduleRefill(uint64_t generation, uint32_t rate) {
    // The pending timer holds only a weak reference, so it does not keep the limiter alive; once
    // the limiter is gone the chain ends.
    pf::Weak<QMDRateLimiter> weakThis(this);
    pf::DispatchQueue::global()->after(rate, [weakThis, generation, rate] {
        auto strong = weakThis.strongRef();
        if (!strong) return;
        strong->_accessQueue->async([strong, generation, rate] {
            // Tested on the access queue, where the generation is also raised, so a firing already
            // under way when the rate changes adds nothing and schedules nothing.
            if (generation != strong->_timerGeneration) return;
            strong->_addToken();
            strong->scheduleRefill(generation, rate);
        });
    });
}
