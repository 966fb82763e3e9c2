#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class GXHeaderControl;
class GXIconPreviewController;
class KRXImage;

// The channel's additions to the theme, shared by every screen of the channel.

// The total rounded to three significant digits once it passes 1000 (123456 gives 123000), so a
// more row does not pretend the service's estimate is exact; 1000 and below stay as they are.
int64_t ytApproximateTotalResults(int64_t total);
// The number with the box language's grouping separators and no fraction ("1,230,000").
std::string ytFormattedTotalResults(int64_t value);

// The artwork of a video without its own; loaded once and kept for the life of the process.
pf::Ref<KRXImage> ytPlaceHolderImage();
// The small logo of list headers, loaded on each call.
pf::Ref<KRXImage> ytListMenuIconImage();
// The logo as the header's icon (kerned to a title when there is one) and the title in the small
// menu-title style; a missing logo leaves the icon unset.
void ytSetupListHeader(GXHeaderControl& header, const std::optional<std::string>& title);
// The large logo every channel list shows in its preview pane when nothing better exists.
pf::Ref<GXIconPreviewController> ytLogoPreviewController();
