#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/controls/GXCyclerControl.h"

class GXMerchant;

// Serves a cycler from a list of item dictionaries, each made by the control factory when it
// comes round. The sports cyclers build on it. Main thread.
class KRXFeedCyclerController : public pf::Object, public GXCyclerDataSource, public GXCyclerDelegate {
public:
    KRXFeedCyclerController() = default;
    KRXFeedCyclerController(pf::Value items, pf::Ref<GXMerchant> merchant);

    const pf::Value& items() const { return _items; }
    // Virtual: a controller that makes its controls up front makes them here.
    virtual void setItems(pf::Value items) { _items = std::move(items); }
    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<GXMerchant> merchant) { _merchant = std::move(merchant); }

    int32_t numberOfItemsInCycler(GXCyclerControl& cycler) override;
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;

protected:
    ~KRXFeedCyclerController() override;

private:
    pf::Value _items;
    pf::Ref<GXMerchant> _merchant;
};
