#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

class GXMenuItem;

// The rows of store items in lists: the item's "title", its release date in the general display
// form beneath, its duration to the side, and Select through the store's catalog handler.
class KRXMusicStoreControlFactory final : public pf::Object, public GXControlFactory {
public:
    static pf::Ref<KRXMusicStoreControlFactory> standardFactory();
    KRXMusicStoreControlFactory() = default;

    // A GXMenuItem for a store item dictionary; null for anything else.
    pf::Ref<GXControl> controlForData(const pf::Value& item, GXControl* currentControl, GXControl* requester) override;
    static pf::Ref<GXMenuItem> rowForItem(const pf::Value& item);

private:
    ~KRXMusicStoreControlFactory() override = default;
};
