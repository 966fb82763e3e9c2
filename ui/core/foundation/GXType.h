#pragma once

#include "platform/base/Object.h"

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

// The base of the string-typed enumerations: one object per (class, string) pair, so constants
// compare by identity and can be found again from the string read from a file or a reply.
// Instances live until the process ends.
class GXType : public pf::Object {
public:
    const std::string& typeString() const { return _typeString; }
    std::string description() const override { return _typeString; }

protected:
    // Only the registry makes instances, so no unregistered duplicate can exist.
    class ConstructionKey {
        ConstructionKey() = default;
        friend class GXType;
        template <typename> friend class GXTypeClass;
    };

    GXType(ConstructionKey, std::string typeString);
    ~GXType() override;

    // The instance already registered for the candidate's class and string, or the candidate
    // itself, now registered.
    static pf::Ref<GXType> registerInstance(pf::Ref<GXType> candidate);
    // A snapshot of a class's instances in creation order.
    static std::vector<pf::Ref<GXType>> instancesOfClass(std::type_index type);
    static pf::Ref<GXType> unknownOfClass(std::type_index type,
                                          pf::Ref<GXType> (*makeUnknown)());

    // Subclasses that need their constants registered before any lookup hide this.
    static void initializeClass() {}

private:
    std::string _typeString;
};

// The class operations of one concrete type class D.
template <typename D> class GXTypeClass : public GXType {
public:
    // May answer an earlier instance with the same string.
    static pf::Ref<D> initWithString(std::string typeString) {
        D::initializeClass();
        return create(std::move(typeString));
    }

    // The instance with an equal (case-sensitive) string, else the class's unknown instance
    // (a class that names its own unknown instance is asked for it).
    static pf::Ref<D> typeForString(std::string_view typeString) {
        D::initializeClass();
        pf::Ref<D> fallback = D::unknown();
        for (const auto& type : instancesOfClass(typeid(D))) {
            if (type->typeString() == typeString) return pf::checkedCast<D>(type);
        }
        return fallback;
    }

    static pf::Ref<D> unknown() {
        D::initializeClass();
        return pf::checkedCast<D>(unknownOfClass(typeid(D), [] {
            return pf::Ref<GXType>(create("unknown"));
        }));
    }

    static std::vector<pf::Ref<D>> typeEnumerator() {
        D::initializeClass();
        std::vector<pf::Ref<D>> out;
        for (const auto& type : instancesOfClass(typeid(D))) out.push_back(pf::checkedCast<D>(type));
        return out;
    }

protected:
    using GXType::GXType;

    // Registers without running the class's initialisation (which itself creates constants).
    static pf::Ref<D> create(std::string typeString) {
        return pf::checkedCast<D>(
            registerInstance(pf::make<D>(ConstructionKey(), std::move(typeString))));
    }
};
