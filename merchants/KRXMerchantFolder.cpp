#include "merchants/KRXMerchantFolder.h"

#include "platform/base/Digest.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

std::string merchantFolderNameForIdentifier(const std::string& identifier) {
    bool plain = !identifier.empty() && identifier != "." && identifier != "..";
    for (unsigned char c : identifier) {
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_')) plain = false;
    }
    return plain ? identifier : "merchant-" + pf::hexString(pf::sha256(identifier));
}

std::string merchantContainerPathForIdentifier(const std::string& identifier) {
    return ourApplicationSupportPath() + "/Merchants/" + merchantFolderNameForIdentifier(identifier);
}
