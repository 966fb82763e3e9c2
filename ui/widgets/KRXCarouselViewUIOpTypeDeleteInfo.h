#pragma once

#include "platform/base/Object.h"

class GXControl;

// A removal from a carousel: the item control that left, and whether the removal also ended
// editing.
class KRXCarouselViewUIOpTypeDeleteInfo final : public pf::Object {
public:
    KRXCarouselViewUIOpTypeDeleteInfo();

    bool endsEditing() const { return _endsEditing; }
    void setEndsEditing(bool ends) { _endsEditing = ends; }
    GXControl* deletedItem() const { return _deletedItem.get(); }
    void setDeletedItem(pf::Ref<GXControl> item);

private:
    ~KRXCarouselViewUIOpTypeDeleteInfo() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    bool _endsEditing = false;
    pf::Ref<GXControl> _deletedItem;
};
