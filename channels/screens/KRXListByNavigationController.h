#pragma once

#include "channels/screens/KRXListPreviewController.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTumblerControl.h"

#include <memory>
#include <optional>
#include <string>

class KRXTabWithTitleListHeaderControl;
class KRXTumblerWithTextListHeaderControl;

// A list-with-preview screen whose list is one of several: a tab bar or a tumbler above the list
// names them, and settling on one loads that list's page in place (or, on pages with an
// "onNavigate" script, hands the choice to the script, and tells it "onCancel" when the user
// moves on before the list came). Every move cancels what is in flight. Main thread.
class KRXListByNavigationController final : public KRXListPreviewController,
                                            public GXTumblerDataSource,
                                            public GXTumblerDelegate,
                                            public GXTabControlDelegate {
public:
    static pf::Ref<KRXListByNavigationController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXListByNavigationController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXListByNavigationController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXListByNavigationController(const pf::Value& dictionary);

    KRXTumblerWithTextListHeaderControl* tumblerListHeader() const { return _tumblerListHeader.get(); }
    KRXTabWithTitleListHeaderControl* tabListHeader() const { return _tabListHeader.get(); }
    uint32_t currentTumblerItemIndex() const { return _currentTumblerItemIndex; }
    void setCurrentTumblerItemIndex(uint32_t index);
    // Whether a list page is being loaded.
    bool isLoadingList() const { return _documentForTumblerChange != nullptr; }

    void wasPushed() override;
    std::string accessibilityLabel() const override;
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

    // GXTumblerDataSource, GXTumblerDelegate
    uint32_t itemCountForTumbler(GXTumblerControl& tumbler) override;
    pf::Ref<GXControl> tumblerControlItemAtIndex(GXTumblerControl& tumbler, uint32_t index) override;
    void tumblerControlDidTumble(GXTumblerControl& tumbler) override;
    // GXTabControlDelegate
    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the tabs come with the page and change only with a new page.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

    void _didNavigateToIndex(int64_t index);

    static pf::Value _tumblerTextAttributes();
    static pf::Value _tumblerCustomTextAttributes();

protected:
    ~KRXListByNavigationController() override;

    void _setUp() override;
    void _updateListHeader() override;
    void _cancelAllDocumentRequests() override;
    bool _canHandleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) override;
    bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;

private:
    struct ScriptEvent;
    void _initWithStartingIndex(uint32_t index);
    void _didMove();
    void _loadListForURL(const std::optional<std::string>& url);
    void _documentReady(const pf::Ref<KRXURLDocument>& document, const struct KRXLoadedPage& page, const std::string& url);
    void _showSpinner(bool show);
    void _showList();
    void _callJavaScriptOnNavigateHandler(KRXFeedElement& item);
    void _callJavaScriptEventOnCancel();
    std::vector<pf::Value> navigationTitles() const;
    size_t navigationCount() const;

    pf::Ref<KRXTumblerWithTextListHeaderControl> _tumblerListHeader;
    pf::Ref<KRXTabWithTitleListHeaderControl> _tabListHeader;
    pf::Ref<KRXURLDocument> _documentForTumblerChange;
    std::optional<std::string> _onNavigate;
    // The event object of the last navigation script run; touched on the script's thread only.
    std::shared_ptr<ScriptEvent> _lastEvent;
    uint32_t _currentTumblerItemIndex = 0;
};
