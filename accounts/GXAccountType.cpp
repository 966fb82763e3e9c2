#include "accounts/GXAccountType.h"

// Each shared type is made once, on first use; function-local statics are initialised once even
// when several threads ask at the same time.

pf::Ref<GXAccountType> GXAccountType::melvira() {
    static const pf::Ref<GXAccountType> type = initWithString("Melvira");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::lumora() {
    static const pf::Ref<GXAccountType> type = initWithString("Lumora Music Store");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::lanshare() {
    static const pf::Ref<GXAccountType> type = initWithString("Lanshare");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::flickr() {
    static const pf::Ref<GXAccountType> type = initWithString("Flickr Contact");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::skyfold() {
    static const pf::Ref<GXAccountType> type = initWithString("Skyfold Web Gallery");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::youTube() {
    static const pf::Ref<GXAccountType> type = initWithString("YouTube");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::carrow() {
    static const pf::Ref<GXAccountType> type = initWithString("Carrow");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::halvern() {
    static const pf::Ref<GXAccountType> type = initWithString("Halvern");
    return type;
}

pf::Ref<GXAccountType> GXAccountType::lumoraSandbox() {
    static const pf::Ref<GXAccountType> type = initWithString("Lumora Sandbox");
    return type;
}

std::string GXAccountType::description() const {
    return pf::Object::description() + " " + typeString();
}
