/*
 * Serves the entries of one array value as list data and passes on the factory it was given,
 * without looking at what the entries are until a hash is asked for.
 */
#include "ui/lists/GXMediaObjectProvider.h"

#include "media/model/GXMediaObject.h"
#include "ui/lists/GXControlFactory.h"

pf::Ref<GXMediaObjectProvider> GXMediaObjectProvider::providerWithMediaObjectsControlFactory(
    pf::Value objects, pf::IRef<GXControlFactory> factory) {
    auto provider = pf::make<GXMediaObjectProvider>();
    provider->setMediaObjects(std::move(objects));
    provider->setControlFactory(std::move(factory));
    return provider;
}

GXMediaObjectProvider::~GXMediaObjectProvider() = default;

pf::Value GXMediaObjectProvider::dataAtIndex(int32_t index) const {
    // Only negative indexes are answered with null here; callers keep the index below dataCount().
    if (index < 0) return {};
    return _mediaObjects[size_t(index)];
}

std::optional<std::string> GXMediaObjectProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0) return std::nullopt;
    // An entry of another type or without an identity has no hash, and an identity that is not a
    // string is hashed by its description.
    auto* object = dynamic_cast<GXMediaObject*>(_mediaObjects[size_t(index)].objectValue().get());
    if (!object) return std::nullopt;
    pf::Value identity = object->mediaObjectID();
    if (identity.isNull()) return std::nullopt;
    return identity.isString() ? identity.stringValue() : identity.description();
}

pf::IRef<GXControlFactory> GXMediaObjectProvider::controlFactory() const { return _controlFactory; }
