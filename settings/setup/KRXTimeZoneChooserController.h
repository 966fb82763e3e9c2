#pragma once

#include "platform/services/CityDatabase.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/widgets/KRXSearchController.h"

#include <vector>

namespace pf {
class Timer;
}

// Text-entry history of the city search.
inline constexpr const char* kKRXTimeZoneChooserHistoryClient = "com.zelto.vimmera.timezonechooser";
inline constexpr const char* kKRXTimeZoneChooserHistoryBehavior = "com.zelto.vimmera.timezonecityname";
// The key of a row's object naming its city.
inline constexpr const char* kKRXTimeZoneChooserCityIDKey = "KRXTimeZoneCityID";

// Chooses the box's time zone by city: the search screen over the city database, which opens
// searching for the current city. Each row names a city with its country and its zone as it is
// called now; choosing one sets the zone and the screen leaves 0.1 s later. The chooser is the
// one result provider of its agent. Main thread.
class KRXTimeZoneChooserController : public KRXSearchController,
                                     public GXProvider,
                                     public GXControlFactory,
                                     public GXSelectionHandler {
public:
    static constexpr double kOpeningSearchDelay = 0.1;
    static constexpr double kPopDelay = 0.1;

    KRXTimeZoneChooserController();

    const std::vector<pf::City>& matchedCities() const { return _matchedCities; }
    void setMatchedCities(std::vector<pf::City> cities);

    void wasPushed() override;
    void wasPopped() override;

    int32_t dataCount() const override { return int32_t(_matchedCities.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    bool handleSelectionForControl(GXControl& control) override;

protected:
    ~KRXTimeZoneChooserController() override;

private:
    const pf::City* cityWithIdentifier(const std::string& identifier) const;

    std::vector<pf::City> _matchedCities;
    pf::Ref<pf::Timer> _openingSearch;
    pf::Ref<pf::Timer> _pop;
};
