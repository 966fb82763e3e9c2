/*
 * Connects the interfaces that core code calls to the concrete classes that do the work. Three
 * small adapters forward to a free function or to a static posting method, converting the result
 * where the types differ. GXInstallControlLibrary puts them, and the resource image proxy, into
 * their shared slots. A slot is filled only while it is empty, so running the function again
 * changes nothing. Calls made through a slot need the installation to have happened first.
 */
#include "ui/controls/GXControlLibrary.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXScrollingTextControlInterface.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/KRXResourceImageProxyInterface.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

class PrimaryBundleImageLoader final : public GXImageLoaderInterface {
public:
    pf::Ref<pf::Image> imageFromPrimaryBundle(const std::string& name,
                                              const std::string& type) override {
        // The leading :: picks the free function. Without it the name would resolve to this
        // method, which would then call itself without end.
        auto image = ::imageFromPrimaryBundle(name, type);
        // The free function yields a wrapper and callers want the picture inside it. A name that
        // finds nothing comes back as null.
        return image ? image->image() : nullptr;
    }
};

// The media core's store dialogs are posted through these.
class OptionAlertPosting final : public GXOptionAlertControlInterface {
public:
    int32_t postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
        const std::optional<std::string>& title, const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int32_t defaultFocus, const std::string& identifier) override {
        // The caller gets the alert's own result, narrowed to 32 bits to fit the interface's
        // return type.
        return int32_t(GXOptionAlertControl::
                           postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
                               title, primaryText, secondaryText, firstButton, secondButton, thirdButton, defaultFocus,
                               identifier));
    }
};

class ScrollingTextPosting final : public GXScrollingTextControlInterface {
public:
    int32_t postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
        const std::optional<std::string>& title, const std::string& text, const std::optional<std::string>& firstButton,
        const std::optional<std::string>& secondButton, const std::optional<std::string>& thirdButton,
        int32_t defaultFocus, bool allowAutodismiss, const std::string& modalIdentifier) override {
        return GXScrollingTextControl::
            postControlAsDialogWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocusAllowAutodismissModalIdentifier(
                title, text, firstButton, secondButton, thirdButton, defaultFocus, allowAutodismiss, modalIdentifier);
    }
};

}  // namespace

void GXInstallControlLibrary() {
    // A stand-in a test put in place first stays.
    static PrimaryBundleImageLoader loader;
    // The slot is given a plain address, so the loader is a function-local static: it has to
    // outlive this call and stays alive until the program exits. The two posting objects below are
    // static for the same reason.
    if (!GXImageLoaderInterface::shared()) GXImageLoaderInterface::setShared(&loader);
    if (!KRXResourceImageProxyInterface::shared()) KRXResourceImageProxy::install();
    static OptionAlertPosting optionAlerts;
    if (!GXOptionAlertControlInterface::shared()) GXOptionAlertControlInterface::setShared(&optionAlerts);
    static ScrollingTextPosting scrollingText;
    if (!GXScrollingTextControlInterface::shared()) GXScrollingTextControlInterface::setShared(&scrollingText);
}
