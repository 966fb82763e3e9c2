#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoEntity.h"

#include <memory>
#include <optional>
#include <string>

namespace rodo {
class RodoContext;
}

namespace duzuraz::zado {

// An inner document carried as the text of a "payload" element: the context's encryption of it,
// or its Base64 form where a plain payload is allowed.
class ZadoPayload : public archiving::PrimitiveEntity<std::string> {
public:
    ZadoPayload(std::shared_ptr<rodo::RodoContext> context, const std::string& version = "2.11");
    // Encodes at once.
    ZadoPayload(std::shared_ptr<rodo::RodoContext> context, const std::string& plain, bool encrypt,
                const std::string& version = "2.11");

    // False when the text could not be recovered; a second call answers what the first found.
    bool decode(std::string& out);
    // Whether a payload may travel unencrypted: only without keys and towards a pinned service.
    static bool plainAllowed(const rodo::RodoContext* context);

private:
    std::shared_ptr<rodo::RodoContext> mContext;
    std::optional<std::string> mPlain;
    std::string mVersion;
};

}  // namespace duzuraz::zado
