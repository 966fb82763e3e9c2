// The cloud photo service's outside input: the stored form of a stream asset (a database blob),
// an archived asset record and the service's JSON collections.
#include "photos/KRXHalvernAsset.h"
#include "platform/base/Check.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const pf::Bytes input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        pf::Ref<pf::CloudStreamAsset> asset = pf::CloudStreamAsset::assetWithStoredData(input, "/stream");
        if (!asset) break;
        // What is read back names no file outside the folder, and stores and reads again the same.
        if (!asset->path().empty() && asset->path().rfind("/stream/", 0) != 0) __builtin_trap();
        std::optional<pf::Bytes> again = asset->storedData("/stream");
        PF_CHECK(again);
        pf::Ref<pf::CloudStreamAsset> reread = pf::CloudStreamAsset::assetWithStoredData(*again, "/stream");
        PF_CHECK(reread && reread->path() == asset->path() && reread->masterAssetHash() == asset->masterAssetHash() &&
                 reread->fileSize() == asset->fileSize());
        break;
    }
    case 1: {
        static const pf::Ref<pf::KeyedArchiveClassRegistry> registry = [] {
            auto made = pf::make<pf::KeyedArchiveClassRegistry>();
            KRXHalvernAsset::registerArchiveClasses(*made);
            return made;
        }();
        pf::Ref<pf::Object> object = pf::KeyedUnarchiver::unarchiveObjectWithData(input, *registry);
        if (!object) break;
        auto* record = dynamic_cast<KRXHalvernAsset*>(object.get());
        PF_CHECK(record && !record->assetID().empty());
        PF_CHECK(record->state() >= KRXHalvernAsset::kStateNew && record->state() <= KRXHalvernAsset::kStateWriteFailed);
        // A record read back archives again.
        PF_CHECK(pf::KeyedArchiver::archivedDataWithRootObject(*record));
        break;
    }
    default:
        if (std::optional<pf::Value> json = pf::JSONObjectWithData(input))
            (void)pf::CloudAssetCollection::collectionWithJSON(*json);
        break;
    }
    return 0;
}
