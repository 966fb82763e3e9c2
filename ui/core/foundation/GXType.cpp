/*
 * Keeps one shared instance per class and string, so that constants can be compared by identity.
 * Creation goes through registerInstance(), which looks for an equal string before adding; a
 * second registry remembers each class's fallback instance, made on first request.
 */
#include "ui/core/foundation/GXType.h"

#include <map>
#include <mutex>

namespace {

// Both registries are process-wide and never freed: constants outlive every user.
struct Registries {
    std::recursive_mutex typeCacheLock;
    std::map<std::type_index, std::vector<pf::Ref<GXType>>> typeCache;
    std::recursive_mutex unknownLock;
    std::map<std::type_index, pf::Ref<GXType>> unknownTypes;
};

Registries& registries() {
    static Registries* instance = new Registries;
    return *instance;
}

}  // namespace

GXType::GXType(ConstructionKey, std::string typeString) : _typeString(std::move(typeString)) {}

GXType::~GXType() = default;

pf::Ref<GXType> GXType::registerInstance(pf::Ref<GXType> candidate) {
    Registries& r = registries();
    std::lock_guard lock(r.typeCacheLock);
    // typeid of the dereferenced candidate gives its concrete class, so "unknown" in two
    // subclasses makes two instances. The candidate must not be null.
    auto& instances = r.typeCache[std::type_index(typeid(*candidate))];
    for (const auto& existing : instances) {
        if (existing->typeString() == candidate->typeString()) return existing;
    }
    instances.push_back(candidate);
    return candidate;
}

std::vector<pf::Ref<GXType>> GXType::instancesOfClass(std::type_index type) {
    Registries& r = registries();
    std::lock_guard lock(r.typeCacheLock);
    auto it = r.typeCache.find(type);
    if (it == r.typeCache.end()) return {};
    return it->second;
}

pf::Ref<GXType> GXType::unknownOfClass(std::type_index type, pf::Ref<GXType> (*makeUnknown)()) {
    Registries& r = registries();
    std::lock_guard lock(r.unknownLock);
    auto it = r.unknownTypes.find(type);
    if (it != r.unknownTypes.end()) return it->second;
    // Runs with unknownLock held, and the maker in GXTypeClass registers its instance under
    // typeCacheLock; taking the two locks in the opposite order elsewhere could deadlock.
    pf::Ref<GXType> unknown = makeUnknown();
    r.unknownTypes.emplace(type, unknown);
    return unknown;
}
