/*
 * Makes the action-collection screen by turning three parts of the page's template parameters into
 * controls and handing them to the view that the constructor installs. An absent part leaves its
 * place empty. A bottom shelf or content that is given but cannot be used makes the whole page
 * fail, while a header is taken as the factory returns it.
 */
#include "channels/screens/KRXFeedActionCollectionController.h"

#include "channels/pages/KRXActionCollectionView.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedTemplateControllerRegistry.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

constexpr const char* kTemplateName = "action-collection";

// The part of the page under the key, made in the collection's template; null when the page has
// no such part. A part the factory cannot make is made as nothing.
pf::Ref<GXControl> part(const pf::Value& parameters, const char* key, const pf::Ref<GXMerchant>& merchant,
                        bool& present) {
    const pf::Value& dictionary = parameters[key];
    // Tells apart the two reasons for a null result: the page has no such part, or the factory
    // could not make it.
    present = !dictionary.isNull();
    if (!present) return nullptr;
    return KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(dictionary, merchant, kTemplateName);
}

}  // namespace

KRXFeedActionCollectionController::KRXFeedActionCollectionController(const pf::Value& dictionary)
    : KRXFeedController(dictionary) {
    setView(pf::make<KRXActionCollectionView>());
}

KRXFeedActionCollectionController::~KRXFeedActionCollectionController() = default;

KRXActionCollectionView* KRXFeedActionCollectionController::collectionView() const {
    return dynamic_cast<KRXActionCollectionView*>(view());
}

pf::Ref<KRXFeedActionCollectionController> KRXFeedActionCollectionController::initWithDictionary(
    const pf::Value& dictionary) {
    auto screen = pf::make<KRXFeedActionCollectionController>(dictionary);
    KRXActionCollectionView* view = screen->collectionView();
    const pf::Value& parameters = dictionary["page-type"]["template-parameters"];
    // The merchant comes from the screen, so the screen has to exist before its parts are made.
    const pf::Ref<GXMerchant> merchant = screen->merchant();
    bool present = false;

    view->setHeaderControl(part(parameters, "header", merchant, present));

    pf::Ref<GXControl> bottom = part(parameters, "bottom-shelf", merchant, present);
    auto shelf = pf::dynamicCast<GXMediaShelfView>(bottom);
    // Each call of part overwrites the flag, so it is tested before the next one. A shelf the
    // factory failed to make is null here too and is refused like one of the wrong kind.
    if (present && !shelf) {
        _KRXLog(3, kKRXFeedParserLog, "Invalid type for bottom shelf data:%@", parameters["bottom-shelf"]);
        return nullptr;
    }
    view->setBottomShelf(shelf);

    pf::Ref<GXControl> content = part(parameters, "content", merchant, present);
    // Content may be a grid or a media shelf. Returning null drops the half-filled screen with its
    // last reference.
    if (present && !pf::dynamicCast<GXGridView>(content) && !pf::dynamicCast<GXMediaShelfView>(content)) {
        _KRXLog(3, kKRXFeedParserLog, "Invalid type for content data:%@", parameters["content"]);
        return nullptr;
    }
    view->setContent(content);
    return screen;
}

void KRXFeedActionCollectionController::registerTemplateClass() {
    KRXFeedTemplateControllerRegistry::registerClass(
        "KRXFeedActionCollectionController",
        [](const pf::Value& page) -> pf::Ref<GXController> { return initWithDictionary(page); });
}
