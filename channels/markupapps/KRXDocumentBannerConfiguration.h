#pragma once

#include "channels/markupapps/KRXTextConfiguration.h"
#include "platform/services/KRXNormalization.h"

// How a template shows its document banner. Lengths are kept normalised and read in screen
// points.
class KRXDocumentBannerConfiguration final : public pf::Object {
public:
    // An image header may be shown behind the banner.
    bool allowsBanner() const { return _allowsBanner; }
    void setAllowsBanner(bool allows) { _allowsBanner = allows; }
    bool allowsButtons() const { return _allowsButtons; }
    void setAllowsButtons(bool allows) { _allowsButtons = allows; }
    bool showsDivider() const { return _showsDivider; }
    void setShowsDivider(bool shows) { _showsDivider = shows; }
    double bannerBottomInset() const { return KRXNormToHeight(_bannerBottomInset); }
    void setBannerBottomInset(double normalized) { _bannerBottomInset = float(normalized); }
    double overlayMarginWidth() const { return KRXNormToWidth(_overlayMarginWidth); }
    void setOverlayMarginWidth(double normalized) { _overlayMarginWidth = float(normalized); }
    const pf::Ref<KRXTextConfiguration>& titleConfiguration() const { return _titleConfiguration; }
    const pf::Ref<KRXTextConfiguration>& subscriptConfiguration() const { return _subscriptConfiguration; }
    const pf::Ref<KRXTextConfiguration>& subtitleConfiguration() const { return _subtitleConfiguration; }

private:
    ~KRXDocumentBannerConfiguration() override = default;

    bool _allowsBanner = true;
    bool _allowsButtons = true;
    bool _showsDivider = false;
    float _bannerBottomInset = 0;
    float _overlayMarginWidth = 0;
    const pf::Ref<KRXTextConfiguration> _titleConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _subscriptConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _subtitleConfiguration = pf::make<KRXTextConfiguration>();
};
