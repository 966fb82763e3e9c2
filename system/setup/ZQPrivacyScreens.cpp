/*
 * Builds the menu shared by the privacy screens and answers their Menu button. Heights given in
 * design lines are normalised before they reach the menu.
 */
#include "system/setup/ZQPrivacyScreens.h"

#include "platform/services/KRXNormalization.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {

constexpr int32_t kNotAllowedSound = 17;
constexpr int32_t kCentredList = 0;

}  // namespace

float ZQPrivacyNormalisedHeight(double length) {
    return float(KRXNormFromHeight(length, kKRXReferenceResolution1080));
}

pf::Ref<GXMediaMenuView> ZQPrivacyMediaMenuWithList(pf::Ref<GXControl> header, pf::Ref<GXControl> preview,
                                                    pf::IWeak<GXListViewDataSource> dataSource,
                                                    pf::IWeak<GXListViewDelegate> delegate) {
    auto menu = pf::make<GXMediaMenuView>(kCentredList);
    menu->setHeaderSpaceAbove(ZQPrivacyNormalisedHeight(200));
    menu->setHeaderSpaceBelow(ZQPrivacyNormalisedHeight(50));
    menu->setListHeader(std::move(header));
    menu->setPreview(std::move(preview));
    // The list gets weak references to its delegate and data source, so the caller must keep their
    // owner alive while the menu is in use.
    menu->list()->setDelegate(std::move(delegate));
    menu->list()->setDataSource(std::move(dataSource));
    // Passed as it stands, unlike the header spaces, which are converted from 200 and 50 design
    // lines.
    menu->list()->setVerticalMargins(0.17f);
    return menu;
}

bool ZQPrivacyRefusesMenu(const GXEvent& event) {
    if (event.remoteAction() != kGXRemoteMenuButton) return false;
    // Only the press makes the sound, but every Menu event returns true, so the release is
    // swallowed as well and one press sounds once.
    if (event.value() == kGXEventValueButtonDown) GXSoundHandler::playSound(kNotAllowedSound);
    return true;
}
