#include "ui/widgets/KRXProxyViewController.h"

#include "media/model/GXMerchantInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>

namespace {

constexpr const char* kConnectingKey = "LumoraMusicStoreConnecting";

}  // namespace

KRXProxyViewController::KRXProxyViewController(Handler loadHandler, Handler loadCompletionHandler)
    : _loadHandler(std::move(loadHandler)), _loadCompletionHandler(std::move(loadCompletionHandler)) {}

KRXProxyViewController::~KRXProxyViewController() { invalidateSpinnerTimer(); }

void KRXProxyViewController::setViewAvailability(int32_t availability) {
    if (availability == _viewAvailability) return;
    changeValueForKey(kGXViewAvailabilityKey, [&] { _viewAvailability = availability; });
}

void KRXProxyViewController::invalidateSpinnerTimer() {
    if (!_spinnerTimer) return;
    _spinnerTimer->invalidate();
    _spinnerTimer = nullptr;
}

bool KRXProxyViewController::isOnStack() {
    GXControllerStack* stack = this->stack();
    if (!stack) return false;
    auto controllers = stack->controllers();
    return std::find(controllers.begin(), controllers.end(), pf::Ref<GXController>(this)) != controllers.end();
}

void KRXProxyViewController::wasPushed() {
    pf::Ref<KRXProxyViewController> protectedThis(this);
    GXViewController::wasPushed();
    _loadPerformed = false;
    _finished = false;
    if (!_loadHandler) return loadCompleted();
    pf::Weak<KRXProxyViewController> weakThis(this);
    invalidateSpinnerTimer();
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSpinnerDelay, false, [weakThis](pf::Timer* timer) {
            if (auto strong = weakThis.strongRef()) strong->_showSpinner(timer);
        });
    Handler load = _loadHandler;
    load(*this);
    if (_loadPerformed) return;
    setViewAvailability(GXViewAvailabilityLoading);
    setView(nullptr);
}

void KRXProxyViewController::_showSpinner(pf::Timer*) {
    _spinnerTimer = nullptr;
    setView(_waitContent());
}

pf::Ref<GXControl> KRXProxyViewController::_waitContent() {
    auto prompt = pf::make<GXWaitPromptControl>();
    std::string text = _merchant ? _merchant->localizedStringForKey(kConnectingKey) : std::string();
    if (!text.empty()) {
        if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(text);
        prompt->setPrompt(pf::AttributedString::withString(
            text, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    }
    return prompt;
}

void KRXProxyViewController::loadCompleted() {
    if (pf::Thread::isMainThread()) return loadCompletedOnMainThread();
    // The stack and the flags are the main thread's: the check waits for its turn there.
    pf::Ref<KRXProxyViewController> protectedThis(this);
    pf::RunLoop::performOnMainThread([protectedThis] { protectedThis->loadCompletedOnMainThread(); });
}

void KRXProxyViewController::loadCompletedOnMainThread() {
    if (_loadPerformed || _finished || !isOnStack()) return;
    invalidateSpinnerTimer();
    _loadPerformed = true;
    pf::Ref<KRXProxyViewController> protectedThis(this);
    pf::RunLoop::performOnMainThread([protectedThis] { protectedThis->_performLoadCompletion(); });
}

void KRXProxyViewController::_performLoadCompletion() {
    if (_finished) return;
    _finished = true;
    pf::Ref<KRXProxyViewController> protectedThis(this);
    if (_loadCompletionHandler) {
        Handler completion = _loadCompletionHandler;
        completion(*this);
        setViewAvailability(GXViewAvailabilityAvailable);
        return;
    }
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
}

void KRXProxyViewController::wasPopped() {
    pf::Ref<KRXProxyViewController> protectedThis(this);
    if (!_loadPerformed && !_finished) {
        _finished = true;
        invalidateSpinnerTimer();
        setViewAvailability(GXViewAvailabilityNotLoading);
        if (_cancelHandler) {
            Handler cancel = _cancelHandler;
            cancel(*this);
        }
    }
    GXViewController::wasPopped();
}
