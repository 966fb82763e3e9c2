#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

// Plain text rows of assets (and of one movie's trailers): the row shows the title and carries
// the datum as its object. Rows of a list control are the theme's row height.
class GXTextMenuItemControlFactory final : public pf::Object,
                                           public GXControlFactory,
                                           public GXControlHeightFactory {
public:
    static pf::Ref<GXTextMenuItemControlFactory> factory();

    // Reuses a current menu item; none for a datum that is neither an asset nor trailers.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXTextMenuItemControlFactory() override = default;
};
