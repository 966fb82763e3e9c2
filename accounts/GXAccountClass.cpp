#include "accounts/GXAccountClass.h"

#include "accounts/GXAccount.h"

pf::KeyedArchiveClass GXAccountClass::archiveClass() const {
    auto make = makeWithCoder;
    return {name, [make](pf::KeyedUnarchiver& coder) -> pf::Ref<pf::Object> { return make(coder); }};
}
