#include "radio/screens/KRXMusicStoreRadioLinkSelectionHandler.h"

#include "platform/foundation/URL.h"
#include "radio/service/KRXRadioUtilites.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int64_t kRadioLinkItemType = 11;

}  // namespace

bool KRXMusicStoreRadioLinkSelectionHandler::handleSelectionForControl(GXControl& control) {
    if (!dynamic_cast<GXMenuItem*>(&control)) return true;
    pf::Value link = control.object();
    if (!link.isDictionary() || KRXMusicStoreCatalogAgent::itemType(link) != kRadioLinkItemType) return true;
    GXSoundHandler::playSound(1);
    const pf::Value& url = link["url"];
    if (url.isString())
        KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString(url.stringValue()),
                                             KRXRadioUtilites::URLOrigin::StorePage);
    return true;
}
