// The makers of the screens that show one item and of the screens that stack a page's controls.

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedItemDetailController.h"
#include "channels/screens/KRXFeedItemDetailWithImageHeaderController.h"
#include "channels/screens/KRXFeedScrollerController.h"
#include "ui/core/controls/GXControl.h"

// Item detail

pf::Ref<GXControl> KRXFeedControlFactory::_itemDetail(KRXFeedElement& element) {
    return KRXFeedItemDetailController::initWithFeedElement(
        pf::Ref<KRXFeedRootElement>(dynamic_cast<KRXFeedRootElement*>(&element)));
}

pf::Ref<GXControl> KRXFeedControlFactory::_itemDetail(const pf::Value& dictionary) {
    return KRXFeedItemDetailController::initWithDictionary(dictionary);
}

// The image-header kind is built from page elements only: it has no dictionary maker.
pf::Ref<GXControl> KRXFeedControlFactory::_itemDetailWithImageHeader(KRXFeedElement& element) {
    return KRXFeedItemDetailWithImageHeaderController::initWithFeedElement(
        pf::Ref<KRXFeedRootElement>(dynamic_cast<KRXFeedRootElement*>(&element)));
}

// Scroller and collection screens

// A page root of another kind under the name makes nothing: it has no column to show.
pf::Ref<GXControl> KRXFeedControlFactory::_scroller(KRXFeedElement& element) {
    auto* root = dynamic_cast<KRXFeedRootElement*>(&element);
    if (!root) return nullptr;
    return KRXFeedScrollerController::initWithFeedElement(pf::Ref<KRXFeedRootElement>(root));
}
