/*
 * Leaves both the encoding and its error report to the property-list library, and adds only the
 * label that goes with the bytes.
 */
#include "platform/services/KRXLumoraKeyValueStoreAPIUtils.h"

#include "platform/foundation/PropertyList.h"

std::optional<pf::Bytes> KRXLumoraKeyValueStoreAPIUtils::dataFromPlistContentTypeError(const pf::Value& plist,
                                                                                      std::string* contentType,
                                                                                      pf::Ref<pf::Error>* error) {
    auto data = pf::dataWithPropertyList(plist, pf::PropertyListFormat::XML, error);
    // A null `contentType` is allowed; when encoding fails, the caller's string keeps its old
    // text.
    if (data && contentType) *contentType = "application/x-plist";
    return data;
}
