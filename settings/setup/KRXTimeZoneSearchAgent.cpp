#include "settings/setup/KRXTimeZoneSearchAgent.h"

#include "platform/services/CityDatabase.h"
#include "settings/setup/KRXTimeZoneChooserController.h"

pf::Ref<KRXTimeZoneSearchAgent> KRXTimeZoneSearchAgent::agentForController(KRXTimeZoneChooserController* controller) {
    return pf::make<KRXTimeZoneSearchAgent>(controller);
}

KRXTimeZoneSearchAgent::KRXTimeZoneSearchAgent(KRXTimeZoneChooserController* controller) : _controller(controller) {}

KRXTimeZoneSearchAgent::~KRXTimeZoneSearchAgent() = default;

pf::Ref<KRXTimeZoneChooserController> KRXTimeZoneSearchAgent::controller() const { return _controller.strongRef(); }

void KRXTimeZoneSearchAgent::searchIgnoringCache(const std::string& term, bool) {
    if (term.empty()) return;
    pf::Ref<KRXTimeZoneSearchAgent> protectedThis(this);
    std::vector<pf::City> cities = pf::CityDatabase::shared().citiesMatchingName(term);
    pf::Ref<KRXTimeZoneChooserController> chooser = _controller.strongRef();
    // Without a match the chooser keeps its matches, but the completion still names the term so
    // that the search screen stops waiting for it and clears the list.
    if (!chooser || cities.empty()) {
        postSearchComplete(term, {});
        return;
    }
    chooser->setMatchedCities(std::move(cities));
    postSearchComplete(term, {pf::IRef<GXProvider>(chooser)});
}
