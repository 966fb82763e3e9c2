// The makers of list screens (list with preview, list by navigation, option list, audio page,
// list and scroller split, item collection under an image header) and of the two list headers
// that switch between lists.

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedOptionListElement.h"
#include "channels/pages/KRXFeedListByNavigationElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedAudioController.h"
#include "channels/screens/KRXFeedListScrollerSplitViewController.h"
#include "channels/screens/KRXListByNavigationController.h"
#include "channels/screens/KRXOptionListController.h"
#include "channels/screens/KRXListPreviewController.h"
#include "channels/screens/KRXTabWithTitleListHeaderControl.h"
#include "channels/screens/KRXTumblerWithTextListHeaderControl.h"

namespace {

using F = KRXFeedControlFactory;

// Makes list screens by checking the element's kind and handing its page root to a controller;
// dictionaries go to the same controllers unchecked. An element of the wrong kind gives null. The
// two list headers work differently: their makers and updaters share one helper each, which takes
// an existing control or null and reuses it when its type fits. The update makers may thus return
// the very control they were given or a new one.
pf::Ref<KRXFeedRootElement> rootOf(KRXFeedElement& element) {
    auto* root = dynamic_cast<KRXFeedRootElement*>(&element);
    return pf::Ref<KRXFeedRootElement>(root);
}

// An element that is no header counts as untitled. An empty title still counts as a title, since
// only its presence is tested.
bool headerHasTitle(KRXFeedElement& element) {
    auto* header = dynamic_cast<KRXFeedHeaderElement*>(&element);
    return header && header->title();
}

bool headerHasTitle(const pf::Value& dictionary) { return !dictionary["title"].isNull(); }

// Reuses the existing control if it is a tumbler header, and makes a new one when it is null or of
// another type.
pf::Ref<GXControl> tumblerHeader(GXControl* existing, bool titled) {
    pf::Ref<KRXTumblerWithTextListHeaderControl> header(dynamic_cast<KRXTumblerWithTextListHeaderControl*>(existing));
    if (!header) header = pf::make<KRXTumblerWithTextListHeaderControl>();
    // Set on reused headers as well, so one that had a title drops the custom text when its new
    // page has none.
    header->setCustomTextOnTop(titled);
    return header;
}

// Nothing here depends on the page, so a fitting control is returned untouched. Callers must go on
// with the returned control, because one of another type is replaced.
pf::Ref<GXControl> tabHeader(GXControl* existing) {
    if (auto* header = dynamic_cast<KRXTabWithTitleListHeaderControl*>(existing)) return pf::Ref<GXControl>(header);
    return pf::make<KRXTabWithTitleListHeaderControl>();
}

}  // namespace

pf::Ref<GXControl> F::_genericCollection(KRXFeedElement& element) {
    if (!dynamic_cast<KRXFeedGenericCollectionElement*>(&element)) return nullptr;
    return KRXListPreviewController::initWithFeedElement(rootOf(element));
}
pf::Ref<GXControl> F::_genericCollection(const pf::Value& dictionary) {
    return KRXListPreviewController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> F::_listScrollerSplit(KRXFeedElement& element) {
    // The same element class serves the preview list, this split screen and the collection under
    // an image header. The maker that is called decides the screen; the element's type cannot tell
    // them apart.
    if (!dynamic_cast<KRXFeedGenericCollectionElement*>(&element)) return nullptr;
    return KRXFeedListScrollerSplitViewController::initWithFeedElement(rootOf(element));
}
pf::Ref<GXControl> F::_listScrollerSplit(const pf::Value& dictionary) {
    return KRXFeedListScrollerSplitViewController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> F::_itemCollectionWithImageHeader(KRXFeedElement& element) {
    if (!dynamic_cast<KRXFeedGenericCollectionElement*>(&element)) return nullptr;
    return KRXFeedItemCollectionWithImageHeaderController::initWithFeedElement(rootOf(element));
}
pf::Ref<GXControl> F::_itemCollectionWithImageHeader(const pf::Value& dictionary) {
    // The value is passed on without a check of its kind, so how a malformed page is handled rests
    // with the controller.
    return KRXFeedItemCollectionWithImageHeaderController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> F::_listByNavigation(KRXFeedElement& element) {
    if (!dynamic_cast<KRXFeedListByNavigationElement*>(&element)) return nullptr;
    return KRXListByNavigationController::initWithFeedElement(rootOf(element));
}
pf::Ref<GXControl> F::_listByNavigation(const pf::Value& dictionary) {
    return KRXListByNavigationController::initWithDictionary(dictionary);
}

pf::Ref<GXControl> F::_optionList(KRXFeedElement& element) {
    if (!dynamic_cast<KRXFeedOptionListElement*>(&element)) return nullptr;
    return pf::make<KRXOptionListController>(rootOf(element));
}
// The controller's constructor accepts a page root or a dictionary, so both option list makers
// build it directly and not through a named initialiser.
pf::Ref<GXControl> F::_optionList(const pf::Value& dictionary) { return pf::make<KRXOptionListController>(dictionary); }

// An audio page comes as a page element only: it has no dictionary maker.
pf::Ref<GXControl> F::_audioPlayer(KRXFeedElement& element) {
    // Tests for the audio kind itself, because rootOf would accept a page root of any kind.
    if (!dynamic_cast<KRXFeedAudioPlayerElement*>(&element)) return nullptr;
    return pf::make<KRXFeedAudioController>(rootOf(element));
}

pf::Ref<GXControl> F::_tabWithTitle(KRXFeedElement&) { return tabHeader(nullptr); }
pf::Ref<GXControl> F::_tabWithTitle(const pf::Value&) { return tabHeader(nullptr); }
// The page is ignored, so an update keeps a tab header as it is and only replaces a control of
// another type.
pf::Ref<GXControl> F::_tabWithTitleUpdate(GXControl& control, KRXFeedElement&) { return tabHeader(&control); }
pf::Ref<GXControl> F::_tabWithTitleUpdate(GXControl& control, const pf::Value&) { return tabHeader(&control); }
pf::Ref<GXControl> F::_tumblerListHeader(KRXFeedElement& element) { return tumblerHeader(nullptr, headerHasTitle(element)); }
pf::Ref<GXControl> F::_tumblerListHeader(const pf::Value& dictionary) { return tumblerHeader(nullptr, headerHasTitle(dictionary)); }
pf::Ref<GXControl> F::_tumblerListHeaderUpdate(GXControl& control, KRXFeedElement& element) {
    // The title is looked up again from the new element, since the reused header still carries the
    // setting of its previous page.
    return tumblerHeader(&control, headerHasTitle(element));
}
pf::Ref<GXControl> F::_tumblerListHeaderUpdate(GXControl& control, const pf::Value& dictionary) {
    return tumblerHeader(&control, headerHasTitle(dictionary));
}
