/*
 * Ends an ad slot fetch once, whichever of the engine's answer and the time-out comes first: that
 * call hands both sets to the slot and then runs the completion handler. The flag `_finished`
 * tells a later call that it came too late.
 */
#include "radio/service/KRXRadioAdSlotFetchContext.h"

#include "radio/service/KRXRadioAdSlot.h"

KRXRadioAdSlotFetchContext::KRXRadioAdSlotFetchContext(pf::Ref<KRXRadioAdSlot> adSlot, CompletionHandler completionHandler)
    : _adSlot(std::move(adSlot)), _completionHandler(std::move(completionHandler)) {}

KRXRadioAdSlotFetchContext::~KRXRadioAdSlotFetchContext() = default;

void KRXRadioAdSlotFetchContext::finishFetchWithVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged,
                                                                                      const pf::Value& disengaged) {
    // The handler may drop the last outside reference to this context, so one is held until the
    // call returns.
    pf::Ref<KRXRadioAdSlotFetchContext> protectedThis(this);
    if (_finished) {
        // The engine answered after the time-out: nobody will play these, and they must not stay
        // claimed.
        _adSlot->_didFinishUsingAdDictionaries(engaged);
        _adSlot->_didFinishUsingAdDictionaries(disengaged);
        return;
    }
    _finished = true;
    _adSlot->_didReceiveVisuallyEngagedAdsVisuallyDisengagedAds(engaged, disengaged);
    // The slot has its ads by now, so the handler can use them. Moving it into a local releases
    // what it captured when this call returns.
    if (CompletionHandler completion = std::move(_completionHandler)) completion();
}
