/*
 * Reads the title colour from a store item's "uber" dictionary and lays it over a control as a
 * layer filter. The dictionary is kept as given and the colour is parsed anew at each request, so
 * a malformed value shows up only as a null colour, which leaves the control untouched.
 */
#include "store/catalog/KRXMusicStoreUberConfig.h"

#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXColors.h"

#include <cctype>

pf::Ref<KRXMusicStoreUberConfig> KRXMusicStoreUberConfig::configWithItemDict(const pf::Value& item) {
    const pf::Value& uber = item["uber"];
    // Anything but a dictionary is replaced by an empty one, so the caller gets a configuration
    // without a colour rather than null.
    return pf::make<KRXMusicStoreUberConfig>(uber.isDictionary() ? uber : pf::Value::dictionary());
}

KRXMusicStoreUberConfig::KRXMusicStoreUberConfig(pf::Value uber) : _uber(std::move(uber)) {}
KRXMusicStoreUberConfig::~KRXMusicStoreUberConfig() = default;

pf::Ref<PFColor> KRXMusicStoreUberConfig::titleColor() const {
    const pf::Value& value = _uber["title-color"];
    if (!value.isString()) return nullptr;
    const std::string& text = value.stringValue();
    // "#1A2B3C" passes with its 7 characters; "#FFF" and "1A2B3C" do not.
    if (text.size() != 7 || text[0] != '#') return nullptr;
    // The cast matters: isxdigit() is undefined for the negative values a plain char may hold.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return nullptr;
    return GXCreateColorFromHexString(std::string_view(text).substr(1));
}

void KRXMusicStoreUberConfig::tintControlWithTitleColor(GXControl& control) const {
    pf::Ref<PFColor> tint = titleColor();
    if (!tint) return;
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
    filter->setValueForKey(pf::Value(pf::Ref<pf::Object>(tint)), "inputColor");
    control.layer()->setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(filter))}));
}
