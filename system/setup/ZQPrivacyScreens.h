#pragma once

#include "platform/base/Object.h"

class GXControl;
class GXEvent;
class GXListViewDataSource;
class GXListViewDelegate;
class GXMediaMenuView;

// What the privacy notice and the privacy welcome share: their menu's layout and their answer to
// Menu.

// A design height (of the 1080-line design) in the normalised form headers and menus take.
float ZQPrivacyNormalisedHeight(double length);

// The header above a centred list, the picture beside it; `owner` feeds and hears the list.
template <typename Owner>
pf::Ref<GXMediaMenuView> ZQPrivacyMediaMenu(pf::Ref<GXControl> header, pf::Ref<GXControl> preview, Owner* owner);
pf::Ref<GXMediaMenuView> ZQPrivacyMediaMenuWithList(pf::Ref<GXControl> header, pf::Ref<GXControl> preview,
                                                    pf::IWeak<GXListViewDataSource> dataSource,
                                                    pf::IWeak<GXListViewDelegate> delegate);
template <typename Owner>
pf::Ref<GXMediaMenuView> ZQPrivacyMediaMenu(pf::Ref<GXControl> header, pf::Ref<GXControl> preview, Owner* owner) {
    return ZQPrivacyMediaMenuWithList(std::move(header), std::move(preview), pf::IWeak<GXListViewDataSource>(owner),
                                      pf::IWeak<GXListViewDelegate>(owner));
}

// Menu is refused with the not-allowed sound and goes no further; true when the event was Menu.
bool ZQPrivacyRefusesMenu(const GXEvent& event);
