#pragma once

#include "ui/controllers/GXAsynchronousControllerViewLoading.h"
#include "ui/controllers/GXViewController.h"

#include <atomic>
#include <functional>

class GXMerchantInterface;

namespace pf {
class Timer;
}

// A placeholder screen pushed at once while a slow load runs (a channel's application, a photo
// collection). It shows nothing for 2 s, then a wait prompt, and hands over to its completion
// block once the load reports completion; popped before that, it runs its cancel block.
// loadCompleted may be called from any thread; everything else runs on the main thread.
class KRXProxyViewController final : public GXViewController,
                                     public GXAsynchronousControllerViewLoading {
public:
    using Handler = std::function<void(KRXProxyViewController& proxy)>;

    static constexpr double kSpinnerDelay = 2.0;

    KRXProxyViewController(Handler loadHandler, Handler loadCompletionHandler);

    GXMerchantInterface* merchant() const { return _merchant.get(); }
    void setMerchant(pf::IRef<GXMerchantInterface> merchant) { _merchant = std::move(merchant); }
    const Handler& cancelHandler() const { return _cancelHandler; }
    void setCancelHandler(Handler handler) { _cancelHandler = std::move(handler); }
    int32_t viewAvailability() const override { return _viewAvailability; }
    void setViewAvailability(int32_t availability);
    bool hasSpinnerTimer() const { return bool(_spinnerTimer); }

    void wasPushed() override;
    void wasPopped() override;
    // The loading code's report that the load is done; any thread, once.
    void loadCompleted();

    void _showSpinner(pf::Timer* timer);
    void _performLoadCompletion();

private:
    ~KRXProxyViewController() override;
    void loadCompletedOnMainThread();
    void invalidateSpinnerTimer();
    bool isOnStack();
    pf::Ref<GXControl> _waitContent();

    Handler _loadHandler;
    Handler _loadCompletionHandler;
    pf::Ref<pf::Timer> _spinnerTimer;
    bool _loadPerformed = false;
    // Set once the completion or the cancel block has run; neither runs after the other.
    bool _finished = false;
    pf::IRef<GXMerchantInterface> _merchant;
    Handler _cancelHandler;
    int32_t _viewAvailability = GXViewAvailabilityNotLoading;
};
