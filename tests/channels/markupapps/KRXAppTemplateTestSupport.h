#pragma once

// The fixture of the template screen tests: the real control factory on a 1920x1080 headless
// harness, with a count of the elements it was asked about.

#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "media/images/GXImageManager.h"
#include "platform/markupkit/LKViewElement.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

#include <functional>
#include <map>
#include <string>

namespace vtest {

// The markup factory, counting how often each element name was asked for.
class CountingControlFactory final : public KRXAppControlFactory {
public:
    std::map<std::string, int> asked;
    std::map<std::string, int> forced;

    pf::Ref<pf::Object> controlForElementUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                                 const pf::Ref<pf::Object>& control,
                                                                 bool forceRefresh) override {
        if (element) {
            ++asked[element->elementName()];
            if (forceRefresh) ++forced[element->elementName()];
        }
        return KRXAppMarkupControlFactory::sharedInstance()->controlForElementUsingControlForceRefresh(element, control,
                                                                                                      forceRefresh);
    }
    pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& control) override {
        return KRXAppMarkupControlFactory::sharedInstance()->toAppViewController(control);
    }
};

class KRXAppTemplateTest : public UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        GXImageManager::_resetSharedManagersForTesting();
        KRXAppControlFactory::setShared(&factory);
    }
    void TearDown() override {
        if (auto* stack = &ui().stack()) stack->_removeAllControllersForTesting();
        KRXAppControlFactory::setShared(nullptr);
        GXImageManager::_resetSharedManagersForTesting();
        UIHarnessTest::TearDown();
    }
    pf::Ref<pf::Object> control(const pf::Ref<LKViewElement>& element, const pf::Ref<pf::Object>& current = nullptr,
                                bool forceRefresh = false) {
        return factory.controlForElementUsingControlForceRefresh(element, current, forceRefresh);
    }
    template <typename T> pf::Ref<T> controllerFor(const std::string& body, const std::string& name) {
        document = markupDocument(body);
        return pf::dynamicCast<T>(control(findElement(document, name)));
    }
    // Shows a control as the top screen and lets it lay out.
    void show(const pf::Ref<GXControl>& view) {
        ui().pushController(GXController::controllerWithContentControl(view));
        ui().settle();
    }
    // Runs the screens until the condition holds (pictures arriving from the test's server).
    bool spinUntil(const std::function<bool()>& condition) { return vtest::runHarnessUntil(ui(), condition); }

    CountingControlFactory factory;
    pf::Ref<LKAppDocument> document;
};

}  // namespace vtest
