#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

class GXControl;
class PFColor;

// How a store page dresses itself: its item's "uber" dictionary. Only the title colour is read.
class KRXMusicStoreUberConfig final : public pf::Object {
public:
    // The configuration of the item's "uber" dictionary (an empty one without it).
    static pf::Ref<KRXMusicStoreUberConfig> configWithItemDict(const pf::Value& item);
    explicit KRXMusicStoreUberConfig(pf::Value uber);

    // "title-color" as "#RRGGBB"; null when absent or written any other way.
    pf::Ref<PFColor> titleColor() const;
    // Gives a row of the page the title colour: one multiply-colour filter named "tint" on its
    // layer, so its text and icons take the colour. Nothing without a title colour.
    void tintControlWithTitleColor(GXControl& control) const;

private:
    ~KRXMusicStoreUberConfig() override;

    const pf::Value _uber;
};
