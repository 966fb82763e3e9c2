#pragma once

#include "apps/settings/SettingsAccessibilityCaptioningStyleBaseController.h"
#include "apps/settings/SettingsCaptionChooserSupport.h"
#include "platform/services/KRXMediaAccessibility.h"

#include <optional>
#include <span>
#include <string>

// A caption-style chooser of one number (an opacity, the text size, the edge style): its value
// rows in section 0, checked by the stored value or the default, and the video-override row of
// its attribute in section 1. A selection writes at once; the caption-style notice reloads the
// list. Main thread.
class SettingsCaptionNumberChooser : public SettingsAccessibilityCaptioningStyleBaseController {
public:
    // The stored value as the screen last read it; none while nothing is stored.
    std::optional<double> selectedValue() const { return _selectedValue; }

    bool _videoOverridesStyle() override;
    void _toggleVideoOverridesStyle();
    void _reloadList() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    SettingsCaptionNumberChooser(const std::string& title, const std::string& profileID);
    ~SettingsCaptionNumberChooser() override = default;

    virtual std::span<const SettingsCaptionChooserNumber> valueRows() const = 0;
    virtual std::optional<double> storedValue() const = 0;
    virtual double defaultValue() const = 0;
    virtual void writeValue(double value) = 0;
    virtual KRXMediaAccessibility::CaptionVideoOverride videoOverrideAttribute() const = 0;
    virtual int32_t sectionCount() const { return 2; }
    // Subclasses call it once they are made, and the reloads call it again.
    void readSelection() { _selectedValue = storedValue(); }

private:
    std::optional<double> _selectedValue;
};
