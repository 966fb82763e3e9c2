#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

// The texts and images a sign-in screen shows, by key. Header-only: each service supplies its own.
class GXAuthenticationResources {
public:
    // nullopt for a key the resources do not know (the caller's default applies); a null value
    // for a key they know to have no value.
    virtual std::optional<pf::Value> valueForKey(const std::string& key) const = 0;

protected:
    ~GXAuthenticationResources() = default;
};
