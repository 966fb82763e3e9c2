#pragma once

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The page bodies the element tests build, by name. Every one is a whole page that the schema
// accepts; one test checks them all with xmllint as well.
const std::map<std::string, std::string>& pageElementFixtures();

// Builds fixture pages through the document factory, on a 1080-line display unless a test says
// otherwise.
class PageElementTest : public testing::Test {
protected:
    void SetUp() override {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    }
    void TearDown() override {
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXLogResetForTesting();
    }

    static std::string pageText(const std::string& body) {
        return "<krx><body>" + body + "</body></krx>";
    }

    template <typename T = KRXFeedRootElement>
    pf::Ref<T> page(const std::string& name) {
        auto found = pageElementFixtures().find(name);
        EXPECT_NE(found, pageElementFixtures().end()) << name;
        if (found == pageElementFixtures().end()) return nullptr;
        pf::Ref<pf::Error> error;
        document = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
            pageText(found->second), merchant, std::nullopt, &error);
        EXPECT_TRUE(document) << name << ": " << (error ? error->description() : "");
        if (!document) return nullptr;
        auto root = pf::dynamicCast<T>(document->rootElement());
        EXPECT_TRUE(root) << name;
        return root;
    }

    FakeSettingsFacade settings;
    pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
    pf::Ref<KRXFeedDocument> document;
};

// The colour's channels, for comparing with a table of expected values.
inline std::vector<double> rgba(const pf::Ref<PFColor>& color) {
    if (!color) return {};
    return {color->red(), color->green(), color->blue(), color->alpha()};
}
