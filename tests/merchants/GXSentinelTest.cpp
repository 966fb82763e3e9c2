/*
 * Checks that the sentinel hands out the content of a store bag when the signature matches and the
 * signer's certificate chains to an accepted authority, and returns null otherwise. The first
 * fixture builds signed envelopes by hand from generated certificates and calls the sentinel
 * directly. The second installs the sentinel as the verifier of the store's bag loading and runs
 * it against a fake store. Both change process-wide trust material, which their destructors put
 * back.
 */
#include "merchants/GXSentinel.h"
#include "merchants/KRXTrustMaterial.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/store/QVURLBag.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TrustFixtures.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

namespace {

// Must match the logged text to the letter, since the tests search the log for it.
constexpr const char* kAuthenticityLine =
    "Authenticity of the URL Bag could not be verified, music store functionality will be disabled temporarily";

// Made on first use and never deleted, so the tests share the same generated keys and
// certificates, and nothing is torn down at exit in an uncertain order.
vtest::TrustFixtures& fixtures() {
    static vtest::TrustFixtures* shared = new vtest::TrustFixtures;
    return *shared;
}

class SentinelTest : public testing::Test {
protected:
    SentinelTest() : sentinel(pf::make<GXSentinel>()) {
        // The signature covers the exact serialised bytes. They are therefore produced once and
        // used both as the envelope's content and as the message to sign; a second serialisation
        // might differ.
        bagData = *pf::dataWithPropertyList(pf::Value::dictionary({{"storeFronts", "https://store.example/fronts"}}),
                                            pf::PropertyListFormat::XML);
        message.assign(reinterpret_cast<const char*>(bagData.data()), bagData.size());
    }
    ~SentinelTest() override { KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt); }

    // Builds the envelope the store sends: the bag as raw bytes, the certificates as an array and
    // the signature beside them.
    pf::Value signedBag(pf::Value certificates, pf::Bytes signature) {
        return pf::Value::dictionary({{"bag", bagData}, {"certs", std::move(certificates)}, {"signature", std::move(signature)}});
    }

    pf::Ref<GXSentinel> sentinel;
    pf::Bytes bagData;
    std::string message;
    vtest::LogRecorder log;
};

TEST_F(SentinelTest, ABagSignedUnderTheProgramsAuthorityIsAccepted) {
    auto& made = fixtures();
    // The second argument lists the authorities the program carries; the first belongs to another
    // key and is left unset.
    KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::vector<pf::Bytes>{made.authorityCertificate("store")});
    pf::Value bag = sentinel->urlBagFromStoreBag(
        signedBag(pf::Value::array({made.leafCertificate("store")}), made.signWithLeafKey("store", message)));
    EXPECT_EQ(bag["storeFronts"], pf::Value("https://store.example/fronts"));
    EXPECT_FALSE(log.contains(kAuthenticityLine));
}

// A root set up against services of its own CA names that CA as its store's issuer; a root
// without one trusts only what the program carries (nothing here), and a root's issuer never
// vouches for a chain another CA issued.
TEST_F(SentinelTest, ARootsOwnIssuersStandInForTheProgramsAndOnlyOnThatRoot) {
    auto& made = fixtures();
    const pf::Value bag = signedBag(pf::Value::array({made.leafCertificate("store")}), made.signWithLeafKey("store", message));
    (void)made.authorityCertificate("elsewhere");
    // The same bag meets three roots, so the outcome depends on the issuer file alone. The call
    // above is made for its side effect: the loop reads elsewhere-ca.crt from the fixtures'
    // folder.
    struct Case {
        const char* issuers;  // the CA file laid in the root's trust material; null: none
        bool accepted;
    } cases[] = {{nullptr, false}, {"store-ca.crt", true}, {"elsewhere-ca.crt", false}};
    for (const auto& c : cases) {
        // A new root for each pass, so an issuer file laid down in one pass is absent in the next.
        vtest::TestRoot root;
        if (c.issuers) {
            auto pem = pf::readTextFile(made.folder() + "/" + c.issuers);
            ASSERT_TRUE(pem);
            // The folder has to exist before the write, and both steps need the root above to be
            // in place, since the box path resolves against it.
            ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/trust"), true));
            ASSERT_TRUE(pf::writeFileAtomically(pf::boxPath(pf::services::kRootStoreIssuers), *pem));
        }
        EXPECT_EQ(!sentinel->urlBagFromStoreBag(bag).isNull(), c.accepted) << (c.issuers ? c.issuers : "no issuers");
    }
}

TEST_F(SentinelTest, BagsThatCannotBeVerifiedAreRefused) {
    auto& made = fixtures();
    KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::vector<pf::Bytes>{made.authorityCertificate("store")});
    const pf::Bytes leaf = made.leafCertificate("store");
    const pf::Bytes signature = made.signWithLeafKey("store", message);
    pf::Bytes flipped = signature;
    // Inverts one bit of byte 10 and leaves the length alone, so the signature fails in the
    // comparison and not for its size.
    flipped[10] ^= 0x80;
    struct Case {
        const char* name;
        pf::Value signedBag;
        const char* line;  // the reason logged before the authenticity line; null: none
        bool authenticityLine;
    };
    // The signed cases with a foreign or unsuitable certificate fail on the chain, although two of
    // them carry a signature that fits their own certificate. A missing part of the envelope gives
    // the authenticity line without a reason being checked. A certificate that does not parse is
    // refused without that line.
    const Case cases[] = {
        {"bad signature", signedBag(pf::Value::array({leaf}), flipped), "Invalid bag signature .", true},
        {"signed by another authority's leaf",
         signedBag(pf::Value::array({made.leafCertificate("other")}), made.signWithLeafKey("other", message)),
         "Trust evaluation failed (", true},
        {"the authority itself as signer", signedBag(pf::Value::array({made.authorityCertificate("other")}), signature),
         "Trust evaluation failed (", true},
        {"signer not allowed to sign",
         signedBag(pf::Value::array({made.leafCertificate("store", false)}), made.signWithLeafKey("store", message, false)),
         "Trust evaluation failed (", true},
        {"certificate does not parse", signedBag(pf::Value::array({pf::Bytes{1, 2, 3}}), signature), nullptr, false},
        {"no certificate", signedBag(pf::Value::array(), signature), nullptr, true},
        {"empty signature", signedBag(pf::Value::array({leaf}), pf::Bytes()), nullptr, true},
        {"no bag", pf::Value::dictionary({{"certs", pf::Value::array({leaf})}, {"signature", signature}}), nullptr, true},
    };
    for (const auto& c : cases) {
        // Lines from the previous case would otherwise satisfy the searches for this one.
        log.clear();
        EXPECT_TRUE(sentinel->urlBagFromStoreBag(c.signedBag).isNull()) << c.name;
        if (c.line) {
            KRXLogLine line = log.lineContaining(c.line);
            EXPECT_EQ(line.level, 3) << c.name;
            EXPECT_EQ(line.component, kKRXSystemLog) << c.name;
        }
        EXPECT_EQ(log.contains(kAuthenticityLine), c.authenticityLine) << c.name;
    }
    // The program ships no authority: nothing verifies.
    KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
    log.clear();
    // The same leaf and signature pass in the first test, so the absent authority is the sole
    // cause of the refusal here.
    EXPECT_TRUE(sentinel->urlBagFromStoreBag(signedBag(pf::Value::array({leaf}), signature)).isNull());
    EXPECT_TRUE(log.contains("Trust evaluation failed ("));
}

// The store's own bag service, with the sentinel as the store's verifier.
class SentinelStoreTest : public FakeStoreTest {
protected:
    SentinelStoreTest() : sentinel(pf::make<GXSentinel>()) {
        KRXLogSetLevel(6);
        // The fake store signs under its own CA, kept as a PEM file. It is converted to DER and
        // set as the program's authority before the verifier goes in.
        KRXTrustMaterial::setTrustMaterialForTesting(
            std::nullopt, std::vector<pf::Bytes>{fixtures().derOfPEMCertificate(store.caPath())});
        // The bag code receives a bare pointer; the sentinel member keeps the object alive for as
        // long as it is installed.
        QVURLBag::setVerifier(sentinel.get());
    }
    ~SentinelStoreTest() override {
        // Removed before the members are destroyed, so the bag code is not left pointing at a dead
        // sentinel. The reset then drops loaded bags, which a later test would otherwise find.
        QVURLBag::setVerifier(nullptr);
        QVURLBag::resetAllForTesting();
        KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
        KRXLogSetLevel(kKRXLogDefaultLevel);
    }
    pf::Ref<GXSentinel> sentinel;
};

TEST_F(SentinelStoreTest, TheStoresSignedBagLoadsAndACorruptOneDoesNot) {
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    EXPECT_TRUE(QVURLBag::URLBagForContext()->isValid());

    // Drops the bag that has just loaded, so the next call has to fetch and verify again.
    QVURLBag::resetAllForTesting();
    store.setScript(pf::Value::dictionary({{"corruptSignature", true}}));
    EXPECT_FALSE(QVURLBag::URLBagForContext()->loadSynchronously());
    EXPECT_NE(allLogText().find("Invalid bag signature ."), std::string::npos);
    EXPECT_NE(allLogText().find(kAuthenticityLine), std::string::npos);
}

}  // namespace
