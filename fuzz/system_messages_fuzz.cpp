// The store's message list from any bytes: reading it and testing every message's filters never
// crashes, and a list that reads holds objects only.
#include "platform/base/Check.h"
#include "system/messages/KRXMessageService.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Bytes content(data, data + size);
    auto messages = KRXMessageService::messageObjectsInList(content);
    if (!messages) return 0;
    for (const pf::Value& message : *messages) {
        PF_CHECK(message.isDictionary());
        (void)KRXMessageService::passesFilters(message["filters"]);
    }
    return 0;
}
