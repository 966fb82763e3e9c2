#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <span>
#include <string>

class GXControl;
class GXMenuItem;

// What the caption-style screens share: the choosers' value rows, labelled section headers and
// the two rules that decide the check mark and the next video-override flag. Main thread.

// A value row of a chooser; checked rows carry the check mark.
pf::Ref<GXMenuItem> SettingsCaptionChooserValueRow(const std::string& key, bool checked);
// A divider labelled with the text of the key, drawing its line.
pf::Ref<GXControl> SettingsCaptionChooserHeader(const char* key);

// The row of `value` is checked when the stored value equals it, or, with nothing stored, when
// it is the element's default. A stored value that matches no row checks none.
template <typename T, typename Equal>
bool SettingsCaptionChooserChecks(const std::optional<T>& stored, const T& value, const T& fallback, Equal equal) {
    return stored ? equal(*stored, value) : equal(fallback, value);
}
template <typename T>
bool SettingsCaptionChooserChecks(const std::optional<T>& stored, const T& value, const T& fallback) {
    return SettingsCaptionChooserChecks(stored, value, fallback, [](const T& a, const T& b) { return a == b; });
}

// The flag a selection of the video-override row writes: on when none is stored, else the
// opposite of the stored one.
inline bool SettingsCaptionToggledVideoOverride(std::optional<bool> stored) { return stored ? !*stored : true; }

// A value row of a numeric chooser (opacity, size, edge style): its key and value.
struct SettingsCaptionChooserNumber {
    const char* key;
    double value;
};
// The row'th of `rows`, checked by SettingsCaptionChooserChecks; null past the table.
pf::Ref<GXControl> SettingsCaptionChooserNumberRow(std::span<const SettingsCaptionChooserNumber> rows, int32_t row,
                                                   std::optional<double> stored, double fallback);
// The value of the row'th of `rows`, none past the table.
std::optional<double> SettingsCaptionChooserNumberAt(std::span<const SettingsCaptionChooserNumber> rows, int32_t row);

// The section of the video-override row in the choosers that have one.
inline constexpr int32_t kSettingsCaptionChooserVideoOverrideSection = 1;
inline constexpr const char* kSettingsCaptionVideoOverrideDividerKey = "WQUSettingAccessibilityCaptionStyleVideoOverrideDividerLabel";
