/*
 * Runs media opens and closes one at a time in the order they were queued. _queueRequest starts a
 * request when idle, _handleNextRequest takes the next one, and the facade's notification or a
 * timer ends the wait and moves on. _state is 1 while a title counts as open and 0 otherwise; it
 * decides whether a request is sent, refused or dropped. A non-null _currentRequest means busy,
 * and _awaitingResult tells whether a result still belongs to that request.
 */
#include "Duzuraz/KRXCarrowMediaAPIHelper.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"

#include <mutex>

namespace {

// The code the facade's errors give an open refused because a title is open.
constexpr int64_t kTitleAlreadyOpenCode = 145;

}  // namespace

KRXCarrowMediaAPIHelper::KRXCarrowMediaAPIHelper(SingletonKey) {
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {DuzurazDidMediaOpenNotification, DuzurazDidFailMediaOpenNotification})
        center->addObserverSelectorNameObject(this, &KRXCarrowMediaAPIHelper::_mediaOpenFinished, name, nullptr);
    for (const char* name : {DuzurazDidMediaCloseNotification, DuzurazDidFailMediaCloseNotification})
        center->addObserverSelectorNameObject(this, &KRXCarrowMediaAPIHelper::_mediaCloseFinished, name, nullptr);
}

void KRXCarrowMediaAPIHelper::mediaOpenURLParamsOpenFinishedHandler(const std::string& url, const pf::Value& params,
                                                                    KRXDuzurazMediaOpenRequest::Handler handler) {
    _queueRequest(pf::make<KRXDuzurazMediaOpenRequest>(url, params, std::move(handler)));
}

void KRXCarrowMediaAPIHelper::mediaClose() { _queueRequest(pf::make<KRXDuzurazMediaCloseRequest>()); }

void KRXCarrowMediaAPIHelper::_queueRequest(pf::Ref<pf::Object> request) {
    _queue.push_back(std::move(request));
    // While a finished handler runs, _currentRequest is still set, so a request queued from inside
    // it only joins the queue and is started after the handler returns.
    if (!_currentRequest) _handleNextRequest();
}

void KRXCarrowMediaAPIHelper::_handleNextRequest() {
    // A loop rather than recursion: a long run of requests served at once must not deepen the stack.
    for (;;) {
        stopWaiting();
        _currentRequest = nullptr;
        // Leaving with _currentRequest null marks the helper idle, which lets the next
        // _queueRequest start at once.
        if (_queue.empty()) return;
        _currentRequest = _queue.front();
        _queue.pop_front();
        if (pf::dynamicCast<KRXDuzurazMediaOpenRequest>(_currentRequest)) {
            if (_state == 0) {
                _handleOpenRequest();
                return;
            }
            auto open = pf::dynamicCast<KRXDuzurazMediaOpenRequest>(_currentRequest);
            // With a title open, a second open is answered here without reaching the facade. For
            // the queue open A, open B, close, close: A is sent, B gets code 145, the first close
            // is sent, and the second is dropped once _state is 0.
            if (open->openFinishedHandler)
                open->openFinishedHandler(DuzurazError::duzurazErrorWithCodeUnderlyingError(kTitleAlreadyOpenCode, nullptr),
                                          nullptr);
            continue;
        }
        // A close with nothing open falls through and the loop takes the next request, because the
        // facade would have no title to close.
        if (pf::dynamicCast<KRXDuzurazMediaCloseRequest>(_currentRequest) && _state == 1) {
            _handleCloseRequest();
            return;
        }
    }
}

void KRXCarrowMediaAPIHelper::_handleOpenRequest() {
    auto open = pf::dynamicCast<KRXDuzurazMediaOpenRequest>(_currentRequest);
    // The wait is set up before the facade is called: a result that arrives during the call would
    // otherwise find _awaitingResult false and be ignored, leaving the queue stuck.
    waitForResult(kOpenTimeout, &KRXCarrowMediaAPIHelper::openTimedOut);
    KRXCarrowFacadeCalls::shared()->mediaOpenParams(open->url, open->params);
}

void KRXCarrowMediaAPIHelper::_handleCloseRequest() {
    waitForResult(kCloseTimeout, &KRXCarrowMediaAPIHelper::closeTimedOut);
    KRXCarrowFacadeCalls::shared()->mediaClose();
}

void KRXCarrowMediaAPIHelper::_mediaOpenFinished(pf::Notification* notification) {
    _state = 1;
    auto open = pf::dynamicCast<KRXDuzurazMediaOpenRequest>(_currentRequest);
    // The result of an open that was given up on already: the title is open, nobody waits.
    if (!open || !_awaitingResult) return;
    // The wait ends before the handler runs, so neither the timer nor a repeated result can call
    // the same handler twice.
    stopWaiting();
    if (open->openFinishedHandler) open->openFinishedHandler(nullptr, notification);
    _handleNextRequest();
}

void KRXCarrowMediaAPIHelper::_mediaCloseFinished(pf::Notification* notification) {
    _state = 0;
    // A close result that no request waits for still updates _state above but must not advance the
    // queue.
    if (!pf::dynamicCast<KRXDuzurazMediaCloseRequest>(_currentRequest) || !_awaitingResult) return;
    _handleNextRequest();
}

void KRXCarrowMediaAPIHelper::waitForResult(double seconds, void (KRXCarrowMediaAPIHelper::*expired)()) {
    // Ends any earlier wait first, so at most one result timer is live.
    stopWaiting();
    _awaitingResult = true;
    _resultTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        seconds, false, [this, expired](pf::Timer*) { (this->*expired)(); });
}

void KRXCarrowMediaAPIHelper::stopWaiting() {
    _awaitingResult = false;
    if (_resultTimer) _resultTimer->invalidate();
    _resultTimer = nullptr;
}

void KRXCarrowMediaAPIHelper::openTimedOut() {
    auto open = pf::dynamicCast<KRXDuzurazMediaOpenRequest>(_currentRequest);
    // A timer that fires after its request was settled must do nothing, or the queue would skip a
    // request.
    if (!open || !_awaitingResult) return;
    _KRXLog(3, kKRXSystemLog, "DZX: No result of the open of %@ after %d s", open->url, int(kOpenTimeout));
    // The facade may still hold the title: counted as open, so the asset's end closes it.
    _state = 1;
    stopWaiting();
    if (open->openFinishedHandler)
        open->openFinishedHandler(
            pf::Error::errorWithDomainCodeUserInfo(KRXDuzurazMediaResolutionErrorDomain, kOpenTimedOutCode), nullptr);
    _handleNextRequest();
}

void KRXCarrowMediaAPIHelper::closeTimedOut() {
    if (!pf::dynamicCast<KRXDuzurazMediaCloseRequest>(_currentRequest) || !_awaitingResult) return;
    _KRXLog(3, kKRXSystemLog, "DZX: No result of the close after %d s", int(kCloseTimeout));
    // Counted as closed after the timeout, so the next queued open is sent rather than refused
    // with code 145.
    _state = 0;
    _handleNextRequest();
}

void KRXCarrowMediaAPIHelper::_resetForTesting() {
    stopWaiting();
    // Queued requests are discarded without calling their handlers, and the notification observers
    // stay registered.
    _queue.clear();
    _currentRequest = nullptr;
    _state = 0;
}
