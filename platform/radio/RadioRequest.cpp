/*
 * Carries a request from its start to its completion: begin marks it running and queues it on a
 * serial queue shared by all requests, finish picks the answer and publishes it, and a pool thread
 * then runs the completion. The count of cancels read in begin travels along and is compared
 * before publishing and again before the completion, so a cancelled start ends without either.
 */
#include "platform/radio/RadioRequest.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXLog.h"

namespace {

pf::Ref<pf::DispatchQueue> frameworkQueue() {
    // Never freed, so the queue stays usable for code that still runs while static objects are
    // destroyed at exit.
    static auto* queue = new pf::Ref<pf::DispatchQueue>(pf::DispatchQueue::serial("com.zelto.radio"));
    return *queue;
}

}  // namespace

int64_t RadioRequest::status() const {
    std::lock_guard lock(_mutex);
    return _status;
}

int64_t RadioRequest::errorCode() const {
    std::lock_guard lock(_mutex);
    return _errorCode;
}

bool RadioRequest::isCompleted() const {
    std::lock_guard lock(_mutex);
    return _completed;
}

pf::Ref<pf::Error> RadioRequest::error() const {
    std::lock_guard lock(_mutex);
    if (_status == kRadioRequestStatusCompleted) return nullptr;
    // A failure without a code still gets a non-zero one: status 3 with code 0 gives an error with
    // code 1.
    return pf::make<pf::Error>(kRadioErrorDomain, _errorCode ? _errorCode : 1);
}

void RadioRequest::cancel() {
    // _delivery comes before _mutex, as in finish's last block. It makes cancel wait for a
    // completion running on another thread; being recursive, it lets a completion cancel its own
    // request.
    std::lock_guard delivery(_delivery);
    std::lock_guard lock(_mutex);
    ++_cancels;
    _running = false;
}

void RadioRequest::waitUntilStartsReachedTheServiceForTesting() {
    // The queue is serial: a block behind the starts runs after all of them.
    frameworkQueue()->sync([] {});
}

void RadioRequest::begin(Completion completion) {
    uint64_t cancels;
    {
        std::lock_guard lock(_mutex);
        if (_running) {
            _KRXLog(4, "Radio", "%s started while running; ignored", requestClass());
            return;
        }
        _running = true;
        _completed = false;
        cancels = _cancels;
    }
    pf::Ref<RadioRequest> self(this);
    frameworkQueue()->async([self, cancels, completion = std::move(completion)] {
        auto& service = pf::RadioServiceStandIn::shared();
        service.note(self->requestClass(), self->settings());
        auto outcome = service.takeOutcome(self->requestClass());
        double delay = outcome ? (*outcome)["delay"].doubleValue() : 0;
        if (delay > 0)
            frameworkQueue()->after(delay, [self, outcome, cancels, completion] { self->finish(outcome, cancels, completion); });
        else
            self->finish(outcome, cancels, completion);
    });
}

void RadioRequest::finish(std::optional<pf::Value> outcome, uint64_t cancels, Completion completion) {
    auto& service = pf::RadioServiceStandIn::shared();
    Answer answer;
    if (outcome && outcome->containsKey("status"))
        answer = {(*outcome)["status"].intValue(), (*outcome)["errorCode"].intValue()};
    else if (!service.hasFixture())
        answer = {kRadioRequestStatusFailed, 1};
    else
        answer = execute(service);
    // Comes after execute, which may reset the fields that these extras fill.
    if (outcome) applyScriptedExtras(*outcome);
    {
        std::lock_guard lock(_mutex);
        if (_cancels != cancels) return;
        _status = answer.status;
        _errorCode = answer.errorCode;
        _running = false;
        _completed = true;
    }
    pf::Ref<RadioRequest> self(this);
    pf::DispatchQueue::global()->async([self, cancels, completion] {
        std::lock_guard delivery(self->_delivery);
        {
            std::lock_guard lock(self->_mutex);
            // A cancel may have come since finish compared the counts. _mutex is free again before
            // the completion runs, as that may read the status or start anew.
            if (self->_cancels != cancels) return;
        }
        if (completion) completion();
    });
}
