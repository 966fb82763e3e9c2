#pragma once

#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "channels/markupapps/KRXAppMarkupControlFactory.h"

namespace vtest {

// Documents shown on the application's stack by themselves, with the shell's control factory,
// for the screens that leave their document when they end.
class KRXAppDocumentScreenTest : public KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        KRXAppControlFactory::setShared(KRXAppMarkupControlFactory::sharedInstance().get());
        bgPlayer = pf::make<RecordingPlayer>();
        info = pf::make<KRXAppInfo>(merchantInfo(pf::Value::dictionary({{"merchant", "m1"}, {"menu-title", "Flix"}})));
    }
    // The document of the text on the application's stack, above a screen it can leave to.
    pf::Ref<KRXAppDocumentController> show(const std::string& text) {
        ui().pushController(pf::make<GXViewController>());
        auto controller = pf::make<KRXAppDocumentController>(info, document(text), bgPlayer);
        ui().pushController(controller);
        ui().runUntilIdle();
        return controller;
    }
    bool onStack(const pf::Ref<KRXAppDocumentController>& controller) {
        for (const auto& shown : ui().stack().controllers())
            if (shown.get() == controller.get()) return true;
        return false;
    }

    pf::Ref<RecordingPlayer> bgPlayer;
    pf::Ref<KRXAppInfo> info;
};

}  // namespace vtest
