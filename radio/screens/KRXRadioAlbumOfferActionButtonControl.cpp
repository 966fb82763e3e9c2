/*
 * Sizes the button from its rendered title and centres the title over the background and overlay
 * pictures, using the same title size for both so that measured and drawn widths agree.
 */
#include "radio/screens/KRXRadioAlbumOfferActionButtonControl.h"

#include "radio/screens/KRXRadioNPSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>

double KRXRadioAlbumOfferActionButtonControl::_preferredHeight() { return KRXRadioNPHeight(92); }

pf::Size KRXRadioAlbumOfferActionButtonControl::_titleSize() const {
    GXTextControl* title = titleControl();
    // Without a title the size is zero, and the button's preferred width is just its margin.
    if (!title) return {};
    const double narrowest = KRXRadioNPWidth(120);
    pf::Size size = title->renderedSizeWithMaxSizeMaxLinesMinWidth({KRXRadioNPWidth(300), _preferredHeight()}, 2, narrowest);
    // A short title still gets a button of the narrowest width.
    size.width = std::max(size.width, narrowest);
    return size;
}

pf::Size KRXRadioAlbumOfferActionButtonControl::preferredSize() const {
    // The 40 is the margin of both sides together: a title 100 wide counts as 120 and gives a
    // width of 160, one of 300 gives 340, in design lengths.
    return {_titleSize().width + KRXRadioNPWidth(40), _preferredHeight()};
}

void KRXRadioAlbumOfferActionButtonControl::_layoutActionSublayers() {
    pf::Rect whole = pf::Rect({0, 0}, bounds().size).integral();
    if (GXControl* overlay = overlayImageControl()) overlay->setFrame(whole);
    if (GXControl* background = backgroundImageControl()) background->setFrame(whole);
    if (GXTextControl* title = titleControl()) {
        pf::Size size = _titleSize();
        // Centred, then rounded to whole coordinates.
        title->setFrame(pf::Rect(whole.midX() - size.width / 2, whole.midY() - size.height / 2, size.width, size.height)
                            .integral());
    }
}
