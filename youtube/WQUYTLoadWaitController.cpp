#include "youtube/WQUYTLoadWaitController.h"

#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "youtube/WQUYTVideoPlaybackAspect.h"

WQUYTLoadWaitController::WQUYTLoadWaitController(pf::IWeak<WQUYTPlayerControlling> delegate)
    : GXTextWithSpinnerController("", GXLocalizedString("YTLoadingPlaylistVideos")), _delegate(std::move(delegate)) {}

WQUYTLoadWaitController::~WQUYTLoadWaitController() = default;

void WQUYTLoadWaitController::pop() {
    if (_internalPop) return;
    _internalPop = true;
    // This screen, not whatever came to stand above it.
    if (GXControllerStack* onStack = stack()) onStack->removeController(pf::Ref<GXController>(this));
}

void WQUYTLoadWaitController::wasPopped() {
    if (!_internalPop) {
        // The user left the wait with Menu; a later pop() of the aspect has nothing left to do.
        _internalPop = true;
        if (auto delegate = _delegate.strongRef()) delegate->abandonYTPlayback();
    }
    GXTextWithSpinnerController::wasPopped();
}
