#pragma once

#include "media/images/GXImageManager.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/JSON.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/GXPhotoURLMediaAsset.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "tests/support/ui/UIHarnessTest.h"

#include "VimmeraBuildPaths.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vtest {

// The three built-in photo sets, each with one photo.
class BuiltInPhotos final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return 0; }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        static const char* ids[] = {kKRXScreenSaverNaturePhotoCollectionID, kKRXScreenSaverAnimalPhotoCollectionID,
                                    kKRXScreenSaverFlowerPhotoCollectionID};
        static const char* names[] = {"Nature", "Animals", "Flowers"};
        if (type < 0 || type > 2) return nullptr;
        auto collection = pf::make<GXPhotoMediaCollection>(pf::Value(ids[type]));
        collection->setCollectionID(std::string(ids[type]));
        collection->setCollectionName(std::string(names[type]));
        collection->setMediaAssets({pf::IRef<GXMediaAsset>(
            pf::make<GXPhotoURLMediaAsset>(pf::URL::URLWithString(std::string("http://127.0.0.1:9/") + names[type])))});
        return collection;
    }
};

// Parental controls that answer one mode for everything.
class ParentalModes final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return mode; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string& category) override {
        return categoryModes.count(category) ? categoryModes[category] : mode;
    }
    int32_t accessModeForMerchantIdentifier(const std::string& merchant) override {
        return merchantModes.count(merchant) ? merchantModes[merchant] : mode;
    }
    int32_t mode = 0;
    std::map<std::string, int32_t> categoryModes;
    std::map<std::string, int32_t> merchantModes;
};

// What KRXScreenSaverDataReadyNotification delivered, and on which thread.
class DataReadyRecorder {
public:
    struct Seen {
        pf::Value userInfo;
        bool onMainThread;
    };
    DataReadyRecorder() {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXScreenSaverDataReadyNotification, nullptr, nullptr,
            [this](pf::Notification* n) { seen.push_back({n->userInfo(), pf::Thread::isMainThread()}); });
    }
    ~DataReadyRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    DataReadyRecorder(const DataReadyRecorder&) = delete;
    DataReadyRecorder& operator=(const DataReadyRecorder&) = delete;

    std::optional<std::string> collectionID(size_t index) const {
        auto* collection = dynamic_cast<GXMediaCollection*>(seen.at(index).userInfo[KRXScreenSaverCollectionKey].objectValue().get());
        return collection ? collection->collectionID() : std::nullopt;
    }
    bool succeeded(size_t index) const { return seen.at(index).userInfo[KRXScreenSaverUnarchiveSuccededKey].boolValue(); }

    std::vector<Seen> seen;

private:
    pf::Ref<pf::Object> _token;
};

// A test of the screen saver's photo sources: fresh image caches under the test's root, the
// built-in photos, parental controls allowing everything, the archiver installed, and the
// manager as at creation.
class ScreenSaverSourcesTest : public UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        GXImageManager::_resetSharedManagersForTesting();
        KRXDefaultPhotos::setShared(&photos);
        GXParentalControlManagerInterface::setShared(&parental);
        KRXScreenSaverArchiver::installShared();
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        // The settings announce the source they start with (the built-in photos, which need no
        // prefetch: the manager empties the cache); let that pass before the test fills it.
        KRXSettingsFacade::sharedInstance();
        ui().advance(0.1);
    }
    void TearDown() override {
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        ui().runUntilIdle();
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXDefaultPhotos::setShared(nullptr);
        UIHarnessTest::TearDown();
    }

    BuiltInPhotos photos;
    ParentalModes parental;
};

// The merchants of the stand-in store's bags as `make run` serves them, enabled: the store, the
// cloud photo service and the photo-sharing service.
inline std::vector<pf::Ref<KRXMerchant>> standInPhotoSourceMerchants() {
    std::ifstream file(VAZ_STANDINS "/content/store/storefront.json");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<pf::Value> storefront = pf::JSONObjectWithData(text);
    std::vector<pf::Ref<KRXMerchant>> merchants;
    if (!storefront) return merchants;
    for (const pf::Value& bag : (*storefront)["vendorBags"].arrayValue()) {
        const std::string identifier = bag["merchant"].stringValue();
        if (identifier != "lmrs" && identifier != "fotorill" && identifier != "flickr") continue;
        auto info = pf::make<GXMerchantInfo>(KRXVendorBag::vendorBagWithDictionary(bag));
        info->setEnabled(true);
        merchants.push_back(pf::make<KRXMerchant>(info));
    }
    return merchants;
}

}  // namespace vtest
