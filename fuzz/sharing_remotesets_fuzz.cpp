// A stored learned remote as a property list (from "ActiveRemotes.plist" or a remote profile):
// any bytes load as a set or as nothing, and what loads writes a stored form that loads again
// to the same form.
#include "platform/base/Check.h"
#include "platform/foundation/PropertyList.h"
#include "sharing/remotes/KRXRemoteSet.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stored = pf::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    auto set = KRXRemoteSet::initWithDictionary(stored);
    if (!set) return 0;
    auto written = set->encodeToDictionary();
    auto again = KRXRemoteSet::initWithDictionary(written);
    PF_CHECK(again && again->encodeToDictionary() == written);
    return 0;
}
