/*
 * Runs the revocation check as a program would: X509_verify_cert or a TLS handshake calls the
 * hook, which calls CertStatusVerify, which asks the loopback servers for lists and OCSP answers.
 * Some tests call the per-certificate functions directly instead. Results are judged by return
 * codes, recorded messages, request counts and the contents of the two caches. The fixture gives
 * each test new caches, an emptied log, default server answers and a manual clock. The hook finds
 * the record through a file-wide pointer, so one fixture can be active at a time.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertStatusVerify.h"

#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"
#include "vaz/vurozu-partners/src/HttpClient/CertStatusUtils.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Crl.h"

#include "tests/vaz/HttpClient/CertStatusTestSupport.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/support/JumpingClock.h"
#include "VimmeraBuildPaths.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace duzuraz;
using namespace duzuraz::certstatus;
using vaztest::CertLogRecorder;

namespace {

// The hook's signature has no room for the record, so it is passed here. It points into the
// running fixture and is null between tests.
const CertStatusVerify_* sRecord = nullptr;
// Atomic because the concurrent test runs the hook on several threads.
std::atomic<int> sHookCalls{0};

// `preverified` is OpenSSL's own verdict on the certificate at hand. A return of 0 ends the
// verification with a failure.
int verifyHook(int preverified, X509_STORE_CTX* context) {
    ++sHookCalls;
    return CertStatusVerify(preverified, context, sRecord);
}

constexpr int64_t kDay = 86400;

class CertStatusChain : public ::testing::Test {
protected:
    CertStatusChain() {
        ca.resetServers();
        CertLogRecorder::clear();
        // New caches keep one test from being answered out of what another test stored.
        record.validCertCache = CertCacheFactory::createValidCertCache(nullptr, nullptr);
        record.certErrorCache = CertCacheFactory::createCertErrorCache(nullptr, nullptr);
        record.logCallback = CertLogRecorder::callback;
        sRecord = &record;
        sHookCalls = 0;
    }
    ~CertStatusChain() override {
        // The record dies with the fixture, so the pointer must not outlive it. The search
        // override is undone here too, in case a failed ASSERT left a test before it could do so.
        sRecord = nullptr;
        CertStatusUtils::setCrlSearchForTesting(nullptr);
    }

    // X509_verify_cert of the leaf through the intermediate to the root, with the hook.
    int verify(X509* peer = nullptr, int* error = nullptr) {
        // Only the root is trusted. The intermediate is offered as an untrusted helper from which
        // OpenSSL may build the chain.
        X509_STORE* store = X509_STORE_new();
        X509_STORE_add_cert(store, ca.root());
        X509_STORE_set_verify_cb(store, verifyHook);
        STACK_OF(X509)* untrusted = sk_X509_new_null();
        // The push takes no new reference, so the intermediate still belongs to the CA; the
        // matching sk_X509_free below frees the stack alone.
        sk_X509_push(untrusted, ca.intermediate());
        X509_STORE_CTX* context = X509_STORE_CTX_new();
        X509_STORE_CTX_init(context, store, peer ? peer : ca.leaf(), untrusted);
        const int result = X509_verify_cert(context);
        // The error has to be read before the context is freed. The context goes before the stack
        // and the store, which it uses.
        if (error) *error = X509_STORE_CTX_get_error(context);
        X509_STORE_CTX_free(context);
        sk_X509_free(untrusted);
        X509_STORE_free(store);
        return result;
    }
    // Takes seconds, which must not be negative, and passes on milliseconds.
    void advanceSeconds(int64_t seconds) { time.advance(static_cast<uint64_t>(seconds) * 1000); }
    static int count(const std::string& text) { return CertLogRecorder::count(text); }
    // Builds the prefix of a message about one certificate: kLeaf and "check CRL." give "[CERT
    // STATUS] - [1001 - /CN=Leaf] : check CRL.".
    static std::string about(const char* who, const std::string& text) {
        return std::string("[CERT STATUS] - [") + who + "] : " + text;
    }
    size_t crlRequestsFor(const std::string& target) const {
        size_t n = 0;
        for (const auto& request : ca.crlRequests()) n += request.target == target;
        return n;
    }
    // Fails every list download while the OCSP server goes on answering, which leaves a status
    // that cannot be determined.
    void failCrls() {
        ca.setCrlHandler([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{503, {}, "", false, std::nullopt}; });
    }

    // Must stay before `time`: on first use this makes the certificates, so the clock's start is
    // read after they exist and they are already valid then.
    vaztest::TestCA& ca = vaztest::TestCA::shared();
    vaztest::ManualTime time{vaztest::realNow()};
    CertStatusVerify_ record;
};

// Serials are logged in hexadecimal with at least four digits here: 0x1001 as 1001 and 0x200 as
// 0200.
const char* kLeaf = "1001 - /CN=Leaf";
const char* kIntermediate = "0200 - /CN=Intermediate";

}  // namespace

TEST_F(CertStatusChain, GoodChainIsCheckedFromTheTopDownOnceAndThenCached) {
    int error = -1;
    EXPECT_EQ(verify(nullptr, &error), 1);
    EXPECT_EQ(error, X509_V_OK);
    // OpenSSL calls the hook once for each of the three certificates, and each call checks the
    // whole chain. That is why the counts below come in threes.
    EXPECT_EQ(sHookCalls.load(), 3);

    std::vector<std::string> examined;
    for (const auto& message : CertLogRecorder::messages())
        if (message.find("check status.") != std::string::npos) examined.push_back(message);
    // Each of the three passes takes the intermediate before the leaf, so an issuer has been
    // checked before its list is relied on.
    EXPECT_EQ(examined, (std::vector<std::string>{about(kIntermediate, "check status.\n"), about(kLeaf, "check status.\n"),
                                                   about(kIntermediate, "check status.\n"), about(kLeaf, "check status.\n"),
                                                   about(kIntermediate, "check status.\n"), about(kLeaf, "check status.\n")}));
    EXPECT_EQ(count("/CN=Root] : check status."), 0);
    EXPECT_EQ(count(about(kLeaf, "number 0 in the x509 chain issued by /CN=Intermediate.\n")), 3);
    EXPECT_EQ(count("[CERT STATUS] : start check of the X509 cert chain of size 3.\n"), 3);
    // Three passes, but one download per list: the first pass saves both certificates to the VCC
    // and the other two find them there.
    EXPECT_EQ(crlRequestsFor("/root.crl"), 1u);
    EXPECT_EQ(crlRequestsFor("/int.crl"), 1u);
    // Only the leaf names an OCSP address, so one request is all there is.
    EXPECT_EQ(ca.ocspRequests().size(), 1u);
    EXPECT_EQ(count("save to VCC."), 2);
    EXPECT_EQ(count(about(kLeaf, "found in VCC, skip check.")), 2);
    EXPECT_EQ(count(about(kIntermediate, "found in VCC, skip check.")), 2);
    EXPECT_EQ(count("[CERT STATUS] : end check of the X509 cert chain.\n"), 3);

    // The success record carries what the checks found.
    bool leafSaved = false;
    for (const auto& r : CertLogRecorder::records()) {
        // The kind is tested first because messages carry an empty map, on which at() would throw.
        if (r.kind != CertStatusLoggingSuccess || r.tags.at("certsernum") != "1001") continue;
        leafSaved = true;
        EXPECT_EQ(r.tags.at("cache"), "savedtovcc");
        EXPECT_EQ(r.tags.at("commonname"), "Leaf");
        EXPECT_EQ(r.tags.at("crlpoint"), ca.crlServer().url("/int.crl") + " ");
        EXPECT_EQ(r.tags.at("ocsppoint"), ca.ocspServer().url("/") + " ");
    }
    EXPECT_TRUE(leafSaved);
}

TEST_F(CertStatusChain, ConcurrentChecksOfOneChainKeepTheCachesConsistent) {
    std::vector<std::thread> threads;
    std::atomic<int> accepted{0};
    // All four threads use the same record and so the same two caches.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { accepted += verify(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(accepted.load(), 4);
    // The intermediate and the leaf; threads that save the same certificate twice do not add
    // entries.
    EXPECT_EQ(record.validCertCache->size(), 2u);
    EXPECT_EQ(record.certErrorCache->size(), 0u);
    // Several may have asked the servers, but every later check is answered from the cache.
    CertLogRecorder::clear();
    const size_t asked = ca.crlRequests().size();
    EXPECT_EQ(verify(), 1);
    EXPECT_EQ(ca.crlRequests().size(), asked);
    // Three passes over two certificates, all answered from the cache.
    EXPECT_EQ(count("found in VCC, skip check."), 6);
}

// Whether or not the service enforces, a revocation rejects.
TEST_F(CertStatusChain, RevocationsRejectTheChain) {
    struct Case {
        const char* name;
        const char* rootCrl;
        const char* intCrl;
        const char* ocspIndex;
        // Each of these texts is expected exactly once.
        std::vector<std::string> logged;
        // False when the check must end before it reaches the leaf.
        bool leafExamined;
    };
    // The rows differ in who reports the revocation. In the second one the leaf passes its list
    // and is caught by the responder, so a clean list must not end the check.
    const Case cases[] = {
        {"leaf in the list",
         "root.crl",
         "int_revoked.crl",
         "int_index.txt",
         {about(kLeaf, "cert is CRL revoked."), about(kLeaf, "cert is considered revoked.\n")},
         true},
        {"leaf at the responder only",
         "root.crl",
         "int.crl",
         "int_rev_index.txt",
         {about(kLeaf, "cert is OCSP revoked."), about(kLeaf, "cert is considered revoked.\n")},
         true},
        {"intermediate in the root's list",
         "root_revoked.crl",
         "int.crl",
         "int_index.txt",
         {about(kIntermediate, "cert is CRL revoked."), about(kIntermediate, "cert is considered revoked.\n")},
         false},
    };
    for (const bool enforce : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(enforce ? "enforced" : "not enforced");
            CertLogRecorder::clear();
            record.enforce = enforce;
            // Without new caches, certificates confirmed in an earlier row would be skipped in the
            // next.
            record.validCertCache = CertCacheFactory::createValidCertCache(nullptr, nullptr);
            record.certErrorCache = CertCacheFactory::createCertErrorCache(nullptr, nullptr);
            ca.serveCrls(c.rootCrl, c.intCrl);
            ca.serveOcsp(c.ocspIndex);
            EXPECT_EQ(verify(), 0) << c.name;
            // Once and not three times, because the first rejecting hook call ends OpenSSL's
            // verification.
            for (const auto& text : c.logged) EXPECT_EQ(count(text), 1) << c.name << ": " << text;
            EXPECT_EQ(count(about(kLeaf, "check status.")) > 0, c.leafExamined) << c.name;
            // A revocation is no failure to determine: nothing goes to the error cache.
            EXPECT_EQ(record.certErrorCache->size(), 0u) << c.name;
            // With a revoked leaf the intermediate has already passed and been saved; with a
            // revoked intermediate nothing is.
            EXPECT_EQ(count("save to VCC."), c.leafExamined ? 1 : 0) << c.name;
        }
}

TEST_F(CertStatusChain, UndeterminableStatusIsToleratedForTheWindowAndThenRejected) {
    failCrls();
    EXPECT_EQ(verify(), 1);
    EXPECT_EQ(count(about(kIntermediate, "failed to download the CRL.")), 1);
    EXPECT_EQ(count(about(kLeaf, "failed to download the CRL.")), 1);
    EXPECT_EQ(count(about(kIntermediate, "saved to CEC.")), 1);
    EXPECT_EQ(count(about(kLeaf, "saved to CEC.")), 1);
    // The first pass fails for both certificates and stores them; the other two passes find two
    // each.
    EXPECT_EQ(count("found in CEC."), 4);  // the two later depths
    EXPECT_EQ(ca.crlRequests().size(), 2u);
    // The leaf names a responder too, but the failed list ends its check before that is asked.
    EXPECT_EQ(ca.ocspRequests().size(), 0u);

    // An entry vouches for less than 300 s after it was touched, so at 299 s no server is asked.
    advanceSeconds(299);
    CertLogRecorder::clear();
    EXPECT_EQ(verify(), 1);
    EXPECT_EQ(count(about(kLeaf, "found in CEC.")), 3);
    EXPECT_EQ(count("check CRL."), 0);
    EXPECT_EQ(ca.crlRequests().size(), 2u);

    // At exactly 300 s the entry no longer vouches. The first pass asks again, once per
    // certificate, which brings the requests from 2 to 4, and touches the entries for the later
    // passes.
    advanceSeconds(1);
    CertLogRecorder::clear();
    EXPECT_EQ(verify(), 1);
    EXPECT_EQ(count(about(kLeaf, "check CRL.")), 1);
    EXPECT_EQ(ca.crlRequests().size(), 4u);

    // The total since the first failure is now 300 + 1209301 = 1209601 s, one second over 14 days.
    // The window runs from the first failure, since the renewed one at 300 s did not restart it.
    advanceSeconds(14 * kDay + 1 - 300);
    CertLogRecorder::clear();
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(count(about(kIntermediate, "has passed its PEW; considered revoked.")), 1);
    EXPECT_EQ(count(about(kIntermediate, "cert is considered revoked.\n")), 1);
    // The record of the verdict replaces the reason the failure had.
    bool verdict = false;
    for (const auto& r : CertLogRecorder::records())
        if (r.kind == CertStatusLoggingFailure && r.tags.count("errreason") && r.tags.at("errreason") == "certpewrevoked")
            verdict = r.tags.at("cache") == "none" && r.tags.at("nwerr") == "revokedcert";
    EXPECT_TRUE(verdict);

    // A passed window is no lasting verdict: the lists are looked for first, and a good answer
    // moves both certificates from one cache to the other.
    ca.serveCrls();
    CertLogRecorder::clear();
    EXPECT_EQ(verify(), 1);
    EXPECT_EQ(count(about(kIntermediate, "removed from CEC.\n")), 1);
    EXPECT_EQ(count(about(kLeaf, "removed from CEC.\n")), 1);
    EXPECT_EQ(count("save to VCC."), 2);
    EXPECT_EQ(record.certErrorCache->size(), 0u);
    EXPECT_EQ(record.validCertCache->size(), 2u);
}

// The error cache's entries are stored dates: with the date set back before them they vouch for
// nothing, and the status is looked for again.
TEST_F(CertStatusChain, ADateSetBackKeepsTheErrorCacheFromVouching) {
    failCrls();
    EXPECT_EQ(verify(), 1);
    auto jumping = JumpingClock::continuingCurrent();
    // The day back puts the stored dates in the future, so they do not count and the lookup stores
    // the earlier date. With the day restored that touch is 86400 s old, far over 300 s, so one
    // more lookup follows.
    const struct {
        const char* what;
        double dateStep;
        bool fromTheCache;
    } steps[] = {
        {"a moment later", 1, true},
        {"the date a day back", -kDay, false},
        // Touched while the date was back, so looked for once more, then vouched for again.
        {"the date back where it was", kDay, false},
        {"a moment later again", 1, true},
    };
    for (const auto& step : steps) {
        jumping->jumpWallDate(step.dateStep);
        jumping->advance(1);
        CertLogRecorder::clear();
        EXPECT_EQ(verify(), 1) << step.what;
        // Looked for again, the leaf is touched and later depths of the same check find it.
        EXPECT_EQ(count(about(kLeaf, "check CRL.")) > 0, !step.fromTheCache) << step.what;
        if (step.fromTheCache) {
            EXPECT_GT(count(about(kLeaf, "found in CEC.")), 0) << step.what;
        }
    }
}

TEST_F(CertStatusChain, EnforcedUndeterminableStatusIsRejectedAtOnce) {
    // Enforcing takes away the tolerance: the same failure that passes in the window test rejects
    // here on the first call.
    record.enforce = true;
    failCrls();
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(count(about(kIntermediate, "saved to CEC.")), 1);
    EXPECT_EQ(count(about(kIntermediate, "has passed its PEW; considered revoked.")), 1);
    // The intermediate's rejection ends the check before the leaf's turn.
    EXPECT_EQ(count(about(kLeaf, "check status.")), 0);
    // The error cache never vouches, even a moment later.
    CertLogRecorder::clear();
    advanceSeconds(1);
    EXPECT_EQ(verify(), 0);
    EXPECT_EQ(count("found in CEC."), 0);
    EXPECT_EQ(count(about(kIntermediate, "failed to download the CRL.")), 1);
}

TEST_F(CertStatusChain, ErrorCacheEntryNearTheEndOfItsWindowIsExaminedAgain) {
    // A certificate without points passes; seeded in the error cache it is taken from there only
    // while its 300 s stay inside the window.
    X509* built = vaztest::buildCertificate("basicConstraints = critical,CA:TRUE");
    const X509Cert plain(built);
    X509_free(built);
    CertEntry entry = plain.createCertEntry();
    // The first insert starts the window and the second, later one renews the touch. 299 s of the
    // 14 days are then left, less than the 300 s an entry would vouch for, so the certificate is
    // examined despite the recent touch.
    record.certErrorCache->insert(entry);
    advanceSeconds(14 * kDay - 299);
    record.certErrorCache->insert(entry);  // touched now
    EXPECT_EQ(checkCertStatus("Built", plain, plain, true, {}, &record), DZErr_OK);
    EXPECT_EQ(count("found in CEC."), 0);
    EXPECT_EQ(count("check CRL."), 1);
    EXPECT_EQ(count("removed from CEC."), 1);
    EXPECT_EQ(count("save to VCC."), 1);
    EXPECT_TRUE(record.validCertCache->contains(entry.getId()));
    // Without points no check logs anything of its own.
    EXPECT_EQ(count("advertised"), 0);
    // The certificate names no points, so it passes without a request to either server.
    EXPECT_EQ(ca.crlRequests().size() + ca.ocspRequests().size(), 0u);
}

TEST_F(CertStatusChain, HandMadeContextsAndOpenSslVerdicts) {
    X509_STORE* empty = X509_STORE_new();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    ASSERT_EQ(X509_STORE_CTX_init(context, empty, ca.leaf(), nullptr), 1);
    // The context owns the chains it is given, and their references.
    auto owned = [](X509* certificate) {
        // The stack will release one reference per certificate, so each gets an extra one and the
        // CA keeps its own.
        X509_up_ref(certificate);
        return certificate;
    };
    // This chain ends at the intermediate, which is not self-signed, so the check finds no root
    // and rejects although OpenSSL's verdict is given as good.
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, owned(ca.leaf()));
    sk_X509_push(chain, owned(ca.intermediate()));
    X509_STORE_CTX_set0_verified_chain(context, chain);
    EXPECT_EQ(CertStatusVerify(1, context, &record), 0);
    EXPECT_EQ(CertLogRecorder::messages().back(), "[CERT STATUS] : x509 store does not contain a root of trust.\n");

    CertLogRecorder::clear();
    // With a verdict of 0 the result stays 0 and no status is looked up; one record describes the
    // certificate OpenSSL refused.
    EXPECT_EQ(CertStatusVerify(0, context, &record), 0);
    const auto records = CertLogRecorder::records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, CertStatusLoggingSSLError);
    EXPECT_EQ(records[0].tags, (CertStatusTags{{"nwerr", "untrustedcert"},
                                               {"certsubjectname", "/CN=Leaf"},
                                               {"certissuername", "/CN=Intermediate"},
                                               {"certsernum", "1001"}}));

    STACK_OF(X509)* single = sk_X509_new_null();
    sk_X509_push(single, owned(ca.root()));
    // The context frees the earlier chain when it takes over this one, so neither is freed by
    // hand.
    X509_STORE_CTX_set0_verified_chain(context, single);
    // Set beforehand so that X509_V_OK afterwards shows that the call itself cleared the error.
    X509_STORE_CTX_set_error(context, X509_V_ERR_CERT_UNTRUSTED);
    CertLogRecorder::clear();
    EXPECT_EQ(CertStatusVerify(1, context, &record), 1);
    EXPECT_EQ(X509_STORE_CTX_get_error(context), X509_V_OK);
    EXPECT_EQ(CertLogRecorder::messages(), std::vector<std::string>{"Self signed X509 cert, skip CRL/OCSP check.\n"});

    CertLogRecorder::clear();
    // Without a record there is no callback, so of these two calls only the second leaves a
    // message. "(nil)" is how glibc prints a null pointer.
    EXPECT_EQ(CertStatusVerify(1, context, nullptr), 0);
    EXPECT_EQ(CertStatusVerify(1, nullptr, &record), 0);
    EXPECT_EQ(CertLogRecorder::messages(),
              std::vector<std::string>{"[CERT STATUS] : NULL params, x509 store ctx ( (nil) ).\n"});
    X509_STORE_CTX_free(context);
    X509_STORE_free(empty);
}

namespace {
// Replaces the search of a list and reports for any input that it could not be done.
DZErrors unsearchable(const X509Crl&, const X509Cert&) { return DZErr_SSLCrlOcsp; }
}  // namespace

TEST_F(CertStatusChain, PerCertificateCrlOutcomes) {
    const X509Cert leaf(ca.leaf()), intermediate(ca.intermediate());
    // May sign certificates, but its key usage leaves out cRLSign.
    X509* built = vaztest::buildCertificate("basicConstraints = critical,CA:TRUE\nkeyUsage = keyCertSign");
    const X509Cert noCrlSigner(built);
    X509_free(built);

    // A list that cannot be searched fails validation, not the certificate.
    CertStatusUtils::setCrlSearchForTesting(unsearchable);
    CertStatusTags tags = CertStatusLog::initCertLogTags("Leaf", leaf);
    // DZErr_SSLCrlOcsp stands for a status that could not be determined, DZErr_SSLFailure further
    // down for a certificate that is refused outright.
    EXPECT_EQ(CertStatusUtils::checkCRL(tags, leaf, intermediate, false, &record), DZErr_SSLCrlOcsp);
    EXPECT_EQ(count(about(kLeaf, "failed to validate the CRL.")), 1);
    EXPECT_EQ(count("cert is CRL revoked."), 0);
    EXPECT_EQ(count(about(kLeaf, "saved to CEC.")), 1);
    EXPECT_TRUE(record.certErrorCache->contains(leaf.createCertEntry().getId()));
    // The cases below need the real search again.
    CertStatusUtils::setCrlSearchForTesting(nullptr);

    // An issuer that may not sign lists: its own entry goes to the error cache, unless it is the top.
    CertLogRecorder::clear();
    tags = CertStatusLog::initCertLogTags("Leaf", leaf);
    // `false` says that the issuer is not the top of the chain, so its right to sign lists is
    // examined before anything is downloaded.
    EXPECT_EQ(CertStatusUtils::checkCRL(tags, leaf, noCrlSigner, false, &record), DZErr_SSLCrlOcsp);
    EXPECT_EQ(count(about(kLeaf, "issuer is NOT a CRL signer.")), 1);
    EXPECT_TRUE(record.certErrorCache->contains(noCrlSigner.createCertEntry().getId()));
    EXPECT_EQ(ca.crlRequests().size(), 1u);  // the search above only
    CertLogRecorder::clear();
    // For the top issuer that test is skipped: the list is fetched, and its signature then does
    // not fit this certificate's key.
    EXPECT_EQ(CertStatusUtils::checkCRL(tags, leaf, noCrlSigner, true, &record), DZErr_SSLCrlOcsp);
    EXPECT_EQ(ca.crlRequests().size(), 2u);
    EXPECT_EQ(count(about(kLeaf, "failed to validate the CRL.")), 1);  // the list is not its

    // A malformed point fails the certificate at once and records nothing.
    X509* twice = vaztest::buildCertificate("crlDistributionPoints = URI:http://a/1.crl");
    // The same extension twice is what makes this certificate malformed. X509_add_ext stores a
    // copy of its own, so this one is freed here.
    X509_EXTENSION* copy = X509_EXTENSION_dup(X509_get_ext(twice, X509_get_ext_by_NID(twice, NID_crl_distribution_points, -1)));
    X509_add_ext(twice, copy, -1);
    X509_EXTENSION_free(copy);
    const X509Cert malformed(twice);
    X509_free(twice);
    CertLogRecorder::clear();
    EXPECT_EQ(CertStatusUtils::checkCRL(tags, malformed, intermediate, false, &record), DZErr_SSLFailure);
    EXPECT_EQ(count("failed to get a CRL distr point."), 1);
    EXPECT_EQ(count("saved to CEC."), 0);
}

TEST_F(CertStatusChain, EveryListIsSearchedInTheOrderOfItsPoints) {
    const X509Cert twoPoints = vaztest::loadX509Cert(ca.path("twopoints.pem"));
    const X509Cert intermediate(ca.intermediate());
    // The first point gets a list without the certificate, any other target the list that revokes
    // it.
    ca.setCrlHandler([this](const vtest::HTTPRequestRecord& request) {
        const std::string file = request.target == "/int.crl" ? "int.crl.der" : "int_revoked.crl.der";
        return vtest::HTTPReply{200, {}, vaztest::readText(ca.path(file)), false, std::nullopt};
    });
    CertStatusTags tags = CertStatusLog::initCertLogTags("TwoPoints", twoPoints);
    // Stopping after the first list would have accepted the certificate, so the failure shows that
    // the second was searched too.
    EXPECT_EQ(CertStatusUtils::checkCRL(tags, twoPoints, intermediate, false, &record), DZErr_SSLFailure);
    const auto requests = ca.crlRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/int.crl");
    EXPECT_EQ(requests[1].target, "/second.crl");
    EXPECT_EQ(count("[CERT STATUS] - [1002 - /CN=TwoPoints] : cert is CRL revoked."), 1);
    EXPECT_EQ(tags.at("crlpoint"), ca.crlServer().url("/int.crl") + " " + ca.crlServer().url("/second.crl") + " ");
}

TEST_F(CertStatusChain, ResponderCertificatesAreCheckedAsTheyRequire) {
    const X509Cert leaf(ca.leaf()), intermediate(ca.intermediate()), root(ca.root());
    const X509Cert checked = vaztest::loadX509Cert(ca.path("checked.pem"));
    struct Case {
        const char* name;
        const char* signer;
        DZErrors result;
        std::vector<std::string> logged;
    };
    // The order of the rows matters: the last one finds the responder in the VCC because the row
    // before it was successful. The first row is refused because that responder names an OCSP
    // address itself, which would need a check of the same kind.
    const Case cases[] = {
        {"responder with its own responder", "recursive", DZErr_SSLCrlOcsp,
         {about(kLeaf, "OCSP responder has recursive OCSP check."), about(kLeaf, "saved to CEC.")}},
        {"responder checked by its list", "checked", DZErr_OK,
         {"[CERT STATUS] - [3002 - /CN=CheckedResponder] : advertised CRL/OCSP at", about(kLeaf, "save to VCC.")}},
        {"responder already confirmed", "checked", DZErr_OK,
         {"[CERT STATUS] - [3002 - /CN=CheckedResponder] : found in VCC, skip check."}},
    };
    for (const Case& c : cases) {
        CertLogRecorder::clear();
        // These options come after the default signer in the openssl command and override it.
        ca.serveOcsp("int_index.txt", std::string("-rsigner ") + c.signer + ".pem -rkey " + c.signer + ".key");
        CertStatusTags tags = CertStatusLog::initCertLogTags("Leaf", leaf);
        EXPECT_EQ(CertStatusUtils::checkOCSP(tags, leaf, intermediate, false, {root}, &record), c.result) << c.name;
        for (const auto& text : c.logged) EXPECT_EQ(count(text), 1) << c.name << ": " << text;
    }
    EXPECT_TRUE(record.validCertCache->contains(checked.createCertEntry().getId()));
    // The middle row fetched the list for the responder; the first row was refused before any
    // download and the last was answered from the cache.
    EXPECT_EQ(ca.crlRequests().size(), 1u);
}

TEST_F(CertStatusChain, StatusThatIsNeitherGoodNorRevokedIsUndeterminable) {
    const X509Cert leaf(ca.leaf()), intermediate(ca.intermediate()), root(ca.root());
    // This database holds the intermediate but not serial 0x1001, so the responder answers
    // "unknown" for the leaf.
    ca.serveOcsp("root_index.txt");
    CertStatusTags tags = CertStatusLog::initCertLogTags("Leaf", leaf);
    EXPECT_EQ(CertStatusUtils::checkOCSP(tags, leaf, intermediate, false, {root}, &record), DZErr_SSLCrlOcsp);
    EXPECT_EQ(count(about(kLeaf, "cannot determine if cert is OCSP revoked.")), 1);
    EXPECT_EQ(count(about(kLeaf, "saved to CEC.")), 1);
}

namespace {

// Port 0, left by the zeroed address, makes the kernel pick a free port, which getsockname then
// reads back. The socket is closed so that the server can bind the same number.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// An `openssl s_server` on 127.0.0.1 with the leaf and the intermediate; with `web`, it serves
// the CA folder's files over https.
class TlsServer {
public:
    explicit TlsServer(vaztest::TestCA& ca, bool web = false) : port_(freePort()) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            // Runs in the child, where relative file names need the CA folder as working
            // directory. It leaves through _exit because exit would run the handlers copied from
            // the parent, and one of them deletes the CA folder.
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr) ||
                chdir(ca.path("").c_str()) != 0)
                _exit(126);
            // Both forms pass the same number of arguments: "-naccept 1000" for plain handshakes
            // or "-WWW -no_dhe" for serving files. The cast gives the variadic call a null of
            // pointer type as its end.
            execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", "leaf.pem", "-key", "leaf.key",
                   "-cert_chain", "int.pem", "-quiet", web ? "-WWW" : "-naccept", web ? "-no_dhe" : "1000",
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails, as it does not return otherwise.
            _exit(127);
        }
    }
    ~TlsServer() {
        // After a failed fork the id is -1, and kill with -1 would signal every process it may
        // reach. The wait reaps the child, so the server is gone when the destructor returns.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    int port_;
    pid_t pid_;
};

int verifyPeer(int preverified, X509_STORE_CTX* context) { return verifyHook(preverified, context); }

// One handshake with the hook as the verification callback; true when it succeeds.
bool handshake(vaztest::TestCA& ca, int port) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, ca.path("root.pem").c_str(), nullptr);
    // SSL_VERIFY_PEER makes a 0 from the callback end the handshake, so a rejected status shows up
    // as a failed SSL_connect.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, verifyPeer);
    bool connected = false;
    // The server may still be starting: a refused connection is tried again.
    for (int attempt = 0; attempt < 250 && !connected; ++attempt) {
        BIO* bio = BIO_new_connect(("127.0.0.1:" + std::to_string(port)).c_str());
        if (BIO_do_connect(bio) <= 0) {
            BIO_free_all(bio);
            // 250 attempts 20 ms apart give the server about five seconds to start.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        SSL* ssl = SSL_new(context);
        // The SSL object takes over the BIO for both reading and writing, so SSL_free releases it;
        // only the failed attempt above frees one by hand.
        SSL_set_bio(ssl, bio, bio);
        // Once connected, the first handshake is final: a rejection is the result and not a reason
        // to try again.
        const bool ok = SSL_connect(ssl) == 1;
        SSL_free(ssl);
        SSL_CTX_free(context);
        return ok;
    }
    SSL_CTX_free(context);
    return false;
}

}  // namespace

TEST_F(CertStatusChain, TlsHandshakeRunsTheCheck) {
    {
        // The block ends this server before the second one is started.
        TlsServer server(ca);
        EXPECT_TRUE(handshake(ca, server.port()));
        EXPECT_EQ(count("save to VCC."), 2);
    }
    // The first handshake saved the leaf as valid, so without a new cache its revocation would not
    // be noticed.
    record.validCertCache = CertCacheFactory::createValidCertCache(nullptr, nullptr);
    ca.serveCrls("root.crl", "int_revoked.crl");
    CertLogRecorder::clear();
    TlsServer server(ca);
    EXPECT_FALSE(handshake(ca, server.port()));
    EXPECT_EQ(count(about(kLeaf, "cert is CRL revoked.")), 1);
}

TEST_F(CertStatusChain, HttpsListsAreCheckedAgainstTheSystemStore) {
    TlsServer server(ca, true);
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/int.crl.der";
    // The server answers (curl without checks, retried while it starts)...
    const std::string fetched = ca.path("fetched.der");
    // Shows first that the server is up and sends the right bytes, so the failure below comes from
    // its certificate and not from the connection.
    EXPECT_TRUE(vaztest::run("curl -sk --retry 20 --retry-connrefused --retry-delay 0 -o " + fetched + " " + url));
    EXPECT_EQ(vaztest::readText(fetched), vaztest::readText(ca.path("int.crl.der")));
    // ...but its certificate comes from the test CA, which the system does not trust.
    std::string body;
    EXPECT_EQ(downloadCrl(url, body), DZErr_SSLCrlOcsp);
    // The list is now asked for over plain http and redirected to the https address, where the
    // certificate must be refused in the same way.
    ca.setCrlHandler([&](const vtest::HTTPRequestRecord&) {
        return vtest::HTTPReply{302, {{"Location", url}}, "", false, std::nullopt};
    });
    EXPECT_EQ(downloadCrl(ca.crlServer().url("/int.crl"), body), DZErr_SSLCrlOcsp);
}

TEST_F(CertStatusChain, DeveloperProgramAgreesWithOpenSsl) {
    struct Case {
        const char* intCrl;
        const char* verdict;
        const char* openssl;
    };
    const Case cases[] = {
        {"int.crl", "accepted", ": OK"},
        {"int_revoked.crl", "rejected", "certificate revoked"},
    };
    for (const Case& c : cases) {
        ca.serveCrls("root.crl", c.intCrl);
        const std::string out = ca.path("certstatus.out");
        // The program is a process of its own and does not see this fixture's caches or record.
        // Exit code 0 means accepted, and its output goes to a file for the checks below.
        const bool accepted = vaztest::run(std::string(VAZ_CERTSTATUS_PROGRAM) + " " + ca.path("root.pem") + " " +
                                           ca.path("chain.pem") + " > " + out + " 2>&1");
        const std::string printed = vaztest::readText(out);
        EXPECT_EQ(accepted, std::string(c.verdict) == "accepted") << printed;
        // The newlines on both sides require the verdict to stand alone on a line.
        EXPECT_NE(printed.find(std::string("\n") + c.verdict + "\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("[CERT STATUS] : start check of the X509 cert chain of size 3."), std::string::npos);
        const std::string verified = ca.path("verify.out");
        // openssl also wants a list for the root, which names no point: the root's own is given.
        vaztest::run("openssl verify -crl_check_all -crl_download -CRLfile " + ca.path("root.crl") + " -CAfile " +
                     ca.path("root.pem") + " -untrusted " +
                     ca.path("int.pem") + " " + ca.path("leaf.pem") + " > " + verified + " 2>&1");
        // Judged by what openssl prints, since a revoked leaf is expected to make the command fail
        // and its exit code is not looked at.
        EXPECT_NE(vaztest::readText(verified).find(c.openssl), std::string::npos) << vaztest::readText(verified);
    }
}
