#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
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

    pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
};
