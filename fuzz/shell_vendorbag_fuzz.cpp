// Vendor bags and signed store bags from any bytes: a property list read from the input is
// normalised as a raw vendor bag and checked as a signed store bag. Neither may crash; a bag that
// comes out names its merchant and carries no variants, and a signed bag never verifies (the
// program ships no store authority).
#include "merchants/GXSentinel.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Check.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Bags are chosen by the running version, which the main bundle names.
    std::string bundle = std::filesystem::temp_directory_path().string() + "/vimmera-vendorbag-fuzz";
    std::filesystem::create_directories(bundle);
    (void)pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}), bundle + "/Info.plist",
                                      pf::PropertyListFormat::XML);
    pf::Bundle::setMainBundlePath(bundle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Value raw = pf::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (raw.isNull()) return 0;
    if (auto bag = KRXVendorBag::vendorBagWithDictionary(raw)) {
        PF_CHECK(bag->bag()["merchant"].isString());
        PF_CHECK(!bag->bag().containsKey("vendor-bag-versions"));
        (void)bag->isTrusted();
        (void)bag->description();
    }
    PF_CHECK(pf::make<GXSentinel>()->urlBagFromStoreBag(raw).isNull());
    return 0;
}
