// Property lists from any bytes: reading never crashes, and whatever was read writes and reads
// back the same in both formats once the first write has normalised it (XML keeps dates to the
// second, so the first round may round them; a real that is not a number compares unequal to
// itself, so for it the bytes are compared).
#include "platform/base/Check.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void roundTrips(const pf::Value& value, pf::PropertyListFormat format) {
    auto first = pf::dataWithPropertyList(value, format);
    if (!first) return;
    pf::Ref<pf::Error> error;
    pf::Value normalised = pf::propertyListWithData(*first, &error);
    PF_CHECK(!error);
    auto second = pf::dataWithPropertyList(normalised, format);
    PF_CHECK(second);
    // A real that is not a number never equals itself: then the written bytes must stand still.
    pf::Value reread = pf::propertyListWithData(*second);
    PF_CHECK(reread == normalised || pf::dataWithPropertyList(reread, format) == second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Ref<pf::Error> error;
    pf::Value value = pf::propertyListWithData(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error) return 0;
    roundTrips(value, pf::PropertyListFormat::XML);
    roundTrips(value, pf::PropertyListFormat::Binary);
    (void)value.description();
    return 0;
}
