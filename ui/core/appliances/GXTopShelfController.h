#pragma once

#include "ui/core/appliances/GXAppliance.h"

#include <string>

class GXTopShelfView;

// What an appliance's top shelf offers the main menu: the view shown in the shelf region above
// the row of primary appliances. An appliance hands out an object offering this from
// topShelfController(); the main menu keeps it while its view lives.
class GXTopShelfController {
public:
    virtual ~GXTopShelfController() = default;

    // The same view on every call.
    virtual GXTopShelfView* mainMenuShelfView() = 0;
    // Brings the shelf's content up to date.
    virtual void refresh() {}
    // Called by the main menu each time before it shows the shelf.
    virtual void willBeShown() {}
    // Chooses a category of the shelf; the main menu never calls it.
    virtual void selectCategoryWithIdentifier(const std::string& identifier) { (void)identifier; }
    // The appliance the shelf serves.
    virtual pf::IRef<GXAppliance> appliance() const = 0;
};
