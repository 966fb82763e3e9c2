// Keyed archives from any bytes (stored account files, for one): reading never crashes, and a
// dictionary read back archives and reads again the same.
#include "platform/base/Check.h"
#include "platform/base/Error.h"
#include "platform/foundation/KeyedArchiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Bytes bytes(data, data + size);
    static const pf::Ref<pf::KeyedArchiveClassRegistry> registry = pf::make<pf::KeyedArchiveClassRegistry>();
    (void)pf::KeyedUnarchiver::unarchiveObjectWithData(bytes, *registry);
    pf::Value dictionary = pf::KeyedUnarchiver::unarchiveDictionaryWithData(bytes);
    if (dictionary.isNull()) return 0;
    auto again = pf::KeyedArchiver::archivedDataWithRootDictionary(dictionary);
    PF_CHECK(again);
    PF_CHECK(pf::KeyedUnarchiver::unarchiveDictionaryWithData(*again) == dictionary);
    return 0;
}
