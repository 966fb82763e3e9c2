/*
 * Turns on a photo feature for a signed-in user and asks whether its photos should become the
 * screen saver. A yes starts a query for the matching collection, whose first result, or else a
 * default collection, is stored in the settings. `_completionHandler` is set while the question is
 * open, and `_query` names the query whose result is still wanted. Answer, menu button and pop
 * each clear them, so the handler runs at most once and a late result is ignored.
 */
#include "photos/KRXParvelActivateMyZFController.h"

#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/KRXDefaultPhotosCollection.h"
#include "photos/KRXHalvernAccounts.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int kPriority = 1;
// A query that completes sooner never brings up the spinner, since its completion stops the timer.
constexpr double kSpinnerDelay = 1.5;

}  // namespace

KRXParvelActivateMyZFController::KRXParvelActivateMyZFController() = default;

KRXParvelActivateMyZFController::~KRXParvelActivateMyZFController() {
    if (_query) _query->cancelProcessing();
}

void KRXParvelActivateMyZFController::wasPushed() {
    GXViewController::wasPushed();
    pf::Weak<KRXParvelActivateMyZFController> weak(this);
    // The block holds the controller weakly, so nothing happens if it is gone by the time the
    // block runs.
    KRXPerformBlockOnMainThread([weak] {
        if (auto self = weak.strongRef()) self->_onWasPushed();
    });
}

void KRXParvelActivateMyZFController::wasPopped() {
    GXViewController::wasPopped();
    // No handler means that the question was settled or never asked. This is also the case when
    // the controller removes itself through _finishQuestion(), which empties the handler before
    // calling it.
    if (!_completionHandler) return;
    // Gone by other means: no swap or removal may follow.
    if (_query) _query->cancelProcessing();
    _query = nullptr;
    // Dropped without a call: its task is to remove the controller, which has just been popped.
    _completionHandler = nullptr;
}

bool KRXParvelActivateMyZFController::gxEventAction(GXEvent& event) {
    if (event.remoteAction() == kGXRemoteMenuButton && _completionHandler) {
        // _finishQuestion() takes the controller off its stack, which may release the last other
        // reference while this method is still running.
        pf::Ref<KRXParvelActivateMyZFController> protectedThis(this);
        if (_query) _query->cancelProcessing();
        // Cleared so that a completion already on its way fails its comparison with `_query` and
        // stores no collection.
        _query = nullptr;
        _finishQuestion();
        return true;
    }
    return GXViewController::gxEventAction(event);
}

void KRXParvelActivateMyZFController::_onWasPushed() {
    auto settings = KRXSettingsFacade::sharedInstance();
    if (!halvernaccounts::isSignedIn() || settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream)) {
        _removeSelf();
        return;
    }
    // Enabled before the question is asked, so the feature stays on whatever the answer, and a
    // later push ends at the check above without asking again.
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    pf::Weak<KRXParvelActivateMyZFController> weak(this);
    _displayScreensaverDialogWithCompletionHandler([weak] {
        if (auto self = weak.strongRef()) self->_removeSelf();
    });
}

void KRXParvelActivateMyZFController::_displayScreensaverDialogWithCompletionHandler(CompletionHandler handler) {
    // The controller may be popped while the modal dialog is up; this reference keeps its members
    // valid for the code after runModal().
    pf::Ref<KRXParvelActivateMyZFController> protectedThis(this);
    _completionHandler = std::move(handler);
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(localizedStoreString("FotorillAsScreenSaverTitle"));
    dialog->setPrimaryInfoText(localizedStoreString("FotorillAsScreenSaverContent"));
    dialog->addOptionTextIsDefault(localizedStoreString("Yes"), true);
    dialog->addOptionText(localizedStoreString("No"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    // Yes was added first and so is option 0; any other result counts as no. The handler is tested
    // again because a pop during the dialog clears it, and then no query may start.
    if (dialog->runModal() != 0 || !_completionHandler) {
        _finishQuestion();
        return;
    }
    pf::Ref<KRXDataClient> client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeCloudPhotos);
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyFotorillCollectionType, kKRXDataQueryFilterOpEqual, pf::Value(kKRXDataPropertyFotorillLegacyCollectionType)));
    // Set before the query is submitted, because the completion compares itself with this member
    // and would otherwise discard its own result.
    _query = query;
    pf::Weak<KRXParvelActivateMyZFController> weak(this);
    auto spinner = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_showSpinner();
    });
    auto complete = [weak, query, spinner] {
        // Stopped before the check, so the spinner cannot come up later even when the result is no
        // longer wanted.
        spinner->invalidate();
        auto self = weak.strongRef();
        // Cancelled or replaced meanwhile: the question has been settled otherwise.
        if (!self || self->_query != query) return;
        // The collection is stored before the question is finished, since finishing takes the
        // controller off the screen.
        self->_query = nullptr;
        self->_queryComplete(query->results());
        self->_finishQuestion();
    };
    // Without a client the same completion runs at once on the unsubmitted query, so the timer is
    // stopped and the question finished in this case too.
    if (!client) {
        complete();
        return;
    }
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kPriority, pf::DispatchQueue::main(), complete);
}

void KRXParvelActivateMyZFController::_queryComplete(const pf::Value& collections) {
    const auto& results = collections.arrayValue();
    // Only the first result is used. An empty list, or a first entry that is not a
    // KRXDataCollection, leads to the default collection.
    auto stream = results.empty() ? nullptr : results[0].objectValueAs<KRXDataCollection>();
    pf::Ref<pf::Object> chosen;
    if (stream) chosen = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(stream);
    else chosen = KRXDefaultPhotosCollection::zeltoDefaultPhotosCollection(KRXDefaultPhotosCollection::unsetDefaultPhotosType());
    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(chosen);
    // The prompt exists only if the query outlasted the spinner delay.
    if (_waitPrompt) {
        _waitPrompt->setHidden(true);
        _waitPrompt->removeFromSuperview();
    }
}

void KRXParvelActivateMyZFController::_showSpinner() {
    if (!_waitPrompt) {
        _waitPrompt = pf::make<GXWaitPromptControl>();
        _waitPrompt->setFrame(bounds());
        _waitPrompt->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    }
    _waitPrompt->setHidden(false);
    setView(_waitPrompt);
}

void KRXParvelActivateMyZFController::_removeSelf() {
    // A controller that is no longer on a stack has nothing to be removed from.
    if (GXControllerStack* shownOn = stack()) shownOn->removeController(pf::Ref<GXController>(this));
}

void KRXParvelActivateMyZFController::_finishQuestion() {
    // The handler is moved out and the member cleared before the call, because the handler's
    // removal of the controller can lead back into wasPopped(), which must find the question
    // settled. The explicit null matters, as a moved-from handler need not be empty.
    CompletionHandler handler = std::move(_completionHandler);
    _completionHandler = nullptr;
    if (handler) handler();
}
