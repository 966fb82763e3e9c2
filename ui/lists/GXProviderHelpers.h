#pragma once

#include "ui/lists/GXListControlInterface.h"

#include <optional>
#include <vector>

namespace pf {
class Notification;
class Object;
}  // namespace pf

// Posting and reading the providers' items-modified and title notices. Ranges travel as an array
// of dictionaries with "location" and "length".
void postProviderItemsModifiedNotificationForRangeObject(GXIndexRange range, const pf::Object* provider);
// None posts an empty userInfo.
void postProviderItemsModifiedNotificationForRangesObject(const std::optional<std::vector<GXIndexRange>>& ranges,
                                                          const pf::Object* provider);
void postProviderTitleChangedNotificationFrom(const pf::Object* provider);
// The ranges of a notice; none when it carries none (a data-set-changed notice).
std::optional<std::vector<GXIndexRange>> providerRanges(const pf::Notification* notification);
