#pragma once

#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/core/controls/GXProvider.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The Settings key of a rating system's country name; 1 and any number without a country of its
// own are the United States.
std::string parentalRatingCountryStringKey(uint64_t ratingSystemID);
// That key's text in the Settings table.
std::string parentalRatingCountryName(int64_t ratingSystemID);

// The rating systems of the parental controls' database as rows: each datum is a system number,
// ordered by its country name (equal names by number). Main thread.
class SettingsParentalLocaleProvider final : public pf::Object, public GXProvider {
public:
    SettingsParentalLocaleProvider();

    // The system numbers in display order.
    const std::vector<int64_t>& localeIDsInDisplayOrder() const { return _ids; }
    // The display row of a system; -1 when it is not listed.
    int32_t indexOfLocaleID(int64_t ratingSystemID) const;
    std::string displayStringForItemWithID(int64_t ratingSystemID) const;

    int32_t dataCount() const override { return int32_t(_ids.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~SettingsParentalLocaleProvider() override = default;
    std::vector<int64_t> _ids;
};

// A centred row with the country name of a system number.
class SettingsParentalLocaleControlFactory final : public pf::Object,
                                                   public GXControlFactory,
                                                   public GXControlHeightFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;
    // The list's own row height.
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~SettingsParentalLocaleControlFactory() override = default;
};

// Chooses the region whose ratings the parental limits use: the current one is selected on entry,
// a choice is stored as the default rating system (the manager converts the limits) and the
// screen pops. Main thread.
class SettingsParentalLocaleController : public GXMenuController {
public:
    SettingsParentalLocaleController();

    SettingsParentalLocaleProvider* localeProvider() const { return _localeProvider.get(); }

    // The stored default rating system, else the United States.
    static int64_t currentRatingSystemID();

    int64_t defaultIndex() const override;
    void controlWasActivated() override;
    void itemSelected(int64_t index) override;

protected:
    ~SettingsParentalLocaleController() override = default;

private:
    void _updateMenuWidth();
    pf::Ref<SettingsParentalLocaleProvider> _localeProvider;
};
