#pragma once

#include "ui/lists/GXListView.h"
#include "ui/textentry/GXKeyboard.h"

#include <string>
#include <vector>

class GXContextMenuControl;
class GXKeyboardHistoryControl;
class GXPanelControl;
class GXScrollControl;
class GXWaitSpinnerControl;
namespace pf {
class Notification;
}

// Posted by the history keyboard (object: the keyboard) when an entry is chosen, with the entry's
// text under the key; and after an entry (its text under the key) or every shown entry is deleted.
inline constexpr const char* kGXKeyboardHistoryItemSelectedNotification = "kGXKeyboardHistoryItemSelectedNotification";
inline constexpr const char* kGXKeyboardHistoryItemSelectedKey = "kGXKeyboardHistoryItemSelectedKey";
inline constexpr const char* kGXKeyboardHistoryItemsDeletedNotification = "kGXKeyboardHistoryItemsDeletedNotification";
inline constexpr const char* kGXKeyboardHistoryItemDeletedKey = "kGXKeyboardHistoryItemDeletedKey";

// The "Recent" tab of the text-entry control: instead of keys, a list of the texts typed before for
// the shown clients and behaviours, followed by a row that clears them. Choosing an entry puts it
// into the text field; the context-menu button on one offers to delete it.
class GXKeyboardHistory : public GXKeyboard, public GXListViewDataSource, public GXListViewDelegate {
public:
    explicit GXKeyboardHistory(int32_t textEntryStyle);
    static pf::Ref<GXKeyboardHistory> initWithTextEntryStyle(int32_t textEntryStyle);
    int32_t textEntryStyle() const { return _textEntryStyle; }

    std::string name() const override { return "Keyboard History"; }
    std::string switchToThisKeyboardIdentifier() const override;
    void displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                             const std::vector<std::string>& behaviors);
    const std::vector<std::string>& textEntryHistoryClientsForDisplay() const { return _clients; }
    GXKeyboardControl* keyboardControl() override;
    GXListView* recentItemsList() const { return _recentItemsList.get(); }
    GXScrollControl* scroller() const { return _scroller.get(); }
    GXContextMenuControl* contextMenu() const { return _contextMenu.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    bool handleEvent(GXEvent& event) override;

    pf::Ref<GXKeyboard> popupKeyboardForKeyControlTextEntryControl(GXControl&, GXTextEntryControl*) override { return nullptr; }
    bool requiresTextFieldLabel() const override { return _textEntryStyle == 6; }
    std::vector<pf::Ref<GXControl>> customizedTextEntryFieldControls() override;
    void customizedTextFieldControlsWereRemoved() override;
    void startSpinning() override;
    void stopSpinning() override;
    std::vector<pf::Ref<GXControl>> customizeTextEntryControls(GXTextEntryControl& control) override;
    void removeCustomizedTextEntryControls(GXTextEntryControl& control) override;

    pf::Rect keyboardControlFrame() override;
    pf::Rect tabControlFrame() override;
    pf::Rect textFieldBackgroundFrame() override;
    pf::Rect textFieldLabelFrame() override;
    pf::Rect textFieldFrame() override;
    pf::Rect spinnerFrame() override;
    float _preferredTextEntryControlWidth() const override;

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t) override { return pf::Ref<GXControl>(); }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    // Left empty on the box: the history has no section headers.
    std::optional<float> listHeightForSectionHeader(GXListView&, int32_t) override { return 0.0f; }
    // Left empty on the box: a focus in the history changes nothing in the text until it is selected.
    bool listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) override { return false; }
    bool listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) override;

    void _handleContextMenuSelection(GXControl& item);
    void _contextMenuCancelItemSelected(GXControl& item);

protected:
    ~GXKeyboardHistory() override;

private:
    std::vector<std::string> entries() const;
    void historyDidChange(pf::Notification* notification);
    void listViewFocusChanged(pf::Notification* notification);
    void closeContextMenu();
    bool openContextMenu();

    int32_t _textEntryStyle;
    std::vector<std::string> _clients;
    std::vector<std::string> _behaviors;
    pf::Ref<GXKeyboardHistoryControl> _keyboardHistoryControl;
    pf::Ref<GXListView> _recentItemsList;
    pf::Ref<GXScrollControl> _scroller;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<GXContextMenuControl> _contextMenu;
    // Normalised, fixed at creation.
    float _preferredTextEntryWidth = 0;
    pf::Rect _keyboardControlFrame, _textFieldBackgroundFrame, _textFieldFrame, _spinnerFrame, _textFieldLabelFrame,
        _tabControlFrame;
};
