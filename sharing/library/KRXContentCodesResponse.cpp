#include "sharing/library/KRXContentCodesResponse.h"

#include "mediacore/sharing/ShContentCodes.h"
#include "platform/services/KRXDMAPBuffer.h"

pf::Bytes KRXContentCodesResponse::responseBody() const {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t response = buffer->addHeader("mccr");
    buffer->addInt32DataToAdd("mstt", 200);
    for (const ShContentCode& entry : ShContentCodes()) {
        size_t dictionary = buffer->addHeader("mdcl");
        buffer->addInt32DataToAdd("mcnm", int32_t(entry.code));
        buffer->addStrDataToAdd("mcna", entry.name);
        buffer->addInt16DataToAdd("mcty", int16_t(entry.type));
        (void)buffer->updateHeaderAtOffset(dictionary);  // opened just above
    }
    (void)buffer->updateHeaderAtOffset(response);
    return buffer->bufferData();
}
