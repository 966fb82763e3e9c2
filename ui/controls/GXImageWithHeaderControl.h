/*
 * Declares a tile that creates its two child controls once, in the constructor, and keeps them for
 * its whole life.
 */
#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXHeaderControl;
class GXImageControl;
class KRXImage;

// A focusable tile: a header title over an image, in fixed proportions of the tile.
class GXImageWithHeaderControl : public GXControl {
public:
    GXImageWithHeaderControl();
    static pf::Ref<GXImageWithHeaderControl> controlWithTitleAndImage(const std::string& title,
                                                                      pf::Ref<KRXImage> image);

    void setTitle(const std::string& title);
    void setImage(pf::Ref<KRXImage> image);
    // Borrowed pointers: the tile owns both children through its Refs.
    GXHeaderControl* header() const { return _header.get(); }
    GXImageControl* imageControl() const { return _image.get(); }

    void layoutSubcontrols() override;
    // The tile answers as a single element: the header supplies its label and the image its screen
    // content.
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;

protected:
    ~GXImageWithHeaderControl() override;

private:
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXImageControl> _image;
};
