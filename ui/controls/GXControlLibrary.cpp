#include "ui/controls/GXControlLibrary.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageLoaderInterface.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"
#include "ui/widgets/KRXResourceImageProxyInterface.h"

namespace {

class PrimaryBundleImageLoader final : public GXImageLoaderInterface {
public:
    pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name,
                                              const std::string& type) override {
        auto image = ::imageFromPrimaryBundle(name, type);
        return image ? image->image() : nullptr;
    }
};

}  // namespace

void GXInstallControlLibrary() {
    // A stand-in a test put in place first stays.
    static PrimaryBundleImageLoader loader;
    if (!GXImageLoaderInterface::shared()) GXImageLoaderInterface::setShared(&loader);
    if (!KRXResourceImageProxyInterface::shared()) KRXResourceImageProxy::install();
}
