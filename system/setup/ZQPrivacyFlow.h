#pragma once

#include "platform/base/Value.h"
#include "system/setup/ZQFlow.h"
#include "system/setup/ZQSplashContent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Bundle;
}
class KRXImage;
class ZQBundle;

// The component of every onboarding log line.
const char* _ZQLoggingFacility();

// The privacy texts of one onboarding bundle: its splash description (named by "GDPRSplash" in the
// information list) read into titles, a link caption and a content list, each translated from the
// bundle's string table of the same name. Nothing is cached but the button icon, so a language
// change shows at the next call. Main thread.
class ZQPrivacyFlow final : public ZQFlow {
public:
    static constexpr const char* kBundleIdentifierKey = "PFBundleIdentifier";
    static constexpr const char* kSplashContentNameKey = "GDPRSplash";

    // Null when the bundle names no splash or its splash cannot be read.
    static pf::Ref<ZQPrivacyFlow> flowWithBundle(const ZQBundle& bundle);
    static pf::Ref<ZQPrivacyFlow> initWithBundle(const ZQBundle& bundle) { return flowWithBundle(bundle); }
    // A splash description given as it stands, without a bundle: every text is its key.
    explicit ZQPrivacyFlow(pf::Value splashContent);

    std::string identifier() const;
    uint64_t contentVersion() const;
    bool platformSupported() const;
    bool showInCombinedList() const;
    bool isPersonallyIdentifiable() const;
    KRXImage* buttonIcon();
    void setButtonIcon(pf::Ref<KRXImage> icon);

    // Device types: 0 this box, 1 to 7 the other kinds of device the bundles carry texts for.
    std::optional<std::string> localizedTitleForLanguagePreferredDeviceType(const std::string& language,
                                                                            int64_t deviceType) const;
    std::optional<std::string> localizedShortTitleForLanguagePreferredDeviceType(const std::string& language,
                                                                                 int64_t deviceType) const;
    std::optional<std::string> localizedButtonTitleForLanguagePreferredDeviceType(const std::string& language,
                                                                                  int64_t deviceType) const;
    std::optional<std::string> localizedButtonCaptionForLanguagePreferredDeviceType(const std::string& language,
                                                                                    int64_t deviceType) const;
    std::vector<pf::Ref<ZQSplashContent>> localizedContentListForLanguagePreferredDeviceType(
        const std::string& language, int64_t deviceType) const;
    std::optional<std::string> localizedTitle() const { return localizedTitleForLanguagePreferredDeviceType("", 0); }
    std::optional<std::string> localizedShortTitle() const {
        return localizedShortTitleForLanguagePreferredDeviceType("", 0);
    }
    std::optional<std::string> localizedButtonTitle() const {
        return localizedButtonTitleForLanguagePreferredDeviceType("", 0);
    }
    std::optional<std::string> localizedButtonCaption() const {
        return localizedButtonCaptionForLanguagePreferredDeviceType("", 0);
    }
    std::vector<pf::Ref<ZQSplashContent>> localizedContentList() const {
        return localizedContentListForLanguagePreferredDeviceType("", 0);
    }

    static std::string _currentPlatform() { return "Quorvel"; }
    static bool _conformsToRequirement(const std::string& requirement);
    static bool _conformsToRequirements(const pf::Value& requirements);
    std::optional<std::string> _textForConditionalItemLanguagePreferredDeviceType(const pf::Value& item,
                                                                                  const std::string& language,
                                                                                  int64_t deviceType) const;
    std::string _splashLocalizedStringForKeyLanguagePreferredDeviceType(const std::string& key,
                                                                        const std::string& language,
                                                                        int64_t deviceType) const;
    std::optional<std::string> _splashLocalizedStringForKeyLanguageTablePreferredDeviceType(
        const std::string& key, const std::string& language, const std::string& table, int64_t deviceType) const;
    static std::string _modelSpecificLocalizedStringKeyForKeyPreferredDeviceType(const std::string& key,
                                                                                 int64_t deviceType);
    static pf::Ref<KRXImage> _bundleImageNamed(const std::string& name);

    ZQPrivacyFlow(pf::Ref<pf::Bundle> bundle, std::string splashContentName, pf::Value splashPlist);

private:
    ~ZQPrivacyFlow() override;

    pf::Ref<pf::Bundle> _bundle;
    std::string _splashContentName;
    pf::Value _splashPlist;
    bool _buttonIconLoaded = false;
    pf::Ref<KRXImage> _buttonIcon;
};
