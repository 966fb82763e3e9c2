// Splash descriptions of onboarding bundles from any bytes: whatever property list they read as,
// the flow's titles, flags and content list are read without a crash, and the joined text holds
// every paragraph the list gave.
#include "platform/base/Check.h"
#include "platform/foundation/PropertyList.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashText.h"
#include "system/setup/ZQSplashContent.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Value splash = pf::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    auto flow = pf::make<ZQPrivacyFlow>(std::move(splash));
    (void)flow->platformSupported();
    (void)flow->showInCombinedList();
    (void)flow->isPersonallyIdentifiable();
    (void)flow->contentVersion();
    for (int64_t deviceType : {0, 1, 7, 9}) {
        (void)flow->localizedTitleForLanguagePreferredDeviceType("", deviceType);
        (void)flow->localizedShortTitleForLanguagePreferredDeviceType("fr", deviceType);
        (void)flow->localizedButtonTitleForLanguagePreferredDeviceType("", deviceType);
        (void)flow->localizedButtonCaptionForLanguagePreferredDeviceType("", deviceType);
    }
    auto list = flow->localizedContentList();
    std::string text = pf::make<ZQPrivacySplashText>(list)->text();
    for (const auto& content : list) {
        PF_CHECK(content->text() || !content->bullets().empty());
        if (content->text()) PF_CHECK(text.find(*content->text()) != std::string::npos);
    }
    return 0;
}
