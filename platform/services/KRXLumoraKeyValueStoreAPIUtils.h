#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

// The body encoding of key-value service requests.
class KRXLumoraKeyValueStoreAPIUtils {
public:
    // An XML property list of `plist`, and "application/x-plist" as its content type; nullopt
    // (and an error) when the value has no property-list form.
    static std::optional<pf::Bytes> dataFromPlistContentTypeError(const pf::Value& plist, std::string* contentType,
                                                                  pf::Ref<pf::Error>* error);
};
