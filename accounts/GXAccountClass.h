#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/KeyedArchiver.h"

#include <functional>
#include <string>

class GXAccount;

// What the account manager knows of an account class: the name its records carry, how to make a
// new account of it and how to decode one. GXAccountClass::of<T>() describes a class T derived
// from GXAccount with constructors from a name and from a coder and a kArchiveClassName.
struct GXAccountClass {
    std::string name;
    std::function<pf::Ref<GXAccount>(const std::string& accountName)> makeWithAccountName;
    std::function<pf::Ref<GXAccount>(pf::KeyedUnarchiver& coder)> makeWithCoder;

    template <typename T> static GXAccountClass of() {
        return {T::kArchiveClassName,
                [](const std::string& accountName) -> pf::Ref<GXAccount> {
                    return pf::make<T>(accountName);
                },
                [](pf::KeyedUnarchiver& coder) -> pf::Ref<GXAccount> {
                    pf::Ref<T> account = pf::make<T>(coder);
                    if (!coder.hasFailed()) account->finishDecoding();
                    return account;
                }};
    }

    // The entry that lets keyed archives name this class.
    pf::KeyedArchiveClass archiveClass() const;
};
