#pragma once

#include "channels/screens/KRXUpdatable.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "ui/controllers/GXViewController.h"

#include <mutex>
#include <optional>
#include <string>

class GXMerchant;
class KRXBackgroundTask;
class KRXFeedDocument;
class KRXFeedElement;
class KRXJSContext;
namespace pf {
class Timer;
}

// The name under which the store announces a purchase; open store pages reload on it.
inline constexpr const char* kKRXMusicStorePurchaseAcquired = "KRXMusicStorePurchaseAcquired";

// How an in-place update came: the first fill, the screen's own navigation, or from outside.
inline constexpr int kKRXFeedLoadTypeInitial = 0;
inline constexpr int kKRXFeedLoadTypeNavigation = 1;
inline constexpr int kKRXFeedLoadTypeUpdate = 2;

// The base of every screen that shows one channel page, an element tree or a page dictionary. It
// reloads volatile pages when they come back into view, refreshes the page on its interval, opens
// and closes the page script's context-menu session around the context-menu button, and funnels
// in-place updates into the four hooks that the screen kinds override. Main thread.
class KRXFeedController : public GXViewController, public KRXUpdatable {
public:
    explicit KRXFeedController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedController(const pf::Value& dictionary);

    pf::Ref<GXMerchant> merchant() const;
    void setMerchant(pf::Ref<GXMerchant> merchant);
    pf::Value data() const;
    void setData(pf::Value data);
    pf::Ref<KRXFeedRootElement> feedElement() const;
    void setFeedElement(pf::Ref<KRXFeedRootElement> element);
    std::optional<pf::URL> currentURL() const;
    void setCurrentURL(std::optional<pf::URL> url);
    pf::Ref<KRXFeedDocument> feedDocument() const;
    void setFeedDocument(pf::Ref<KRXFeedDocument> document);

    void updateWithPropertyList(const pf::Value& propertyList) override;
    void updateWithFeedElement(KRXFeedRootElement& element) override;
    void _updateWithPropertyListLoadType(const pf::Value& propertyList, int loadType);
    // Takes any element: a page update may bring one that is no page root.
    void _updateWithFeedElementLoadType(KRXFeedElement& element, int loadType);

    void markAsDirty() { _isDirty = true; }
    bool isDirty() const { return _isDirty; }
    void _markAsDirtyAndReloadIfActive();
    void _reloadPage();
    // The source URL the page's inline scripts run under, so that their errors name the page.
    std::optional<std::string> _inlineJavaScriptSourceURL() const;

    // The refresh task while one is set up.
    KRXBackgroundTask* updateTask() const { return _updateTask.get(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool gxEventAction(GXEvent& event) override;
    bool isNetworkDependent() override { return true; }
    void _handleWindowMaxBoundsChanged(pf::Notification* notification) override;

    // Seconds a reloaded page that nothing cancelled or replaced stays hidden.
    static constexpr double kVolatileReloadShowAgainDelay = 10;

protected:
    ~KRXFeedController() override;

    // The hooks of the screen kinds: whether they take the new page, and taking it.
    virtual bool _canHandleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType);
    virtual void _handleUpdateWithPropertyListLoadType(const pf::Value& propertyList, int loadType);
    virtual bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType);
    virtual void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType);
    // Stops the page's refresh task, as a screen's own navigation to another page does.
    void _cancelUpdateTask();

private:
    void _initWithMerchant(pf::Ref<GXMerchant> merchant);
    void _purchaseAcquired(pf::Notification* notification);
    void _updateRefreshIntervalWithDelay(bool delay);
    std::optional<double> refreshInterval() const;
    pf::Ref<KRXJSContext> pageContext() const;
    void runVolatileReloadScript(const pf::Ref<KRXJSContext>& context);
    void swapInCatalogScreen();
    // Shows the hidden page again after a while, with the line, unless an update or a swap has
    // replaced it meanwhile.
    void showAgainUnlessReplaced(uint64_t reload, const char* line);

    mutable std::mutex _lock;  // the accessors are atomic
    pf::Ref<GXMerchant> _merchant;
    pf::Value _data;
    pf::Ref<KRXFeedRootElement> _feedElement;
    std::optional<pf::URL> _currentURL;
    pf::Ref<KRXFeedDocument> _feedDocument;

    pf::Ref<KRXBackgroundTask> _updateTask;
    bool _everWasActivated = false;
    bool _isVolatile = false;
    bool _isDirty = false;
    std::optional<std::string> _onReload;
    std::optional<std::string> _onRefresh;
    // Counts reloads and replacements, so that a late show-again timer knows its reload is over.
    uint64_t _reloadCount = 0;
    pf::Ref<pf::Timer> _showAgainTimer;
};
