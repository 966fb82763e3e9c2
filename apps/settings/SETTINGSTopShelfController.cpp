/*
 * Builds the shelf view lazily: the first mainMenuShelfView() call makes it and puts it in its
 * product-logo state, and later calls return that same view, which the controller keeps owning
 * behind the raw pointer.
 */
#include "apps/settings/SETTINGSTopShelfController.h"

#include "apps/settings/SETTINGSAppliance.h"
#include "ui/controls/GXTopShelfView.h"

SETTINGSTopShelfController::SETTINGSTopShelfController(pf::Ref<SETTINGSAppliance> appliance)
    : _appliance(std::move(appliance)) {}

SETTINGSTopShelfController::~SETTINGSTopShelfController() = default;

GXTopShelfView* SETTINGSTopShelfController::mainMenuShelfView() {
    if (!_topShelf) {
        _topShelf = pf::make<GXTopShelfView>();
        _topShelf->setState(GXTopShelfView::kStateProductLogo);
    }
    return _topShelf.get();
}

pf::IRef<GXAppliance> SETTINGSTopShelfController::appliance() const { return pf::IRef<GXAppliance>(_appliance); }
