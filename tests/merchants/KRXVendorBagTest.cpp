#include "merchants/KRXTrustMaterial.h"
#include "merchants/KRXVendorBag.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TrustFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// The XML property-list text python's plistlib writes for a JSON document, as the store sends it.
std::string plistText(const std::string& json) {
    std::string command = "python3 -c 'import json,plistlib,sys; sys.stdout.write(plistlib.dumps(json.loads(sys.argv[1])).decode())' '" + json + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 512> buffer;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get())) text += buffer.data();
    EXPECT_FALSE(text.empty()) << json;
    return text;
}

class VendorBagTest : public testing::Test {
protected:
    VendorBagTest() : bundle(root, "7.10") {}
    ~VendorBagTest() override {
        KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    }

    static vtest::TrustFixtures& fixtures() {
        static vtest::TrustFixtures* shared = new vtest::TrustFixtures;
        return *shared;
    }

    void writeDevice(const std::string& uniqueIdentifier) {
        std::filesystem::create_directories(root.path() + "/etc/vimmera");
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"UniqueIdentifier", uniqueIdentifier}}),
                                                root.path() + "/etc/vimmera/device.plist",
                                                pf::PropertyListFormat::XML));
    }

    vtest::TestRoot root;
    vtest::VersionedMainBundle bundle;
    vtest::LogRecorder log;
};

TEST_F(VendorBagTest, EveryFormBecomesOneFlatBag) {
    const std::string wholeText = plistText(R"({"merchant": "x", "menu-title": "Whole"})");
    const std::string mainText = plistText(R"({"merchant": "x", "menu-title": "Main"})");
    const std::string metadataText = plistText(R"({"a": 1})");
    const std::string resourcesText = plistText(R"({"r": "text"})");
    struct Case {
        const char* name;
        pf::Value raw;
        const char* description;
        const char* menuTitle;
        pf::Value metadata;
        pf::Value feedResources;
    };
    const pf::Value resources = pf::Value::dictionary({{"r", "dict"}});
    const Case cases[] = {
        {"whole bag", pf::Value::dictionary({{"vendor-gk-8", pf::Value::dictionary({{"merchant", "x"}, {"menu-title", "Whole"}})}}),
         "<KRXVendorBag: x (store)>", "Whole", {}, {}},
        {"whole bag as text", pf::Value::dictionary({{"vendor-gk-8", wholeText}}), "<KRXVendorBag: x (store)>", "Whole", {}, {}},
        {"main part as text", pf::Value::dictionary({{"merchant", "x"}, {"vendor-gk-3", mainText}, {"metadata", metadataText},
                                                     {"vendor-gk-1", resourcesText}}),
         "<KRXVendorBag: x (store)>", "Main", pf::Value::dictionary({{"a", 1}}), pf::Value::dictionary({{"r", "text"}})},
        {"main part as dictionary", pf::Value::dictionary({{"merchant", "x"}, {"vendor-gk-3", pf::Value::dictionary({{"menu-title", "Main"}})},
                                                           {"vendor-gk-1", resources}}),
         "<KRXVendorBag: x (ad hoc)>", "Main", {}, resources},
        {"plain bag", pf::Value::dictionary({{"merchant", "x"}, {"menu-title", "Plain"}, {"feed-resources", resources}}),
         "<KRXVendorBag: x (ad hoc)>", "Plain", {}, resources},
    };
    for (const auto& c : cases) {
        auto bag = KRXVendorBag::vendorBagWithDictionary(c.raw);
        ASSERT_TRUE(bag) << c.name;
        EXPECT_EQ(bag->description(), c.description) << c.name;
        EXPECT_EQ(bag->merchantID(), "x") << c.name;
        EXPECT_EQ(bag->valueForKey("menu-title"), pf::Value(c.menuTitle)) << c.name;
        EXPECT_EQ(bag->metadata(), c.metadata) << c.name;
        EXPECT_EQ(bag->feedResources(), c.feedResources) << c.name;
        EXPECT_FALSE(bag->bag().containsKey("vendor-gk-3")) << c.name;
    }
    // A plain bag keeps what it holds, the resources part too.
    auto plain = KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary({{"merchant", "x"}, {"vendor-gk-1", resources}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->valueForKey("vendor-gk-1"), resources);
}

TEST_F(VendorBagTest, DictionariesWithoutAMerchantGiveNoBag) {
    const pf::Value raws[] = {
        pf::Value::dictionary(),
        pf::Value::dictionary({{"vendor-gk-3", pf::Value::dictionary({{"merchant", "x"}})}}),
        pf::Value::dictionary({{"vendor-gk-8", "not a property list"}}),
        pf::Value::dictionary({{"vendor-gk-8", pf::Value::array({"x"})}}),
        pf::Value::dictionary({{"merchant", 7}}),
        pf::Value("a string"),
    };
    for (const auto& raw : raws) EXPECT_FALSE(KRXVendorBag::vendorBagWithDictionary(raw)) << raw.description();
    auto bags = KRXVendorBag::vendorBagsWithDictionaries(pf::Value::array(
        {pf::Value::dictionary({{"merchant", "a"}}), pf::Value::dictionary(), pf::Value::dictionary({{"merchant", "b"}})}));
    ASSERT_EQ(bags.size(), 2u);
    EXPECT_EQ(bags[1]->merchantID(), "b");
}

TEST_F(VendorBagTest, TheVariantForTheRunningVersionIsChosen) {
    struct Case {
        pf::Value raw;
        bool fits;
    };
    const Case cases[] = {
        {pf::Value::dictionary({{"merchant", "x"}}), true},
        {pf::Value::dictionary({{"merchant", "x"}, {"minimum-required-version", "7.9"}}), true},
        {pf::Value::dictionary({{"merchant", "x"}, {"minimum-required-version", "7.10"}, {"maximum-version", "7.10"}}), true},
        {pf::Value::dictionary({{"merchant", "x"}, {"minimum-required-version", "7.11"}}), false},
        {pf::Value::dictionary({{"merchant", "x"}, {"maximum-version", "7.9"}}), false},
        {pf::Value::dictionary({{"merchant", "x"}, {"maximum-version", "12"}}), true},
    };
    for (const auto& c : cases) {
        log.clear();
        auto bag = KRXVendorBag::vendorBagWithDictionary(c.raw);
        EXPECT_EQ(bool(bag), c.fits) << c.raw.description();
        KRXLogLine line = log.lineContaining("Invalid vendor bag: ");
        if (c.fits) continue;
        EXPECT_EQ(line.level, 4) << c.raw.description();
        EXPECT_EQ(line.component, "MUSIC_STORE");
    }
    auto defaults = KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary({{"merchant", "x"}}));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->minimumRequiredVersion(), "4.2");
    EXPECT_EQ(defaults->maximumVersion(), "7.10");

    // Outside its range: the first fitting variant, and only its keys.
    pf::Value variants = pf::Value::array({
        pf::Value::dictionary({{"merchant", "x"}, {"minimum-required-version", "8.0"}, {"which", "new"}}),
        "not a dictionary",
        pf::Value::dictionary({{"merchant", "x"}, {"maximum-version", "7.10.1"}, {"which", "current"}}),
        pf::Value::dictionary({{"merchant", "x"}, {"which", "later"}}),
    });
    auto chosen = KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary(
        {{"merchant", "x"}, {"minimum-required-version", "7.11"}, {"outer", true}, {"vendor-bag-versions", variants}}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->valueForKey("which"), pf::Value("current"));
    EXPECT_FALSE(chosen->bag().containsKey("outer"));
    // A fitting bag drops its variants.
    auto fitting = KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "x"}, {"vendor-bag-versions", variants}}));
    ASSERT_TRUE(fitting);
    EXPECT_FALSE(fitting->bag().containsKey("vendor-bag-versions"));

    log.clear();
    EXPECT_FALSE(KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary(
        {{"merchant", "x"}, {"minimum-required-version", "7.11"},
         {"vendor-bag-versions", pf::Value::array({pf::Value::dictionary({{"merchant", "x"}, {"maximum-version", "7.9"}})})}})));
    EXPECT_TRUE(log.contains("Invalid vendor bag: "));
}

TEST_F(VendorBagTest, ClaimsAreTrustedOnlyWithTheirSignatures) {
    auto& keys = fixtures();
    KRXTrustMaterial::setTrustMaterialForTesting(keys.vendorBagPublicKey(), std::nullopt);
    ASSERT_EQ(KRXTrustMaterial::vendorBagPublicKey().size(), 270u);
    const pf::Bytes lumora = keys.signWithVendorBagKey("x" + KRXTrustMaterial::storeClientCapabilityTag());
    const pf::Bytes parvel = keys.signWithVendorBagKey("x" + KRXTrustMaterial::cloudAccountCapabilityTag());
    pf::Bytes flipped = lumora;
    flipped[flipped.size() / 2] ^= 0x01;
    const pf::Bytes foreign = keys.signWithOtherKey("x" + KRXTrustMaterial::storeClientCapabilityTag());

    struct Case {
        const char* name;
        pf::Value claims;
        const char* failure;  // null: trusted
    };
    const Case cases[] = {
        {"no claim", pf::Value::dictionary(), nullptr},
        {"store client", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", lumora}}), nullptr},
        {"store client, byte flipped", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", flipped}}),
         "Lumora Client not verified"},
        {"store client, no signature", pf::Value::dictionary({{"lumora-client-enabled", true}}), "Lumora Client not verified"},
        {"store client, other key", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", foreign}}),
         "Lumora Client not verified"},
        {"store client, text signature", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", "abc"}}),
         "Lumora Client not verified"},
        {"cloud signature used for the store client", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", parvel}}),
         "Lumora Client not verified"},
        {"cloud account", pf::Value::dictionary({{"parvel-auth-enabled", true}, {"parvel-auth-signature", parvel}}), nullptr},
        {"both, cloud bad", pf::Value::dictionary({{"lumora-client-enabled", true}, {"lumora-client-signature", lumora},
                                                   {"parvel-auth-enabled", true}, {"parvel-auth-signature", lumora}}),
         "Parvel Auth not verified"},
        {"signature without its claim", pf::Value::dictionary({{"lumora-client-enabled", false}, {"lumora-client-signature", flipped}}),
         nullptr},
    };
    for (const auto& c : cases) {
        pf::Value raw = c.claims;
        raw.setObjectForKey("x", "merchant");
        auto bag = KRXVendorBag::vendorBagWithDictionary(raw);
        ASSERT_TRUE(bag) << c.name;
        log.clear();
        EXPECT_EQ(bag->isTrusted(), c.failure == nullptr) << c.name;
        if (!c.failure) continue;
        KRXLogLine line = log.lineContaining("Trust failure for merchant x: ");
        EXPECT_EQ(line.message, std::string("Trust failure for merchant x: ") + c.failure) << c.name;
        EXPECT_EQ(line.level, 3) << c.name;
        EXPECT_EQ(line.component, "FEED_PARSER") << c.name;
    }
    // The same signature names one merchant only.
    auto other = KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "y"}, {"lumora-client-enabled", true}, {"lumora-client-signature", lumora}}));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isTrusted());
}

TEST_F(VendorBagTest, AUserAddedSiteNeedsAnAuthorizationForThisBox) {
    auto& keys = fixtures();
    KRXTrustMaterial::setTrustMaterialForTesting(keys.vendorBagPublicKey(), std::nullopt);
    writeDevice("BOX-1");
    const pf::Bytes forThisBox = keys.signWithVendorBagKey("siteBOX-1");
    const pf::Bytes forAnotherBox = keys.signWithVendorBagKey("siteBOX-2");
    struct Case {
        const char* name;
        pf::Value authorizations;
        bool trusted;
    };
    const Case cases[] = {
        {"none stored", pf::Value(), false},
        {"another box's", pf::Value::array({forAnotherBox}), false},
        {"this box's among others", pf::Value::array({"junk", forAnotherBox, forThisBox}), true},
    };
    auto bag = KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "site"}, {"vendorBagLoadedByAddSite", true}}));
    ASSERT_TRUE(bag);
    for (const auto& c : cases) {
        sharedDorvanePreferences()->setObjectForKey(
            c.authorizations.isNull() ? pf::Value() : pf::Value::dictionary({{"DeviceAuthorizations", c.authorizations}}),
            kAddSiteSettingsKey);
        log.clear();
        EXPECT_EQ(bag->isTrusted(), c.trusted) << c.name;
        EXPECT_EQ(log.contains("Trust failure for merchant site: Invalid Site"), !c.trusted) << c.name;
    }
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), kAddSiteSettingsKey);
}

TEST_F(VendorBagTest, WithoutTheDeploymentsKeyEveryClaimFails) {
    const pf::Bytes signature = fixtures().signWithVendorBagKey("x" + KRXTrustMaterial::storeClientCapabilityTag());
    auto bag = KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "x"}, {"lumora-client-enabled", true}, {"lumora-client-signature", signature}}));
    ASSERT_TRUE(bag);
    for (auto key : {std::optional<pf::Bytes>(), std::optional<pf::Bytes>(pf::Bytes{0x30, 0x03, 0x02, 0x01, 0x01})}) {
        KRXTrustMaterial::setTrustMaterialForTesting(key, std::nullopt);
        log.clear();
        EXPECT_FALSE(bag->isTrusted());
        KRXLogLine line = log.lineContaining("Couldn't get sec key ref for public key.");
        EXPECT_EQ(line.level, 3);
        EXPECT_EQ(line.component, "MUSIC_STORE");
        EXPECT_TRUE(log.contains("Trust failure for merchant x: Lumora Client not verified"));
    }
    // A bag that claims nothing needs no key.
    EXPECT_TRUE(KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary({{"merchant", "x"}}))->isTrusted());
}

TEST_F(VendorBagTest, InternalBuildsMergeMetadataAdditions) {
    const std::string additions = root.path() + "/additions.plist";
    ASSERT_TRUE(pf::writePropertyListToFile(
        pf::Value::dictionary({{"x", pf::Value::dictionary({{"metadata", pf::Value::dictionary({{"b", 2}, {"a", "over"}})}})}}),
        additions, pf::PropertyListFormat::XML));
    sharedDorvanePreferences()->setObjectForKey("/additions.plist", "KRXVendorBagAdditionsPlist");
    const pf::Value raw = pf::Value::dictionary({{"merchant", "x"}, {"metadata", pf::Value::dictionary({{"a", 1}, {"c", 3}})}});
    for (bool internal : {false, true}) {
        KRXDevice::setInternalBuildOverrideForTesting(internal);
        auto bag = KRXVendorBag::vendorBagWithDictionary(raw);
        ASSERT_TRUE(bag);
        pf::Value expected = internal ? pf::Value::dictionary({{"a", "over"}, {"b", 2}, {"c", 3}})
                                      : pf::Value::dictionary({{"a", 1}, {"c", 3}});
        EXPECT_EQ(bag->metadata(), expected) << internal;
    }
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), "KRXVendorBagAdditionsPlist");
}

}  // namespace

TEST_F(VendorBagTest, ARootsOwnVendorBagKeyVerifiesItsStoresCapabilities) {
    auto bagSignedWith = [](const pf::Bytes& signature) {
        return KRXVendorBag::vendorBagWithDictionary(
            pf::Value::dictionary({{"merchant", "x"}, {"lumora-client-enabled", true}, {"lumora-client-signature", signature}}));
    };
    const std::string message = "x" + KRXTrustMaterial::storeClientCapabilityTag();
    // Without a key of the root's own, the built-in one (none here) refuses every claim.
    EXPECT_FALSE(bagSignedWith(fixtures().signWithVendorBagKey(message))->isTrusted());
    std::filesystem::create_directories(root.path() + "/etc/trust");
    const pf::Bytes key = fixtures().vendorBagPublicKey();
    ASSERT_TRUE(pf::writeFileAtomically(root.path() + "/etc/trust/vendor-bag-signing.der", key));
    EXPECT_TRUE(bagSignedWith(fixtures().signWithVendorBagKey(message))->isTrusted());
    EXPECT_FALSE(bagSignedWith(fixtures().signWithOtherKey(message))->isTrusted());
}
