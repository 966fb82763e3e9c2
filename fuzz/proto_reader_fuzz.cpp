// Watch-list messages from any bytes: reading never crashes, and a message that read writes bytes
// that read back into an equal message, which writes the same bytes again.
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "platform/base/Check.h"
#include "platform/foundation/ProtoBuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::ProtoReader reader(data, size);
    auto envelope = pf::make<QMUMessageWireEnvelope>();
    if (!envelope->readFrom(reader)) return 0;
    (void)envelope->description();  // every value, named or not, has a text
    auto bytes = envelope->data();
    pf::ProtoReader again(bytes);
    auto back = pf::make<QMUMessageWireEnvelope>();
    PF_CHECK(back->readFrom(again));
    PF_CHECK(back->isEqual(*envelope) && back->hashValue() == envelope->hashValue());
    PF_CHECK(back->data() == bytes);
    return 0;
}
