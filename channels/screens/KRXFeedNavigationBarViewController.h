#pragma once

#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXFeedControllerJSMessaging.h"

class KRXNavigationBarController;

// The screen of a "viewWithNavigationBar" page: a bar of tabs above the selected tab's page.
// With an "onNavigate" script each tab asks the script for its page; without one each tab is a
// catalog screen loading the tab's URL. The tabs are made on first activation. Main thread.
class KRXFeedNavigationBarViewController final : public KRXFeedController, public KRXFeedControllerJSMessaging {
public:
    static pf::Ref<KRXFeedNavigationBarViewController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedNavigationBarViewController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedNavigationBarViewController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedNavigationBarViewController(const pf::Value& dictionary);

    KRXNavigationBarController* navigationBarController() const { return _navigationBarController.get(); }
    const pf::Ref<GXController>& selectedController() const { return _selectedController; }
    void setSelectedController(pf::Ref<GXController> controller) { _selectedController = std::move(controller); }

    void controlWasActivated() override;
    // Calls the function in this page's script context and, when the selected tab shows a child
    // channel page, in that page's context too.
    void callJavaScriptFunctionWithArguments(const std::string& path, const pf::Value& arguments) override;

protected:
    ~KRXFeedNavigationBarViewController() override;

private:
    void buildTabs();

    pf::Ref<KRXNavigationBarController> _navigationBarController;
    pf::Ref<GXController> _selectedController;
};
