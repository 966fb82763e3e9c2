// The cloud photo service's outside input: the stored form of a stream asset (a database blob)
// and the service's JSON collections.
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/JSON.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const pf::Bytes input(data + 1, data + size);
    if (data[0] & 1) {
        pf::Ref<pf::CloudStreamAsset> asset = KRXHalvernMyZFAccessObject::decodeStreamAsset(input, "/stream");
        // What is read back must name no file outside the folder.
        if (asset && !asset->path().empty() && asset->path().rfind("/stream/", 0) != 0) __builtin_trap();
    } else if (std::optional<pf::Value> json = pf::JSONObjectWithData(input)) {
        (void)pf::CloudAssetCollection::collectionWithJSON(*json);
    }
    return 0;
}
