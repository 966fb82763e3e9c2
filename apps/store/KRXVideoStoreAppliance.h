#pragma once

#include "shell/mainmenu/GXBaseAppliance.h"

#include <string>

class KRXStoreTopShelfController;

// What the Movies and TV Shows appliances share: their categories are their descriptors' own,
// and each opens the store's screen for it: the trailers ("movie-trailers"), a category with
// search history (the search screen over the store's search, keeping and offering the
// descriptor's history clients), a purchased category (nothing is bought on this box yet: the
// no-content alert), or else the catalog screen on the store page the bag names for the category
// (the no-remote-content alert when it names none). The top shelf is made once and kept. Main
// thread.
class KRXVideoStoreAppliance : public GXBaseAppliance {
public:
    static constexpr const char* kTrailersCategory = "movie-trailers";

    explicit KRXVideoStoreAppliance(pf::Ref<GXApplianceInfo> info);

    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value& args) override;
    // The catalog screen on the store page the bag names for one of `appliance`'s categories; the
    // no-remote-content alert when it names none. Also what Music's store categories open.
    static pf::Ref<GXController> storePageControllerForCategory(GXBaseAppliance& appliance,
                                                                const std::string& identifier);
    // The categories under a navigation bar.
    pf::Ref<GXController> applianceController() override;
    pf::Ref<pf::Object> topShelfController() override;

protected:
    ~KRXVideoStoreAppliance() override;
    virtual pf::Ref<KRXStoreTopShelfController> makeTopShelfController() = 0;

private:
    pf::Ref<GXController> _searchControllerForCategory(const GXApplianceCategory& category);

    pf::Ref<KRXStoreTopShelfController> _topShelfController;
};
