#pragma once

#include "ui/controllers/GXViewController.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZQBundle;
class ZQPrivacyFlow;

// A privacy link for one onboarding privacy bundle: a caption and a button that opens the
// bundle's privacy text, shown on screens that collect data. The link is made by the form of this
// box (`_platformSpecificClass`, ZQPrivacyLinkController_krx), which builds its view on first use.
class ZQPrivacyLinkController : public GXViewController {
public:
    // None when no such bundle exists or it has no privacy flow.
    static pf::Ref<ZQPrivacyLinkController> linkWithBundleIdentifier(const std::string& identifier);
    // This box's form cannot make one from a list: always none.
    static pf::Ref<ZQPrivacyLinkController> linkWithBundleIdentifiers(const std::vector<std::string>& identifiers);

    const std::vector<std::string>& bundleIdentifiers() const { return _bundleIdentifiers; }
    // Built once, from the identifiers, unless made for one bundle; bundles without a privacy
    // flow are logged and left out.
    std::vector<pf::Ref<ZQBundle>> bundles();
    pf::Ref<ZQBundle> bundle();
    pf::Ref<ZQPrivacyFlow> flow();

    bool displayIcon() const { return _displayIcon; }
    void setDisplayIcon(bool display) { _displayIcon = display; }
    bool displayLargeIcon() const { return _displayLargeIcon; }
    void setDisplayLargeIcon(bool display) { _displayLargeIcon = display; }
    bool displayCaptionText() const { return _displayCaptionText; }
    void setDisplayCaptionText(bool display) { _displayCaptionText = display; }
    bool allowsOpeningVoyant() const { return _allowsOpeningVoyant; }
    void setAllowsOpeningVoyant(bool allows) { _allowsOpeningVoyant = allows; }
    std::optional<std::string> displayLanguage() const;
    void setDisplayLanguage(std::optional<std::string> language);
    uint64_t displayDeviceType() const { return _displayDeviceType; }
    void setDisplayDeviceType(uint64_t type) { _displayDeviceType = type; }

    // Nothing on this box: the link view's button acts itself.
    virtual void setLinkEnabled(bool enabled) { (void)enabled; }
    virtual void linkPressed() {}

protected:
    // initWithPrivacyBundle: and initWithBundleIdentifiers: of the form below.
    explicit ZQPrivacyLinkController(pf::Ref<ZQBundle> bundle);
    explicit ZQPrivacyLinkController(std::vector<std::string> identifiers);
    ~ZQPrivacyLinkController() override;

private:
    mutable std::mutex _lock;  // guards the bundle list and the language
    std::vector<std::string> _bundleIdentifiers;
    std::optional<std::vector<pf::Ref<ZQBundle>>> _bundles;
    std::optional<std::string> _displayLanguage;
    std::atomic<bool> _displayIcon{true};
    std::atomic<bool> _displayLargeIcon{false};
    std::atomic<bool> _displayCaptionText{false};
    std::atomic<bool> _allowsOpeningVoyant{false};
    std::atomic<uint64_t> _displayDeviceType{0};
};
