#include "channels/script/KRXAddSiteService.h"

#include "merchants/KRXAddSiteServiceInterface.h"
#include "merchants/KRXTrustMaterial.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/channels/script/AddSiteTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Entries = vtest::SiteEntries;
using vtest::namesAndURLs;
using vtest::site;

class KRXAddSiteServiceTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        vtest::writeBundleVersion(root());
        ui();
    }
    std::string listFile() const { return KRXAddSiteService::_extraCategoriesPath(); }
    std::string fileText() {
        auto bytes = pf::readFile(listFile());
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
    }
};

TEST_F(KRXAddSiteServiceTest, TheListFileKeepsSitesInOrderForThisUserOnly) {
    vtest::LogRecorder log;
    EXPECT_TRUE(KRXAddSiteService::extraInternetSites().empty());
    EXPECT_FALSE(log.contains("Unable to load")) << "no file is no fault";

    KRXAddSiteService::addExtraInternetSite(site("Demo", "https://127.0.0.1/a/bag.plist"));
    KRXAddSiteService::addExtraInternetSite(KRXAddSiteEntry::entryWithNameAndURL(std::nullopt, "https://127.0.0.1/b"));
    EXPECT_EQ(listFile(), ourApplicationSupportPath() + "/ExtraInternetCategories.plist");
    struct stat info {};
    ASSERT_EQ(stat(listFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    pf::Value stored = pf::propertyListWithContentsOfFile(listFile());
    EXPECT_EQ(stored, pf::Value::array({pf::Value::dictionary({{"Name", "Demo"}, {"URL", "https://127.0.0.1/a/bag.plist"}}),
                                        pf::Value::dictionary({{"Name", ""}, {"URL", "https://127.0.0.1/b"}})}));
    EXPECT_NE(fileText().find("<plist"), std::string::npos) << "the XML form";

    // An entry without URL is never stored.
    const std::string before = fileText();
    KRXAddSiteService::addExtraInternetSite(KRXAddSiteEntry::entryWithNameAndURL("No URL", std::nullopt));
    EXPECT_EQ(log.lineContaining("A site URL is required.").level, 1);
    EXPECT_EQ(fileText(), before);
}

TEST_F(KRXAddSiteServiceTest, ReadingSkipsWhatIsNoSiteAndLogsAnUnreadableFile) {
    ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::array({"text", pf::Value::dictionary({{"Name", 7}, {"URL", "https://x.test/bag.plist"}}),
                          pf::Value::dictionary({{"Name", "Only a name"}})}),
        listFile(), pf::PropertyListFormat::XML));
    EXPECT_EQ(namesAndURLs(KRXAddSiteService::extraInternetSites()),
              (Entries{{"-", "https://x.test/bag.plist"}, {"Only a name", "-"}}));

    for (const char* content : {"not a property list", "<plist><array/></plist>"}) {
        ASSERT_TRUE(pf::writeFileAtomically(listFile(), content));
        vtest::LogRecorder log;
        EXPECT_TRUE(KRXAddSiteService::extraInternetSites().empty()) << content;
        KRXLogLine line = log.lineContaining("VQInternetAddSiteController: Unable to load extra Internet categories");
        EXPECT_EQ(line.level, 3) << content;
    }
}

TEST_F(KRXAddSiteServiceTest, RemovingTakesEveryCopyAndUpdatingAGoneSiteWritesNothing) {
    auto demo = site("Demo", "https://127.0.0.1/demo");
    for (const auto& entry : {demo, site("Other", "https://127.0.0.1/other"), site("Demo", "https://127.0.0.1/demo")})
        KRXAddSiteService::addExtraInternetSite(entry);
    KRXAddSiteService::removeExtraInternetSite(site("Demo", "https://127.0.0.1/demo"));
    EXPECT_EQ(namesAndURLs(KRXAddSiteService::extraInternetSites()), (Entries{{"Other", "https://127.0.0.1/other"}}));

    // The same name with another URL is another site.
    KRXAddSiteService::updateExtraInternetSiteWithNewSite(site("Other", "https://127.0.0.1/else"), site("New", "https://n"));
    KRXAddSiteService::updateExtraInternetSiteWithNewSite(demo, site("New", "https://n"));
    EXPECT_EQ(namesAndURLs(KRXAddSiteService::extraInternetSites()), (Entries{{"Other", "https://127.0.0.1/other"}}));
    // Written by hand: any rewrite would change the bytes.
    const std::string byHand = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array><dict><key>Name</key>"
                               "<string>Other</string><key>URL</key><string>https://127.0.0.1/other</string></dict>"
                               "</array></plist>\n";
    ASSERT_TRUE(pf::writeFileAtomically(listFile(), byHand));
    KRXAddSiteService::updateExtraInternetSiteWithNewSite(demo, site("New", "https://n"));
    EXPECT_EQ(fileText(), byHand);

    KRXAddSiteService::updateExtraInternetSiteWithNewSite(site("Other", "https://127.0.0.1/other"),
                                                          site("Renamed", "https://127.0.0.1/renamed"));
    EXPECT_EQ(namesAndURLs(KRXAddSiteService::extraInternetSites()), (Entries{{"Renamed", "https://127.0.0.1/renamed"}}));
}

TEST_F(KRXAddSiteServiceTest, TheCoordinatorReadsTheStoredURLs) {
    KRXAddSiteService::addExtraInternetSite(site("A", "https://a.test/bag.plist"));
    KRXAddSiteService::addExtraInternetSite(site("B", "https://b.test/bag.plist"));
    KRXAddSiteService::installStartupService();
    ASSERT_TRUE(KRXAddSiteServiceInterface::shared());
    EXPECT_EQ(KRXAddSiteServiceInterface::shared()->extraInternetSites(),
              (std::vector<std::string>{"https://a.test/bag.plist", "https://b.test/bag.plist"}));
    KRXAddSiteServiceInterface::setShared(nullptr);
}

class KRXAddSiteBagTest : public KRXAddSiteServiceTest {
protected:
    void SetUp() override {
        KRXAddSiteServiceTest::SetUp();
        sites = std::make_unique<vtest::AddSiteServers>(const_cast<vtest::TestRoot&>(root()));
    }
    void TearDown() override {
        sites.reset();
        KRXAddSiteServiceTest::TearDown();
    }
    // The bag the service delivers, waiting for the delivery on the main loop.
    pf::Ref<KRXVendorBag> load(const std::optional<std::string>& url, bool* deliveredAtOnce = nullptr) {
        bool delivered = false;
        pf::Ref<KRXVendorBag> bag;
        KRXAddSiteService::loadVendorBagForSiteCompletionQueueCompletionHandler(
            KRXAddSiteEntry::entryWithNameAndURL("Site", url), nullptr, [&](pf::Ref<KRXVendorBag> answer) {
                EXPECT_TRUE(pf::DispatchQueue::current() == pf::DispatchQueue::main().get());
                bag = answer;
                delivered = true;
            });
        if (deliveredAtOnce) *deliveredAtOnce = delivered;
        EXPECT_TRUE(vtest::runMainUntil([&] { return delivered; }));
        return bag;
    }
    std::unique_ptr<vtest::AddSiteServers> sites;
};

TEST_F(KRXAddSiteBagTest, OnlyADictionaryOverTLSWithinTheLimitsIsABag) {
    sites->serveBag("/gone", 404, vtest::siteBag("demo-site"));
    sites->serveBag("/array", 200, pf::Value::array({"demo-site"}));
    sites->serveBag("/big", 200, pf::Value::dictionary({{"merchant", "demo-site"}, {"padding", std::string(1100000, 'x')}}));
    sites->serve("/garbage", 200, "not a property list");
    sites->serveBag("/good", 200, vtest::siteBag("demo-site"));
    struct Case {
        std::optional<std::string> url;
        const char* logged;  // nullptr: a bag comes back
    } cases[] = {
        {sites->https("/gone?key=secret"), "Invalid bag URL: "},
        {sites->https("/array"), "Invalid bag type: array"},
        {sites->https("/big"), "Invalid bag URL: "},
        {sites->https("/garbage"), "Invalid bag type: "},
        {sites->http("/good"), "Invalid bag URL: "},
        {"not a url", "Invalid bag URL: "},
        {std::nullopt, nullptr},
        {sites->https("/good"), nullptr},
    };
    for (const Case& c : cases) {
        vtest::LogRecorder log;
        bool atOnce = true;
        pf::Ref<KRXVendorBag> bag = load(c.url, &atOnce);
        const std::string name = c.url.value_or("(no URL)");
        EXPECT_FALSE(atOnce) << name << ": the answer always comes later";
        if (!c.logged) {
            EXPECT_EQ(bool(bag), c.url.has_value()) << name;
            continue;
        }
        EXPECT_FALSE(bag) << name;
        KRXLogLine line = log.lineContaining(c.logged);
        EXPECT_EQ(line.level, 3) << name;
        EXPECT_EQ(line.component, "FEED_PARSER") << name;
        EXPECT_EQ(line.message.find("secret"), std::string::npos) << "no query in the log: " << line.message;
    }
}

TEST_F(KRXAddSiteBagTest, ABagIsMarkedAsTheUsersAndTrustedOnlyForThisBox) {
    sites->serveBag("/good", 200, vtest::siteBag("demo-site"));
    sites->serveBag("/stranger", 200, vtest::siteBag("stranger"));
    sites->authorize({"demo-site"});
    pf::Ref<KRXVendorBag> bag = load(sites->https("/good"));
    ASSERT_TRUE(bag);
    EXPECT_TRUE(bag->bag()["vendorBagLoadedByAddSite"].boolValue());
    EXPECT_TRUE(bag->isTrusted());
    pf::Ref<KRXVendorBag> stranger = load(sites->https("/stranger"));
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(stranger->isTrusted());
}

}  // namespace
