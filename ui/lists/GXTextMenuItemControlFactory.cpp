/*
 * Makes or refills a menu item with the title of an asset or a trailer collection, and gives the
 * row height to go with it. The asset reading of a datum is tried first, and trailers only when
 * that fails.
 */
#include "ui/lists/GXTextMenuItemControlFactory.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

pf::Ref<GXTextMenuItemControlFactory> GXTextMenuItemControlFactory::factory() {
    return pf::make<GXTextMenuItemControlFactory>();
}

pf::Ref<GXControl> GXTextMenuItemControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                                GXControl*) {
    std::optional<std::string> title;
    if (auto asset = mediaAssetOfDatum(datum)) title = asset->title();
    else if (auto trailers = trailerCollectionOfDatum(datum)) title = trailers->title();
    else return nullptr;

    // The cast gives null for no control or one of another kind, and a new item is made then. Text
    // and object are both set again, so a reused row keeps neither from its former datum.
    pf::Ref<GXMenuItem> item(dynamic_cast<GXMenuItem*>(currentControl));
    if (!item) item = GXMenuItem::control();
    item->setText(title);
    item->setObject(datum);
    return item;
}

float GXTextMenuItemControlFactory::heightForControlForData(const pf::Value&, GXControl* requester) {
    // A null requester fails the cast too and gets 0.
    if (!dynamic_cast<GXListControl*>(requester)) return 0;
    return GXThemeInfo::sharedTheme()->listRowHeight();
}
