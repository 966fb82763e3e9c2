#pragma once

// One DACP request answered when a data query completes: the request's one reference, given up
// by whichever comes first, the answer of the query's completion or the time-out (500). Main
// thread. Also the argument readers the request files share.

#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataQuery.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerRequestReference.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

class KRXServerDACPPendingAnswer final : public pf::Object {
public:
    // The status to answer, or 0 to answer later through finish().
    using Answer = std::function<int32_t(KRXDataQuery* query, const pf::Ref<KRXServerDACPPendingAnswer>& pending)>;
    static constexpr double kQueryTimeout = 30.0;

    // `mimeType` null: the answers carry none.
    KRXServerDACPPendingAnswer(KRXServerRequest* request, Answer answer,
                               const char* mimeType = "application/x-dmap-tagged")
        : _reference(request), _answer(std::move(answer)), _mimeType(mimeType) {}

    // Submits the query; its completion answers.
    void start(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query) {
        pf::Ref<KRXServerDACPPendingAnswer> self(this);
        query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(self)), "LMServerRequest");
        query->setCompletionFnContext(&KRXServerDACPPendingAnswer::completed, nullptr);
        armTimeout();
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
    }
    // For an answer that comes from elsewhere than a query's completion.
    void armTimeout() {
        if (_timeout) return;
        pf::Ref<KRXServerDACPPendingAnswer> self(this);
        // The timer keeps the answer alive too, so a query the client drops still gets one;
        // finishing breaks the cycle.
        _timeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kQueryTimeout, false, [self](pf::Timer*) { self->finish(500); });
    }

    void finish(int32_t status) {
        if (!_reference) return;
        if (_timeout) _timeout->invalidate();
        _timeout = nullptr;
        KRXServerDACPRequestHandler::respond(_reference.get(), status, {}, _mimeType);
        _reference.reset();
    }
    void setMimeType(const char* mimeType) { _mimeType = mimeType; }
    bool answered() const { return !_reference; }
    KRXServerRequest* request() const { return _reference.get(); }

private:
    ~KRXServerDACPPendingAnswer() override = default;
    static void completed(KRXDataQuery* query, void*) {
        auto pending = query->objectForKey("LMServerRequest").objectValueAs<KRXServerDACPPendingAnswer>();
        query->setObjectForKey(pf::Value(), "LMServerRequest");
        if (!pending || !pending->_reference) return;
        if (int32_t status = pending->_answer(query, pending)) pending->finish(status);
    }

    KRXServerRequestReference _reference;
    Answer _answer;
    const char* _mimeType;
    pf::Ref<pf::Timer> _timeout;
};

// A DACP flag: "1", "true" or "yes".
inline bool KRXServerDACPArgumentIsTrue(const pf::Value& value) {
    const std::string& text = value.stringValue();
    return text == "1" || text == "true" || text == "yes";
}

// A whole decimal number (with an optional sign), or none.
inline std::optional<int64_t> KRXServerDACPWholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0') return std::nullopt;
    return int64_t(value);
}
