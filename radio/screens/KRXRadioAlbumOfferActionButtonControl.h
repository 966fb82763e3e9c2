#pragma once

#include "radio/screens/KRXRadioButtonControl.h"

// The store-offer button of a played track whose album can be bought: a radio button as wide as
// its title (wrapped to two lines at most) plus a margin.
class KRXRadioAlbumOfferActionButtonControl final : public KRXRadioButtonControl {
public:
    KRXRadioAlbumOfferActionButtonControl() = default;

    pf::Size preferredSize() const;

    // Screen lengths of the design: the height, the widest title and the narrowest one.
    static double _preferredHeight();
    pf::Size _titleSize() const;

protected:
    void _layoutActionSublayers() override;

private:
    ~KRXRadioAlbumOfferActionButtonControl() override = default;
};
