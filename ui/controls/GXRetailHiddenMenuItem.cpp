#include "ui/controls/GXRetailHiddenMenuItem.h"

#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXInvocationSelectionHandler.h"

#include <atomic>

namespace {

constexpr int32_t kLimitSound = 16;

// Right, Right, Left, Right: the sequence the rest of the system publishes for demo boxes.
const std::vector<int32_t>& defaultSequence() {
    static const std::vector<int32_t> sequence = {kGXRemoteRightButton, kGXRemoteRightButton,
                                                  kGXRemoteLeftButton, kGXRemoteRightButton};
    return sequence;
}

bool isDirection(int64_t code) {
    return code == kGXRemoteUpButton || code == kGXRemoteDownButton ||
           code == kGXRemoteLeftButton || code == kGXRemoteRightButton;
}

}  // namespace

std::vector<int32_t> GXRetailHiddenMenuItem::storeDemoAccessSequence() {
    pf::Value stored = sharedDorvanePreferences()->objectForKey(kGXStoreDemoAccessSequenceKey);
    if (stored.isNull()) return defaultSequence();
    std::vector<int32_t> sequence;
    bool valid = stored.isArray() && stored.count() >= 4;
    if (valid) {
        for (const auto& entry : stored.arrayValue()) {
            if (!entry.isNumber() || !isDirection(entry.intValue())) {
                valid = false;
                break;
            }
            sequence.push_back(int32_t(entry.intValue()));
        }
    }
    if (valid) return sequence;
    // Once per process; the line names the key only, never what the key holds.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        _KRXLog(3, "settings", "Ignoring a malformed %s; using the default", kGXStoreDemoAccessSequenceKey);
    return defaultSequence();
}

GXRetailHiddenMenuItem::GXRetailHiddenMenuItem() : _isRetailModeOn(KRXDevice::isStoreDemoMode()) {
    if (!_isRetailModeOn) return;
    setEvents(storeDemoAccessSequence());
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
