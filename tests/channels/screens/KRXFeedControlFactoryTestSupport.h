#pragma once

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Screens of channel pages on the headless harness, with the factory's log lines recorded.
class FeedScreenTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui().captureLog({"FEED_PARSER", "JavaScript"}, 6); }

    // The theme's pictures, from the generated placeholders; before the first use of ui().
    void linkThemePictures() {
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
    }

    // An element of the page model's base class, typed by its XML name: enough for makers that
    // read nothing but the type.
    pf::Ref<KRXFeedElement> bareElement(const std::string& xml,
                                        const pf::Ref<KRXFeedMerchant>& owner = nullptr) {
        auto document = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(document) << xml;
        if (!document) return nullptr;
        return KRXFeedElement::elementWithXMLElementMerchantParent(*document->rootElement(),
                                                                   owner ? owner : merchant, nullptr);
    }

    std::vector<std::string> feedLines() const {
        std::vector<std::string> lines;
        for (const auto& line : const_cast<FeedScreenTest*>(this)->ui().logLines())
            if (line.component == "FEED_PARSER") lines.push_back(std::to_string(line.level) + " " + line.message);
        return lines;
    }

    // The messages logged under the script component, in order.
    std::vector<std::string> jsLines() const {
        std::vector<std::string> lines;
        for (const auto& line : const_cast<FeedScreenTest*>(this)->ui().logLines())
            if (line.component == kKRXJSLogComponent) lines.push_back(line.message);
        return lines;
    }
    // Waits for what the context has queued, then for what that sent to the main thread.
    void drainContext(const pf::Ref<KRXJSContext>& context) {
        ASSERT_TRUE(context->evaluateSynchronously([](JSContextRef) {}));
        ui().runUntilIdle();
    }

    pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
};

// Makers on the real registry, built afresh at the test's screen size, with page elements built
// as pages build them (their documents stay with the test).
class FeedMakerTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        ui();
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>();
    }
    void TearDown() override {
        registry.reset();
        FeedScreenTest::TearDown();
    }
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        documents.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(documents.back()) << xml;
        if (!documents.back()) return nullptr;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*documents.back()->rootElement(), merchant,
                                                                          nullptr);
    }

    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
    std::vector<pf::Ref<KRXXMLDocument>> documents;
};

// A loaded page of a script channel: a root element whose document has a page script context,
// with elements built under it as pages build them, so that their scripts run.
class FeedScriptedPage {
public:
    pf::Ref<KRXFeedElement> element(const std::string& xml) {
        if (!root) {
            auto rootXML = KRXXMLDocument::initWithDataError("<scroller id=\"page\"/>", nullptr);
            root = pf::dynamicCast<KRXFeedRootElement>(
                KRXFeedRootElement::elementWithXMLElementMerchantParent(*rootXML->rootElement(), channel, nullptr));
            document = pf::make<KRXFeedDocument>();
            document->setRootElement(root);
            context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, channel);
            document->setJavaScriptContext(context);
            root->setOwner(document);
        }
        auto parsed = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(parsed) << xml;
        if (!parsed) return nullptr;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*parsed->rootElement(), channel, root.get());
    }
    void destroy() {
        if (context) context->destroy();
    }

    pf::Ref<vtest::ScriptTestMerchant> channel = vtest::makeScriptMerchant("com.sample.channel");
    pf::Ref<KRXFeedRootElement> root;
    pf::Ref<KRXFeedDocument> document;
    pf::Ref<KRXJSContext> context;
};
