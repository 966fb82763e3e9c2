#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <string>

// What the photo browser's save-search and remove-saved-search buttons do for a photo-sharing
// search: saving keeps the term and turns the button into the remove button; removing forgets
// the term and returns to the channel's root. Main thread.
class KRXFlickrSaveRemoveSearchSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    static constexpr const char* kRootLabel = "KRXFlickrMainMenuControllerLabel";

    explicit KRXFlickrSaveRemoveSearchSelectionHandler(std::string searchTerm) : _searchTerm(std::move(searchTerm)) {}
    static pf::Ref<KRXFlickrSaveRemoveSearchSelectionHandler> selectionHandlerWithSearchTerm(std::string searchTerm);

    // Only a banner button is handled.
    bool handleSelectionForControl(GXControl& control) override;
    const std::string& searchTerm() const { return _searchTerm; }

private:
    ~KRXFlickrSaveRemoveSearchSelectionHandler() override = default;
    const std::string _searchTerm;
};
