#pragma once

#include "ui/controllers/GXMenuController.h"
#include "ui/textentry/GXTextField.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXImageControl;
class GXMediatorProvider;
class GXTextEntryControl;
class KRXSearchAgent;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// Posted by the recent-searches list (the sender) with the chosen term under
// KRXSearchAgentSearchTermKey.
inline constexpr const char* KRXRecentSearchTermSelectedNotification = "KRXRecentSearchTermSelectedNotification";

// The keyboard-and-results search screen: the keyboard editor at the left, a divider, and the
// list of the agent's result providers at the right, under a row that opens the recent searches.
// A search starts 0.75 s after the text last changed; only one of editor and list takes the
// focus at a time. For an agent that needs the network an alert covers the screen while the
// network is down.
class KRXSearchController : public GXMenuController, public GXTextFieldDelegate {
public:
    static constexpr double kSearchDelay = 0.75;
    static constexpr double kAlertFadeDuration = 0.2;

    explicit KRXSearchController(pf::Ref<KRXSearchAgent> agent);
    static pf::Ref<KRXSearchController> initWithSearchAgent(pf::Ref<KRXSearchAgent> agent);

    KRXSearchAgent* searchAgent() const { return _agent.get(); }
    GXTextEntryControl* editor() const { return _editor.get(); }
    GXImageControl* verticalDividerImage() const { return _verticalDividerImage.get(); }
    GXMediatorProvider* recentSearchesProvider() const { return _recentSearchesProvider.get(); }
    const std::optional<std::string>& activeSearchRequest() const { return _activeSearchRequest; }
    GXControl* alertControl() const { return _alertControl.get(); }
    void setAlertControl(pf::Ref<GXControl> alert) { _alertControl = std::move(alert); }
    pf::Timer* textTimer() const { return _textTimer.get(); }
    const std::vector<std::string>& resultsProviderPresentationOrder() const { return _resultsProviderPresentationOrder; }

    // Puts the text into the editor and searches for it at once.
    void searchWithString(const std::string& text);
    void setKeyboardTextEntryStyle(int32_t style);
    void displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                             const std::vector<std::string>& behaviors);
    void setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                    const std::optional<std::string>& behavior);
    void setSearchFieldLabel(const std::optional<std::string>& label);
    void setHeaderTitle(const std::string& title);
    // Providers named here come first, in this order; the agent is told it too.
    void setResultsProviderPresentationOrder(std::vector<std::string> order);
    // The first result when the recent-searches row stands above one, else the top row.
    int64_t defaultIndex() const override;

    bool isNetworkDependent() override;
    bool isValidAfterDataUpdate() override { return true; }
    GXControl* controlToDim() override { return nullptr; }
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    void _handleContextMenuSelection(pf::Object* sender);

    void textDidChange(GXTextFieldControl& field) override;
    void textDidEndEditing(GXTextFieldControl& field) override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

    void _performSearchWithString(const std::string& text);
    bool _shouldSetFocusToListForEvent(const GXEvent& event) const;

protected:
    ~KRXSearchController() override;

private:
    void _performDelayedSearch(const std::string& text);
    void _searchComplete(pf::Notification* notification);
    void handleSearchComplete(const pf::Value& userInfo);
    void _recentSearchTermSelected(pf::Notification* notification);
    void _networkStateChanged(pf::Notification* notification);
    void showNetworkState();
    void fadeAlert(pf::Ref<GXControl> alert, bool appearing);
    // False when the list has no rows to go to.
    bool moveFocusToList(bool dismissPopupKeyboard);
    void moveFocusToEditor(bool byMenu);
    pf::Value selectedResult() const;
    bool playSelectedResult();
    void invalidateTextTimer();

    pf::Ref<GXTextEntryControl> _editor;
    pf::Ref<GXImageControl> _verticalDividerImage;
    pf::Ref<KRXSearchAgent> _agent;
    pf::Ref<GXMediatorProvider> _recentSearchesProvider;
    std::optional<std::string> _activeSearchRequest;
    std::optional<std::string> _textEntryHistoryClient;
    std::optional<std::string> _textEntryHistoryBehavior;
    pf::Ref<GXControl> _alertControl;
    std::vector<std::string> _resultsProviderPresentationOrder;
    pf::Ref<pf::Timer> _textTimer;
    // 0 no alert, 1 no network, 2 no internet: what the alert shown stands for.
    int32_t _alertState = 0;
};
