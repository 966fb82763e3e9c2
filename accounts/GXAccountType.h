#pragma once

#include "ui/core/foundation/GXType.h"

// The service an account belongs to. Account classes, authentication managers and preferred
// accounts are chosen by type; types compare by identity.
class GXAccountType final : public GXTypeClass<GXAccountType> {
public:
    GXAccountType(ConstructionKey key, std::string typeString)
        : GXTypeClass(key, std::move(typeString)) {}

    static pf::Ref<GXAccountType> melvira();
    static pf::Ref<GXAccountType> lumora();
    static pf::Ref<GXAccountType> lanshare();
    static pf::Ref<GXAccountType> flickr();
    static pf::Ref<GXAccountType> skyfold();
    static pf::Ref<GXAccountType> youTube();
    static pf::Ref<GXAccountType> carrow();
    static pf::Ref<GXAccountType> halvern();
    static pf::Ref<GXAccountType> lumoraSandbox();

    std::string description() const override;

private:
    ~GXAccountType() override = default;
};
