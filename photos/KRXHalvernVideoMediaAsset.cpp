/*
 * Makes streaming assets for shared-album videos and resolves their URL through the item's data
 * client, storing the answer on the item before the caller's completion runs.
 */
#include "photos/KRXHalvernVideoMediaAsset.h"

#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "platform/base/Error.h"
#include "platform/services/KRXDataProperties.h"

pf::Ref<KRXHalvernVideoMediaAsset> KRXHalvernVideoMediaAsset::mediaAssetWithHalvernVideo(
    const pf::Ref<KRXHalvernSharedFotorillItem>& item) {
    if (!item) return nullptr;
    return pf::make<KRXHalvernVideoMediaAsset>(pf::Ref<KRXDataItem>(item));
}

void KRXHalvernVideoMediaAsset::resolveMediaURL(Completion completion) {
    pf::Ref<KRXDataItem> item = mediaItemRef();
    pf::Ref<KRXHalvernDataClient> client = item ? pf::dynamicCast<KRXHalvernDataClient>(item->dataClient()) : nullptr;
    if (!client) {
        if (completion) completion(nullptr);
        return;
    }
    client->resolveMediaURLForItemCompletionHandler(
        item, [item, completion](std::optional<std::string> url, pf::Ref<pf::Error> error) {
            // With no URL an empty value is stored, so a failed resolve replaces a URL kept
            // earlier. The handler holds the item, not the asset, and so does not need the asset
            // to live on.
            item->setObjectForKey(url ? pf::Value(*url) : pf::Value(), kKRXDataPropertyMediaItemPlaybackURL);
            if (completion) completion(error);
        });
}
