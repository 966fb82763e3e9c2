#include "merchants/KRXSubtitleStylesDocumentLoader.h"

#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

namespace {

// A channel whose pages live on the styles server: it marks the requests it decorates.
class StylesChannel final : public KRXMerchant {
public:
    explicit StylesChannel(std::string prefix)
        : KRXMerchant(GXMerchantInfo::infoWithVendorBag(
              pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "styles"}}), false))),
          _prefix(std::move(prefix)) {}
    bool hasAffinityToURL(const std::string& url) override { return url.rfind(_prefix, 0) == 0; }
    void decorateRequestProperties(QVMutableURLRequestProperties& properties) override {
        properties.setValueForHTTPHeaderField("styles", "X-Decorated-By");
    }

private:
    std::string _prefix;
};

struct Answer {
    bool answered = false;
    bool onMain = false;
    pf::Value styles;
    pf::Ref<pf::Error> error;
};

class KRXSubtitleStylesDocumentLoaderTest : public testing::Test {
protected:
    KRXSubtitleStylesDocumentLoaderTest() {
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
        KRXSubtitleStylesDocumentLoader::install();
    }
    ~KRXSubtitleStylesDocumentLoaderTest() override {
        HNSubtitleStylesLoader::setShared(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXFeatureManager::setSingleton(nullptr);
    }
    Answer load(const std::string& path) {
        Answer answer;
        HNSubtitleStylesLoader::sharedInstance()->loadStylesAtURLCompletion(
            pf::URL::URLWithString(server.url(path)), [&answer](pf::Value styles, pf::Ref<pf::Error> error) {
                answer.answered = true;
                answer.onMain = pf::RunLoop::current().get() == pf::RunLoop::main().get();
                answer.styles = std::move(styles);
                answer.error = std::move(error);
            });
        EXPECT_TRUE(spinMainUntil([&] { return answer.answered; })) << path;
        return answer;
    }

    vtest::TestRoot root;
    vtest::LoopbackHTTPServer server{[](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        if (request.target == "/styles.plist")
            reply.body = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>font</key><string>Sans</string>"
                         "</dict></array></plist>";
        else if (request.target == "/text")
            reply.body = "no styles here";
        else
            reply.status = 404;
        return reply;
    }};
};

}  // namespace

TEST_F(KRXSubtitleStylesDocumentLoaderTest, TheStylesComeAsADocumentOrAnError) {
    struct Case {
        const char* path;
        int64_t error;  // 0: the styles
    };
    for (const Case& c : {Case{"/styles.plist", 0}, Case{"/missing.plist", pf::PFURLErrorBadServerResponse},
                          Case{"/text", pf::PFURLErrorCannotDecodeContentData}}) {
        Answer answer = load(c.path);
        EXPECT_TRUE(answer.onMain) << c.path;
        EXPECT_EQ(answer.error ? answer.error->code() : 0, c.error) << c.path;
        if (c.error == 0) {
            EXPECT_EQ(answer.styles[0]["font"].stringValue(), "Sans");
        } else {
            EXPECT_TRUE(answer.styles.isNull()) << c.path;
        }
    }
}

TEST_F(KRXSubtitleStylesDocumentLoaderTest, AMerchantWithAffinityToTheStylesDecoratesTheRequest) {
    KRXMerchantCoordinator::sharedInstance()->setEnabledMerchants({pf::make<StylesChannel>(server.url("/"))});
    ASSERT_EQ(load("/styles.plist").styles[0]["font"].stringValue(), "Sans");
    std::vector<vtest::HTTPRequestRecord> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("X-Decorated-By").value_or(""), "styles");
}
