#include "ui/controls/GXRetailHiddenMenuItem.h"

#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXInvocationSelectionHandler.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

constexpr int32_t kLimitSound = 16;
// Fewer presses than this are too easily come upon by a shopper trying the remote.
constexpr size_t kShortestSequence = 4;

bool isDirection(int64_t code) {
    return code == kGXRemoteUpButton || code == kGXRemoteDownButton ||
           code == kGXRemoteLeftButton || code == kGXRemoteRightButton;
}

}  // namespace

std::vector<int32_t> GXRetailHiddenMenuItem::storeDemoAccessSequence() {
    std::optional<std::vector<int64_t>> stored = KRXDevice::storeDemoAccessSequence();
    if (!stored) return {};
    if (stored->size() >= kShortestSequence && std::all_of(stored->begin(), stored->end(), isDirection))
        return std::vector<int32_t>(stored->begin(), stored->end());
    // Once per process; the line names the key only, never what the key holds.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        _KRXLog(3, "settings", "Ignoring a malformed %s; the store demo rows stay locked",
                KRXDevice::kKRXDeviceStoreDemoAccessSequenceKey);
    return {};
}

GXRetailHiddenMenuItem::GXRetailHiddenMenuItem() : _isRetailModeOn(KRXDevice::isStoreDemoMode()) {
    if (!_isRetailModeOn) return;
    // Without a sequence the events stay unset, so no press reaches the hidden handler.
    if (std::vector<int32_t> sequence = storeDemoAccessSequence(); !sequence.empty()) setEvents(std::move(sequence));
    GXHiddenSelectionMenuItem::setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithTargetSelector(this, &GXRetailHiddenMenuItem::_bonk)));
}

void GXRetailHiddenMenuItem::setSelectionHandler(pf::IRef<GXSelectionHandler> handler) {
    if (_isRetailModeOn) setHiddenSelectionHandler(std::move(handler));
    else GXHiddenSelectionMenuItem::setSelectionHandler(std::move(handler));
}

bool GXRetailHiddenMenuItem::_bonk(GXControl&) {
    GXSoundHandler::playSound(kLimitSound);
    return true;
}
