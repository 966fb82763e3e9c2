// Channel pages from any bytes: parsing, the schema check and the element tree built from what
// passes never crash. Pages are built on the main thread, where pages with head scripts are
// refused, so no page script is fetched or run.
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "VimmeraBuildPaths.h"
#include "platform/base/LeakCheckerSuppressions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);  // for the page schema
        return true;
    }();
    (void)ready;
    static const pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
    pf::Ref<pf::Error> error;
    (void)KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        std::string_view(reinterpret_cast<const char*>(data), size), merchant, std::nullopt, &error);
    return 0;
}
