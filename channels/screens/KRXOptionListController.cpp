/*
 * Builds option controls from a feed element or a dictionary and shows them in a resume menu. Both
 * constructors end in finishWithControls, which either presses a lone option or fills the menu's
 * list. An option that handles an event sets _eventHandled, and the next activation or
 * deactivation then takes a dictionary screen off its stack. An option pressed during construction
 * depends on that delay, since the controller is on no stack yet.
 */
#include "channels/screens/KRXOptionListController.h"

#include "channels/pages/KRXFeedOptionListElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "media/playback-ui/GXResumeMenuControl.h"
#include "merchants/GXMerchant.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"

KRXOptionListController::KRXOptionListController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element), _menu(pf::make<GXResumeMenuControl>()) {
    // An element of another type leaves page null, which gives a menu without title, footnote or
    // options.
    auto* page = dynamic_cast<KRXFeedOptionListElement*>(element.get());
    std::vector<pf::Ref<GXControl>> controls;
    if (page) {
        if (page->title()) _menu->setTitle(*page->title());
        if (page->footnote()) _menu->setFootnote(*page->footnote());
        for (const pf::Ref<KRXFeedElement>& item : page->items())
            if (pf::Ref<GXControl> control = item ? KRXFeedControlFactory::controlForFeedElement(*item) : nullptr)
                controls.push_back(control);
    }
    finishWithControls(std::move(controls), page && page->autoSelectSingleItem());
}

KRXOptionListController::KRXOptionListController(const pf::Value& dictionary)
    : KRXFeedController(dictionary), _shouldDismissAfterEvent(true), _menu(pf::make<GXResumeMenuControl>()) {
    if (dictionary["title"].isString()) _menu->setTitle(dictionary["title"].stringValue());
    if (dictionary["footnote"].isString()) _menu->setFootnote(dictionary["footnote"].stringValue());
    std::vector<pf::Ref<GXControl>> controls;
    const pf::Value& items = dictionary["items"];
    if (items.isArray())
        for (const pf::Value& item : items.arrayValue())
            if (pf::Ref<GXControl> control = KRXFeedControlFactory::controlForDictionaryMerchant(item, merchant()))
                controls.push_back(control);
    const pf::Value& autoSelect = dictionary["page-type"]["template-parameters"]["auto-select-single-item"];
    // Only a boolean or a number can turn this on; a string such as "true" counts as false.
    finishWithControls(std::move(controls), autoSelect.isBool() || autoSelect.isNumber() ? autoSelect.boolValue(false) : false);
}

KRXOptionListController::~KRXOptionListController() = default;

// A single option the page wants taken is pressed at once, as the select button would.
void KRXOptionListController::finishWithControls(std::vector<pf::Ref<GXControl>> controls, bool autoSelectSingleItem) {
    // Counts the controls made, not the items listed: of three items where two give no control,
    // the remaining one is still pressed.
    if (controls.size() == 1 && autoSelectSingleItem) {
        GXControl& only = *controls.front();
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown, 0, kGXEventOriginatorRemote, pf::Value());
        if (pf::IRef<GXEventDelegate> delegate = only.eventDelegate())
            _eventHandled = delegate->gxEventActionWithControl(*event, only);
    } else {
        _menu->list()->setProvider(pf::IRef<GXProvider>(GXMediatorProvider::providerWithControlArray(std::move(controls))));
    }
    setView(_menu);
}

bool KRXOptionListController::gxEventAction(GXEvent& event) {
    // Handling the event may drop the last outside reference to this screen, so a local one keeps
    // it alive until the flag is written. The flag only ever goes to true: a later unhandled event
    // does not clear it.
    pf::Ref<KRXOptionListController> keep(this);
    const bool handled = KRXFeedController::gxEventAction(event);
    if (handled) _eventHandled = true;
    return handled;
}

void KRXOptionListController::dismissIfDone() {
    // The element constructor leaves _shouldDismissAfterEvent false, so an element page always
    // ends here.
    if (!_eventHandled || !_shouldDismissAfterEvent) return;
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}

void KRXOptionListController::controlWasActivated() {
    // Removal from the stack can release the controller, so the local reference must last until
    // dismissIfDone has returned.
    pf::Ref<KRXOptionListController> keep(this);
    KRXFeedController::controlWasActivated();
    dismissIfDone();
}

void KRXOptionListController::controlWasDeactivated() {
    pf::Ref<KRXOptionListController> keep(this);
    KRXFeedController::controlWasDeactivated();
    // Covers an option whose action brings another screen forward: this one is then removed as it
    // loses its place.
    dismissIfDone();
}
