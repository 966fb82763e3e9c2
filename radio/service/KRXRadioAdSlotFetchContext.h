#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class KRXRadioAdSlot;

// One fetch of an ad slot: the slot, what to run when the fetch ends, and whether it has. The
// engine's answer and the time-out both end the fetch through it, on the main thread, and only
// the first one counts. It holds the slot until the engine has answered.
class KRXRadioAdSlotFetchContext final : public pf::Object {
public:
    using CompletionHandler = std::function<void()>;

    KRXRadioAdSlotFetchContext(pf::Ref<KRXRadioAdSlot> adSlot, CompletionHandler completionHandler);

    const pf::Ref<KRXRadioAdSlot>& adSlot() const { return _adSlot; }
    bool finished() const { return _finished; }

    // Null arrays are no ads. An answer after the fetch has ended gives its ads straight back.
    void finishFetchWithVisuallyEngagedAdsVisuallyDisengagedAds(const pf::Value& engaged, const pf::Value& disengaged);

    bool destroysOnMainThread() const override { return true; }

private:
    ~KRXRadioAdSlotFetchContext() override;

    const pf::Ref<KRXRadioAdSlot> _adSlot;
    CompletionHandler _completionHandler;
    bool _finished = false;
};
