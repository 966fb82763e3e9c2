#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXMediaCollection;
class GXMediaObject;

// Where the media framework reaches the component that edits collections (playlists) without
// depending on it. That component registers its subclass; the base edits nothing.
class GXMediaCollectionEditor : public pf::Object {
public:
    // initWithMediaCollection: of the registered class.
    using ImplementationClass =
        std::function<pf::Ref<GXMediaCollectionEditor>(pf::IRef<GXMediaCollection> collection)>;
    template <typename T> static ImplementationClass implementationClass() {
        return [](pf::IRef<GXMediaCollection> collection) -> pf::Ref<GXMediaCollectionEditor> {
            return pf::make<T>(std::move(collection));
        };
    }
    static void setImplementationClass(ImplementationClass implementation);
    // A new editor of the registered class, or null when none is registered.
    static pf::Ref<GXMediaCollectionEditor> editorForCollection(pf::IRef<GXMediaCollection> collection);

    explicit GXMediaCollectionEditor(pf::IRef<GXMediaCollection> collection);

    const pf::IRef<GXMediaCollection>& collection() const { return _collection; }
    virtual pf::IRef<GXMediaCollection> collectionCopyWithName(const std::string& name);
    virtual void addMediaObjectToCollection(const GXMediaObject& object) {}
    virtual void removeMediaObjectFromCollection(const GXMediaObject& object) {}
    virtual void clearCollection() {}

protected:
    ~GXMediaCollectionEditor() override;

private:
    const pf::IRef<GXMediaCollection> _collection;
};
