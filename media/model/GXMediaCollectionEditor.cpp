/*
 * Creates collection editors through a factory kept in a shared slot, and supplies the base
 * editor, which holds its collection but changes nothing.
 */
#include "media/model/GXMediaCollectionEditor.h"

#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaCollection.h"

namespace {

using Slot =
    GXImplementationClassSlot<GXMediaCollectionEditor, GXMediaCollectionEditor::ImplementationClass>;

}  // namespace

void GXMediaCollectionEditor::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Ref<GXMediaCollectionEditor> GXMediaCollectionEditor::editorForCollection(
    pf::IRef<GXMediaCollection> collection) {
    ImplementationClass implementation = Slot::shared().get();
    // The caller's reference is moved on to the factory; with an empty slot the result is null, so
    // callers must check it before editing.
    return implementation ? implementation(std::move(collection)) : nullptr;
}

GXMediaCollectionEditor::GXMediaCollectionEditor(pf::IRef<GXMediaCollection> collection)
    : _collection(std::move(collection)) {}

GXMediaCollectionEditor::~GXMediaCollectionEditor() = default;

// Null tells the caller that no copy was made.
pf::IRef<GXMediaCollection> GXMediaCollectionEditor::collectionCopyWithName(const std::string&) {
    return nullptr;
}
