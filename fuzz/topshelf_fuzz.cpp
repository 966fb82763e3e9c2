// A top-shelf document from any JSON: reading never crashes, every item kept has its required
// values, and a poster URL, when there is one, is a URL at every height.
#include "UniversalQueuemark/TVAppTopShelfData.h"
#include "UniversalQueuemark/TVAppTopShelfItem.h"
#include "platform/base/Check.h"
#include "platform/services/KRXLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        KRXLogSetTestSink([](const KRXLogLine&) {});
        return true;
    }();
    (void)quiet;
    auto document = TVAppTopShelfData::initWithJSONData(pf::Bytes(data, data + size));
    PF_CHECK(document->parsed() || document->items().empty());
    for (const auto& item : document->items()) {
        PF_CHECK(item->identifier() && item->title() && item->type());
        for (float height : {0.0f, 1.0f, 323.0f, 1e9f}) {
            if (auto url = item->posterURLForImageHeight(height)) PF_CHECK(bool(*url));
        }
    }
    return 0;
}
