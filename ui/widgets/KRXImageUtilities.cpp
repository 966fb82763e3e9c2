#include "ui/widgets/KRXImageUtilities.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/GXStoreMerchantInterface.h"

pf::Ref<KRXImage> imageFromPrimaryBundle(const std::string& name, const std::string& type) {
    auto bundle = primaryResourceBundle();
    if (!bundle) return nullptr;
    std::string path = pathForImageOfType(*bundle, name, type);
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

std::string localizedStoreString(const std::string& key) {
    if (auto* merchant = GXStoreMerchantInterface::shared()) {
        pf::Value resource = merchant->feedResourceNamed(key);
        if (resource.isString() && resource.stringValue() != key) return resource.stringValue();
    }
    return GXLocalizedString(key);
}
