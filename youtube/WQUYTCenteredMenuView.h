#pragma once

#include "ui/lists/GXMenuView.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;
class KRXImage;

// The view of the channel's small menus (options, rating, account removal, related videos): a
// centred list under a header and an optional description, over the video's last frame blurred
// and darkened.
class WQUYTCenteredMenuView final : public GXMenuView {
public:
    WQUYTCenteredMenuView();

    GXControl* listHeader() const { return _header.get(); }
    void setListHeader(pf::Ref<GXControl> header);
    // Hides the base's description: this one sits under the header.
    void setMenuDescription(const std::optional<std::string>& text);
    GXTextControl* descriptionControl() const { return _description.get(); }
    pf::Ref<KRXImage> backgroundImage() const;
    void setBackgroundImage(pf::Ref<KRXImage> image);
    GXImageControl* backgroundImageControl() const { return _backgroundImage.get(); }

    void layoutSubcontrols() override;

private:
    ~WQUYTCenteredMenuView() override;

    pf::Ref<GXControl> _header;
    pf::Ref<GXTextControl> _description;
    pf::Ref<GXImageControl> _backgroundImage;
};
