// The store's presents document from any bytes: reading one never crashes, gives only titled
// item dictionaries, and with the fallback gives items whenever the document's collection of
// that identifier gives some.
#include "platform/base/Check.h"
#include "platform/foundation/PropertyList.h"
#include "store/catalog/KRXMusicStorePresentsProvider.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Value document = pf::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    auto exact = KRXMusicStorePresentsProvider::presentsOfDocument(document, "top-music", false);
    auto fallen = KRXMusicStorePresentsProvider::presentsOfDocument(document, "top-music", true);
    for (const auto* presents : {&exact, &fallen})
        for (const auto& item : presents->items) {
            PF_CHECK(item.isDictionary());
            PF_CHECK(item["title"].isString() && !item["title"].stringValue().empty());
        }
    if (!exact.items.empty()) PF_CHECK(fallen.items == exact.items && fallen.title == exact.title);
    return 0;
}
