/*
 * Makes rows and previews for photo accounts and collections, choosing by the type of the datum
 * and by who asks. For a list, controlForData goes to accountRow or collectionRow, which share one
 * chain of fallbacks for the picture. For a menu screen it makes a preview from the account's last
 * modified collection, and other requests fall to the base class. heightForControlForData repeats
 * the list test, so the two methods have to agree on which data get these rows.
 */
#include "photos/KRXFlickrControlFactory.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaAsset.h"
#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrDisplayInfoLoader.h"
#include "photos/KRXFlickrImageProxy.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXMediaMenuController.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

bool isFlickrDatum(const pf::Value& datum) {
    return datum.objectValueAs<KRXInternetPhotosAccount>() || datum.objectValueAs<KRXInternetPhotosCollection>();
}

// The photo that pictures a collection: the one the service named as its primary photo, else
// the collection's own key asset.
pf::IRef<GXMediaAsset> keyPhotoOf(const KRXInternetPhotosCollection& collection) {
    if (auto* flickr = dynamic_cast<const KRXFlickrCollection*>(&collection)) {
        if (std::optional<std::string> identifier = flickr->keyImageFlickrIdentifier()) {
            // The primary photo may not be among the assets the collection holds now; the loop
            // then finds nothing and the key asset is used. Assets of another type are passed
            // over.
            for (const pf::IRef<GXMediaAsset>& asset : collection.mediaAssets()) {
                auto* photo = dynamic_cast<KRXFlickrAsset*>(asset.object().get());
                if (photo && photo->flickrIdentifier() == identifier) return asset;
            }
        }
    }
    return collection.keyAsset();
}

// Null means that there is no path, that the URL gives no image name, or that the manager has no
// image by that name. accountRow treats the three alike and turns to the key photo.
pf::Ref<KRXImage> cachedIcon(const std::optional<std::string>& iconPath) {
    if (!iconPath) return nullptr;
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    std::optional<std::string> name = images->imageNameFromURL(pf::URL::URLWithString(*iconPath));
    return name ? images->imageNamed(*name) : nullptr;
}

void showKeyPhotoOrLoading(GXMenuItem& item, const KRXInternetPhotosCollection* collection) {
    if (collection) {
        // Each step can come up empty: no collection, no key photo, or a photo without an image
        // proxy. All of these end at the loading image, so the row is given a picture in every
        // case.
        if (pf::IRef<GXMediaAsset> key = keyPhotoOf(*collection)) {
            if (pf::IRef<GXImageProxy> proxy = key->imageProxy()) {
                item.setImageProxy(proxy);
                return;
            }
        }
    }
    item.setDefaultImage(KRXFlickrImageProxy::loadingImage());
}

}  // namespace

pf::Ref<KRXFlickrControlFactory> KRXFlickrControlFactory::controlFactory() { return pf::make<KRXFlickrControlFactory>(); }

// Gives a new factory and not a copy: the selection handler set on this one is not carried over.
pf::Ref<GXPhotoControlFactory> KRXFlickrControlFactory::newStandardFactory() const { return controlFactory(); }

pf::Ref<GXControl> KRXFlickrControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                           GXControl* requester) {
    if (isFlickrDatum(datum)) {
        // The list is tested first because the same datum gives a row there and a preview on a
        // menu screen. Past the account test the datum can only be a collection, as isFlickrDatum
        // admits just the two types.
        if (dynamic_cast<GXListControl*>(requester)) {
            if (datum.objectValueAs<KRXInternetPhotosAccount>()) return accountRow(datum);
            return collectionRow(datum);
        }
        if (dynamic_cast<GXMediaMenuController*>(requester) || dynamic_cast<GXMenuController*>(requester)) {
            pf::Ref<KRXInternetPhotosAccount> account = datum.objectValueAs<KRXInternetPhotosAccount>();
            // A menu screen asking about a collection gets no preview; the request does not go on
            // to the base class.
            if (!account) return nullptr;
            pf::Ref<KRXInternetPhotosCollection> latest = account->lastModifiedCollection();
            // An account without a last modified collection still gets a preview control, made
            // from an empty list of assets.
            return GXMediaPreviewControlFactory::factory()->previewControlForAssets(
                latest ? latest->mediaAssets() : GXMediaPreviewControlFactory::AssetList());
        }
    }
    return GXPhotoControlFactory::controlForData(datum, currentControl, requester);
}

float KRXFlickrControlFactory::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    // The rows force this same scaled height on themselves, so a change here has to be made in
    // accountRow and collectionRow too, or the list would reserve a different height from the one
    // the row takes.
    if (isFlickrDatum(datum) && dynamic_cast<GXListControl*>(requester)) return GXScaleHeightToScreen(kRowHeight);
    return GXPhotoControlFactory::heightForControlForData(datum, requester);
}

pf::Ref<GXControl> KRXFlickrControlFactory::accountRow(const pf::Value& datum) {
    // Used below without a null test, because controlForData comes here only after finding an
    // account in the datum.
    pf::Ref<KRXInternetPhotosAccount> account = datum.objectValueAs<KRXInternetPhotosAccount>();
    auto item = GXMenuItem::control();
    item->setObject(datum);
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    item->setText(account->accountName());
    // An empty display name is treated like a missing one, so the detail text is left unset.
    if (std::optional<std::string> shown = account->displayName(); shown && !shown->empty()) item->setDetailedText(shown);
    item->setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader>(KRXFlickrDisplayInfoLoader::displayInfoLoaderWithForObject(account)));
    item->setSelectionHandler(selectionHandler());
    item->setForcedHeight(GXScaleHeightToScreen(kRowHeight));
    // The user's own icon comes first, then the key photo of the last modified collection, then
    // the loading image.
    if (pf::Ref<KRXImage> icon = cachedIcon(account->accountIconPath())) item->setImage(icon);
    else showKeyPhotoOrLoading(*item, account->lastModifiedCollection().get());
    return item;
}

pf::Ref<GXControl> KRXFlickrControlFactory::collectionRow(const pf::Value& datum) {
    pf::Ref<KRXInternetPhotosCollection> collection = datum.objectValueAs<KRXInternetPhotosCollection>();
    auto item = GXMenuItem::control();
    item->setObject(datum);
    item->setText(collection->collectionName());
    item->setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader>(KRXFlickrDisplayInfoLoader::displayInfoLoaderWithForObject(collection)));
    item->setSelectionHandler(selectionHandler());
    item->setForcedHeight(GXScaleHeightToScreen(kRowHeight));
    showKeyPhotoOrLoading(*item, collection.get());
    // Twelve assets show as "(12)". A count of zero sets no text, so a collection whose assets are
    // not there yet does not show "(0)".
    if (size_t count = collection->mediaAssets().size()) item->setRightJustifiedText(pf::format("(%ld)", int64_t(count)));
    return item;
}
