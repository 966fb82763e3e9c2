/*
 * Connects the message service to the screen. The scheduler's perform() starts delivery when the
 * box is idle and stop() pauses it; the service then calls back as delegate with either a built
 * message or a URL base. A message becomes a dialog whose key handler closes it and runs the
 * service's callback, and that callback is what moves the service on to its next message. A URL
 * base becomes a pushed controller and is reported as seen straight away.
 */
#include "system/messages/HNMessagesController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/base/UUID.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXProcessManager.h"
#include "radio/service/KRXScreenSaverStateInterface.h"
#include "system/messages/GXMessagePopupContentControl.h"
#include "platform/services/KRXImage.h"
#include "system/messages/GXMultipleMessageControl.h"
#include "system/messages/KRXMessage.h"
#include "system/messages/KRXMessageService.h"
#include "system/messages/KRXNewFeaturesController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <memory>

namespace {

constexpr int kBackgroundTaskType = 1;
constexpr double kInterval = 30.0;
constexpr double kFirstDelay = 10.0;

}  // namespace

// The static initialiser runs once, so the task is registered once. The instance is never
// destroyed, which keeps the pointer given to the task manager valid until the process ends.
pf::Ref<HNMessagesController> HNMessagesController::sharedInstance() {
    static pf::Ref<HNMessagesController>& controller = [] () -> pf::Ref<HNMessagesController>& {
        auto& made = pf::neverDestroyed(pf::make<HNMessagesController>(KRXMessageService::sharedInstance()));
        KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(made.get());
        return made;
    }();
    return controller;
}

HNMessagesController::HNMessagesController(pf::Ref<KRXMessageService> service)
    : KRXBackgroundTask(kBackgroundTaskType, kInterval, kFirstDelay, false), _service(std::move(service)) {
    // A service has one delegate, so making a second controller for the same service takes
    // delivery away from the first.
    _service->setDelegate(pf::IRef<KRXMessageServiceDelegate>(pf::Ref<HNMessagesController>(this)));
}

HNMessagesController::~HNMessagesController() = default;

// A missing stack, top controller or player manager does not count as busy; only something found
// to be active does.
bool HNMessagesController::boxIsIdle() const {
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    GXController* top = stack ? stack->peekController() : nullptr;
    if (top && top->isLabelled(kHNConferenceRoomShroudLabel)) return false;
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (players && players->activePlayer()) return false;
    if (KRXScreenSaverStateInterface::screenSaverIsShowing()) return false;
    return KRXProcessManager::sharedInstance().frontApplicationBundleIdentifier() != kKRXWhatsNewBundleIdentifier;
}

// Repeated calls do no harm, since the service acts on a start only while paused or with a fetch
// due. A busy box merely skips the start; delivery already under way is paused by stop().
bool HNMessagesController::perform() {
    if (boxIsIdle()) _service->startMessageDelivery();
    return false;
}

void HNMessagesController::stop() {
    _service->pauseMessageDelivery();
    KRXBackgroundTask::stop();
}

void HNMessagesController::messageServiceDidReceiveMessageUserSawMessageBlock(KRXMessageService&,
                                                                              const pf::Ref<KRXMessage>& message,
                                                                              UserSawMessageBlock userSawMessage) {
    // A fresh identifier for each showing, separate from the message's own, so dismissing this
    // dialog cannot hit another one.
    const std::string identifier = pf::UUID::random().UUIDString();
    pf::Ref<GXControl> dialog;
    int64_t style = kGXDialogStyleCrossfade;
    bool opaque = true;
    if (message->entries().size() == 1) {
        const pf::Ref<KRXMessageEntry>& entry = message->entries().front();
        auto content = GXMessagePopupContentControl::control();
        content->setTitle(entry->title());
        content->setText(entry->text());
        content->setImage(entry->image());
        content->setStyle(0);
        auto popup = pf::make<GXPopupDialogControl>(identifier);
        popup->setContentView(content);
        dialog = popup;
        style = kGXDialogStyleZoom;
        opaque = false;
    } else {
        dialog = pf::make<GXMultipleMessageControl>(identifier, message);
    }
    // The press and its release both reach the dialog while it fades out: the first one counts.
    auto answered = std::make_shared<bool>(false);
    // Other keys return false and are left unhandled. The flag is shared through a pointer because
    // the block may be copied and all copies must see the same answer.
    dialog->setEventHandlerBlock([identifier, userSawMessage, answered](GXEvent& event) {
        const int32_t action = event.remoteAction();
        if (action != kGXRemoteMenuButton && action != kGXRemotePlayPauseSelectButton) return false;
        if (*answered) return true;
        *answered = true;
        // The dialog is dismissed before the callback runs, because the callback marks the message
        // as seen and sets the service loading the next one.
        GXDialog::dismissDialogWithIdentifier(identifier);
        if (userSawMessage) userSawMessage();
        return true;
    });
    GXDialog::postDialogWithControlIdentifierStyleOpaque(dialog, identifier, style, opaque);
}

void HNMessagesController::messageServiceDidReceiveURLBaseUserSawMessageBlock(KRXMessageService&,
                                                                              const std::string& urlBase,
                                                                              UserSawMessageBlock userSawMessage) {
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(pf::make<KRXNewFeaturesController>(KRXNewFeaturesController::whatsNewPageURLForBase(urlBase)));
    // Unlike a message, the page is reported without waiting for a key press.
    if (userSawMessage) userSawMessage();
}
