#include "shell/app/HNController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/app/GXApplication.h"
#include "shell/app/GXApplicationDelegate.h"
#include "shell/services/GXVolumeControlInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/accessibility/GXAccessibilityManagerInterface.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/window/GXWindow.h"

namespace {

constexpr int32_t kPlayerStatePaused = 1;
constexpr int32_t kPlayerStatePlaying = 3;
constexpr int32_t kMenuPopSound = 2;
constexpr int32_t kLimitSound = 18;

bool ignoresPlayPause() {
    GXApplication* application = GXApplication::sharedApplication();
    GXApplicationDelegate* delegate = application ? application->delegate() : nullptr;
    return delegate && delegate->ignorePlayPauseEvents();
}

// Play/Pause while music plays behind the screens pauses it, unless a screen asked for the
// button itself.
bool pauseBackgroundAudio(int32_t action) {
    if (action != kGXRemotePlayPauseButton && action != kGXRemotePause) return false;
    if (ignoresPlayPause()) return false;
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (!player || !player->isPresentable() || player->playerState() != kPlayerStatePlaying) return false;
    (void)player->setStateWithError(kPlayerStatePaused, nullptr);  // the player reports its own failures
    return true;
}

// Top Menu nobody took: back to the root screen, unless a dialog or pop-up holds the focus.
bool returnToRootScreen() {
    auto windows = GXWindow::windowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->level() < 1) break;
        if ((*it)->acceptsFocus()) return false;
    }
    GXSoundHandler::playSound(kMenuPopSound);
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (GXController* root = stack->rootController()) stack->popToController(pf::Ref<GXController>(root));
    GXMediaPlayerManager::sharedInstance()->endPresentation();
    return true;
}

bool isVolumeAction(int32_t action) {
    return action == kGXRemoteVolumeUp || action == kGXRemoteVolumeDown || action == kGXRemoteVolumeMuteToggle;
}

}  // namespace

bool HNController::gxEventAction(GXEvent& event) {
    pf::Ref<HNController> protectedThis(this);
    pf::Ref<GXEvent> protectedEvent(&event);
    int32_t action = event.remoteAction();
    bool handled = false;
    if (auto* accessibility = GXAccessibilityManagerInterface::shared())
        handled = accessibility->handleEventAction(event);
    if (!handled) handled = pauseBackgroundAudio(action);
    if (!handled) {
        handled = GXWindow::dispatchEvent(event);
        if (!handled && action == kGXRemoteTopMenuButton) handled = returnToRootScreen();
        bool pressOrRepeat = event.value() == kGXEventValueButtonDown || event.value() == kGXEventValueRepeat;
        if (!handled && pressOrRepeat && isVolumeAction(action))
            if (auto* volume = GXVolumeControlInterface::shared()) handled = volume->handleVolumeRemoteAction(action);
    }

    GXApplication* application = GXApplication::sharedApplication();
    bool result = application ? application->_processForTypeaheadWasHandledAlready(event, handled) : handled;

    // Network remotes make no sound for what the shell ignores, except the two buttons their
    // users expect to hear from.
    bool audible = event.originator() != kGXEventOriginatorNetworkRemote || action == kGXRemoteContextMenu ||
                   action == kGXRemotePlayPauseButton;
    if (!result && event.value() == kGXEventValueButtonDown && action != kGXKeyEventFlagsChanged && audible) {
        GXSoundHandler::playSound(kLimitSound);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXControlFocusDidNotChangeNotification,
                                                                            nullptr);
    }
    return result;
}

bool HNController::gxKeyEvent(GXEvent& event) {
    (void)event;
    return false;
}
