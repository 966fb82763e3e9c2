#pragma once

#include "photos/KRXFlickrScreens.h"
#include "ui/controllers/GXMediaMenuController.h"
#include "ui/textentry/GXTextField.h"

#include <optional>
#include <functional>
#include <string>
#include <vector>

class GXMediatorProvider;
class GXTextEntryHistory;
class KRXFlickrProvider;
class KRXFlickrProviderForSavedSearches;
class KRXFlickrSearchAgent;
namespace pf {
class Notification;
}

// The photo-sharing channel's root: adding a contact (checked with the service, unless already
// saved), searching, the saved contacts and the saved searches. The text-entry screens it opens
// report back to it, and it replaces the wait prompts it pushes with what the service answered.
// In the chooser modes the collection or photo chosen goes to the blocks. Main thread.
class KRXFlickrMainMenuController final : public GXMediaMenuController, public GXTextFieldDelegate {
public:
    static constexpr const char* kAddMenuItemIdentifier = "AddMenuItemIdentifier";
    static constexpr const char* kTextEntryHistoryClient = "com.zelto.vimmera.photoshare";
    static constexpr const char* kSearchBehavior = "search";
    static constexpr const char* kAddContactBehavior = "com.zelto.vimmera.photoshare.addcontact";
    static constexpr int32_t kTextEntryStyle = 4;

    // Once per process, by the first root made.
    static void registerTextEntryHistory(GXTextEntryHistory& history);

    explicit KRXFlickrMainMenuController(int32_t mode = flickrscreens::kModeBrowse);
    static pf::Ref<KRXFlickrMainMenuController> initWithMode(int32_t mode);

    int32_t mode() const { return _mode; }
    const flickrscreens::CollectionBlock& screenSaverSelectionBlock() const { return _screenSaverSelectionBlock; }
    void setScreenSaverSelectionBlock(flickrscreens::CollectionBlock block) { _screenSaverSelectionBlock = std::move(block); }
    const flickrscreens::PhotoBlock& photoSelectionBlock() const { return _photoSelectionBlock; }
    void setPhotoSelectionBlock(flickrscreens::PhotoBlock block) { _photoSelectionBlock = std::move(block); }

    KRXFlickrProvider* savedAccountsProvider() const { return _savedAccountsProvider.get(); }
    KRXFlickrProviderForSavedSearches* savedSearchesProvider() const { return _savedSearchesProvider.get(); }
    // Selects the saved user's row and returns to this screen; a user not listed yet is selected
    // as soon as the list has the row.
    void selectSavedAccountNamed(const std::string& name);

    float listVerticalOffset() override;
    int64_t defaultIndex() const override;
    bool isNetworkDependent() override { return true; }
    std::string accessibilityLabel() const override;
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;

    // Left empty on the box: the search runs once editing ends, so a keystroke asks nothing.
    void textDidChange(GXTextFieldControl&) override {}
    void textDidEndEditing(GXTextFieldControl& field) override;

    bool _handleAddSelection(GXControl& control);
    bool _handleSearchSelection(GXControl& control);
    bool _handleAccountSelection(GXControl& control);
    bool _handleSavedSearchCollectionSelection(GXControl& control);

private:
    ~KRXFlickrMainMenuController() override;
    pf::Ref<GXController> makeTextEntry(const std::string& title, const std::optional<std::string>& supplementary,
                                        const std::string& fieldLabel, const std::string& behavior);
    void addContactNamed(const std::string& name, GXController& entry);
    void searchFor(const std::string& term, GXController& entry);
    bool selectSavedAccountRow(const std::string& name);
    void returnHere();
    void _accountLoaded(pf::Notification* notification);
    void _searchComplete(pf::Notification* notification);
    void _searchTermRemoved(pf::Notification* notification);
    void _savedAccountsChanged(pf::Notification* notification);

    const int32_t _mode;
    std::vector<pf::Ref<pf::Object>> _tokens;
    pf::Ref<pf::Object> _accountLoadedToken;
    pf::Ref<pf::Object> _searchCompleteToken;
    pf::Ref<KRXFlickrSearchAgent> _searchAgent;
    pf::Ref<GXMediatorProvider> _rowsProvider;
    pf::Ref<KRXFlickrProvider> _savedAccountsProvider;
    pf::Ref<KRXFlickrProviderForSavedSearches> _savedSearchesProvider;
    bool _searching = false;
    bool _shownOnce = false;
    std::optional<std::string> _activeSearchTerm;
    std::optional<std::string> _contactBeingChecked;
    std::optional<std::string> _accountToSelect;
    // The text entry and the wait prompt this screen put on the stack, to be replaced later.
    pf::Weak<GXController> _textEntry;
    pf::Weak<GXController> _waitPrompt;
    flickrscreens::CollectionBlock _screenSaverSelectionBlock;
    flickrscreens::PhotoBlock _photoSelectionBlock;
};
