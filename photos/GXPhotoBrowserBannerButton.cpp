#include "photos/GXPhotoBrowserBannerButton.h"

#include "channels/markupapps/KRXAppButtonMakerInterface.h"
#include "platform/graphics/AttributedString.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

class BannerButtonMaker final : public KRXAppButtonMakerInterface {
public:
    pf::Ref<GXControl> makeButton() override { return pf::make<GXPhotoBrowserBannerButton>(); }
    bool isButton(const GXControl& control) const override {
        return dynamic_cast<const GXPhotoBrowserBannerButton*>(&control) != nullptr;
    }
    pf::Value defaultTextAttributes() const override { return GXPhotoBrowserBannerButton::defaultTextAttributes(); }
    void setAttributedText(GXControl& button, pf::Ref<pf::AttributedString> text) override {
        if (auto* banner = dynamic_cast<GXPhotoBrowserBannerButton*>(&button)) banner->setAttributedText(std::move(text));
    }
};

}  // namespace

GXPhotoBrowserBannerButton::GXPhotoBrowserBannerButton() { setAcceptsFocus(true); }

GXPhotoBrowserBannerButton::~GXPhotoBrowserBannerButton() = default;

void GXPhotoBrowserBannerButton::setAttributedText(pf::Ref<pf::AttributedString> text) {
    setAttributedString(std::move(text));
}

pf::Value GXPhotoBrowserBannerButton::defaultTextAttributes() {
    // White, centred, one line cut at the tail: what fits a button under a header.
    return GXTextAttributesForFontStyle(24, 0, nullptr, 2, 3);
}

void GXInstallPhotoBrowserBannerButtonMaker() {
    static BannerButtonMaker maker;
    KRXAppButtonMakerInterface::setShared(&maker);
}
