/*
 * Exercises the certificate, CRL and OCSP objects against lists and responders served by a shared
 * test CA. The fixture resets the servers and wraps the CA's certificates; the tests then load a
 * list or response, validate it against an issuer and ask whether a certificate is revoked. In
 * those answers DZErr_OK means not revoked, DZErr_SSLFailure means revoked, and DZErr_SSLCrlOcsp
 * means that no status could be determined. A manual clock moves time forward, so expiry is tested
 * without waiting.
 */
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Crl.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Ocsp.h"

#include "tests/vaz/HttpClient/CertStatusTestSupport.h"
#include "tests/vaz/support/ManualTime.h"

#include <openssl/x509.h>

#include <gtest/gtest.h>

using namespace duzuraz;
using namespace duzuraz::certstatus;

namespace {

// Wraps a freshly built certificate. The raw one is freed before the result is returned, so
// X509Cert has to hold a copy or reference of its own.
X509Cert built(const std::string& extensions) {
    X509* certificate = vaztest::buildCertificate(extensions);
    X509Cert result(certificate);
    X509_free(certificate);
    return result;
}

class X509Objects : public ::testing::Test {
protected:
    X509Objects() {
        // The CA is shared between tests, so handlers and responder settings left by an earlier
        // test must be undone first.
        ca.resetServers();
        leaf = X509Cert(ca.leaf());
        intermediate = X509Cert(ca.intermediate());
        root = X509Cert(ca.root());
        responder = X509Cert(ca.responder());
    }
    std::string crlUrl(const std::string& path) const { return ca.crlServer().url(path); }
    std::string ocspUrl() const { return ca.ocspServer().url("/"); }

    vaztest::TestCA& ca = vaztest::TestCA::shared();
    // Starts at the real time, so certificates and lists just made are within their validity; from
    // then on it moves only when a test advances it.
    vaztest::ManualTime time{vaztest::realNow()};
    X509Cert leaf, intermediate, root, responder;
};

}  // namespace

TEST_F(X509Objects, NamesSerialAndEquality) {
    EXPECT_EQ(leaf.getSerialNumberHex(), "1001");
    EXPECT_EQ(leaf.getSubjectCommonName(), "/CN=Leaf");
    EXPECT_EQ(leaf.getIssuerCommonName(), "/CN=Intermediate");
    EXPECT_EQ(leaf.getCommonName(), "Leaf");
    EXPECT_EQ(X509Cert(leaf), X509Cert(ca.leaf()));
    EXPECT_NE(leaf, intermediate);
    // Two empty certificates are equal to each other, but an empty one never equals a loaded one.
    EXPECT_EQ(X509Cert(), X509Cert());
    EXPECT_NE(X509Cert(), leaf);
    const X509Cert none;
    // On an empty certificate the name getters give empty strings, while the two extension readers
    // report an error.
    EXPECT_EQ(none.getSerialNumberHex(), "");
    EXPECT_EQ(none.getCommonName(), "");
    std::list<std::string> urls;
    EXPECT_EQ(none.getCrlDistributionPoint(urls), DZErr_SSLFailure);
    std::string url;
    EXPECT_EQ(none.getOcspPoint(url), DZErr_SSLFailure);
}

TEST_F(X509Objects, DistributionPointsGiveTheirFirstWebAddress) {
    struct Case {
        const char* extensions;
        DZErrors result;
        std::list<std::string> urls;
    };
    // The order of names matters: within one point the first web address wins and the rest are
    // dropped, while separate points each add one. A point without a web address turns the result
    // into DZErr_SSLCrlOcsp, yet addresses found in other points are still handed out, as the row
    // with the ftp address shows.
    const Case cases[] = {
        {"subjectKeyIdentifier = hash", DZErr_OK, {"kept"}},
        // One point whose full name holds several names.
        {"crlDistributionPoints = dp1\n[ dp1 ]\nfullname = URI:ldap://x,URI:http://a/1.crl", DZErr_OK, {"http://a/1.crl"}},
        {"crlDistributionPoints = dp1\n[ dp1 ]\nfullname = URI:http://a/1.crl,URI:http://a/2.crl",
         DZErr_OK,
         {"http://a/1.crl"}},
        // Each plain URI is a point of its own.
        {"crlDistributionPoints = URI:http://a/1.crl,URI:HTTPS://b/2.crl", DZErr_OK, {"http://a/1.crl", "HTTPS://b/2.crl"}},
        {"crlDistributionPoints = URI:ldap://x", DZErr_SSLCrlOcsp, {}},
        {"crlDistributionPoints = URI:http://a/1.crl,URI:ftp://b/2.crl", DZErr_SSLCrlOcsp, {"http://a/1.crl"}},
        // Malformed: no point at all, a point without a name, a name whose URI is empty.
        {"crlDistributionPoints = DER:30:00", DZErr_SSLFailure, {}},
        {"crlDistributionPoints = DER:30:02:30:00", DZErr_SSLFailure, {}},
        {"crlDistributionPoints = DER:30:08:30:06:A0:04:A0:02:86:00", DZErr_SSLFailure, {}},
    };
    for (const Case& c : cases) {
        // The seed shows whether the call touched the list: without the extension "kept" survives,
        // while a successful read of points replaces it.
        std::list<std::string> urls{"kept"};
        EXPECT_EQ(built(c.extensions).getCrlDistributionPoint(urls), c.result) << c.extensions;
        // For failures that expect no address the list's content is left open, so these rows check
        // only the result code.
        if (c.result == DZErr_OK || !c.urls.empty()) {
            EXPECT_EQ(urls, c.urls) << c.extensions;
        }
    }
}

TEST_F(X509Objects, AnExtensionPresentTwiceIsMalformed) {
    X509* certificate = vaztest::buildCertificate("crlDistributionPoints = URI:http://a/1.crl\n"
                                                  "authorityInfoAccess = OCSP;URI:http://o/");
    for (int nid : {NID_crl_distribution_points, NID_info_access}) {
        // X509_get_ext gives a pointer into the certificate, which must not be freed. X509_add_ext
        // stores a duplicate of what it is given, so `copy` still belongs to the test and is freed
        // below.
        X509_EXTENSION* copy = X509_EXTENSION_dup(X509_get_ext(certificate, X509_get_ext_by_NID(certificate, nid, -1)));
        ASSERT_EQ(X509_add_ext(certificate, copy, -1), 1);
        X509_EXTENSION_free(copy);
    }
    const X509Cert twice(certificate);
    X509_free(certificate);
    std::list<std::string> urls;
    // Neither reader may fall back on the first of the two extensions, although each one is well
    // formed by itself.
    EXPECT_EQ(twice.getCrlDistributionPoint(urls), DZErr_SSLFailure);
    std::string url;
    EXPECT_EQ(twice.getOcspPoint(url), DZErr_SSLFailure);
}

TEST_F(X509Objects, OcspPointsAndSignerCapabilities) {
    struct Case {
        const char* extensions;
        DZErrors result;
        std::string url;
    };
    // A caIssuers entry is skipped, and of two OCSP entries the first one counts. No responder
    // entry at all is a success with an empty address, unlike an entry whose address is empty.
    const Case cases[] = {
        {"subjectKeyIdentifier = hash", DZErr_OK, ""},
        {"authorityInfoAccess = caIssuers;URI:http://c/ca.pem", DZErr_OK, ""},
        {"authorityInfoAccess = caIssuers;URI:http://c/ca.pem,OCSP;URI:http://o/,OCSP;URI:http://p/", DZErr_OK,
         "http://o/"},
        // The first responder entry, with an empty address.
        {"authorityInfoAccess = DER:30:0E:30:0C:06:08:2B:06:01:05:05:07:30:01:86:00", DZErr_SSLFailure, ""},
    };
    for (const Case& c : cases) {
        // Unlike the list of distribution points, the address is overwritten in every row, even
        // where there is no extension or the read fails.
        std::string url = "stale";
        EXPECT_EQ(built(c.extensions).getOcspPoint(url), c.result) << c.extensions;
        EXPECT_EQ(url, c.url) << c.extensions;
    }
    std::string url;
    EXPECT_EQ(leaf.getOcspPoint(url), DZErr_OK);
    EXPECT_EQ(url, ocspUrl());

    struct Capabilities {
        const X509Cert* certificate;
        bool crlSigner, ocspSigner, noCheck;
    };
    const X509Cert plain = built("subjectKeyIdentifier = hash");
    // The intermediate does not count as an OCSP signer here, yet ResponderStatusesAndSigners
    // accepts a response signed by the issuer itself. A false flag therefore does not rule out the
    // issuer's own signature.
    const Capabilities capabilities[] = {
        {&intermediate, true, false, false},
        {&leaf, false, false, false},
        {&responder, false, true, true},
        {&plain, false, false, false},
    };
    for (const Capabilities& c : capabilities) {
        // All three start as true, so an expected false proves that the call wrote its result.
        bool crlSigner = true, ocspSigner = true, noCheck = true;
        EXPECT_EQ(c.certificate->isCrlSigner(crlSigner), DZErr_OK);
        EXPECT_EQ(c.certificate->isOcspSigner(ocspSigner), DZErr_OK);
        EXPECT_EQ(c.certificate->hasOcspNoCheck(noCheck), DZErr_OK);
        EXPECT_EQ(crlSigner, c.crlSigner) << c.certificate->getSubjectCommonName();
        EXPECT_EQ(ocspSigner, c.ocspSigner) << c.certificate->getSubjectCommonName();
        EXPECT_EQ(noCheck, c.noCheck) << c.certificate->getSubjectCommonName();
    }
}

TEST_F(X509Objects, CrlBodiesDecodeAsPemOrDer) {
    const std::string pem = vaztest::readText(ca.path("int.crl"));
    // The address plays no part here, as initialize() takes the body directly. One object is
    // loaded repeatedly, and each load replaces the one before.
    X509Crl crl("unused");
    EXPECT_EQ(crl.initialize(pem), DZErr_OK);
    // Text ahead of the PEM marker is skipped.
    EXPECT_EQ(crl.initialize("junk before\n" + pem), DZErr_OK);
    EXPECT_EQ(crl.initialize(vaztest::readText(ca.path("int.crl.der"))), DZErr_OK);
    EXPECT_EQ(crl.validate(intermediate), DZErr_OK);
    // The markers in reverse order make the body DER, which it is not.
    EXPECT_EQ(crl.initialize("-----END X509 CRL-----\n" + pem.substr(0, pem.find("-----END"))), DZErr_SSLCrlOcsp);
    // A failed load does not leave the previous good list in place: validation and search both
    // report that nothing can be determined, and the list counts as expired.
    EXPECT_EQ(crl.validate(intermediate), DZErr_SSLCrlOcsp);
    EXPECT_EQ(crl.isRevoked(leaf), DZErr_SSLCrlOcsp);
    EXPECT_TRUE(crl.isExpired());
}

TEST_F(X509Objects, CrlValidationAndSearch) {
    struct Case {
        const char* file;
        const X509Cert* issuer;
        DZErrors validation;
        const X509Cert* certificate;
        DZErrors revoked;
    };
    // The third row fails validation against the wrong issuer, yet the search still answers
    // DZErr_OK. isRevoked() does not repeat the signature check, so a caller has to look at
    // validate() as well.
    const Case cases[] = {
        {"int.crl", &intermediate, DZErr_OK, &leaf, DZErr_OK},
        {"int_revoked.crl", &intermediate, DZErr_OK, &leaf, DZErr_SSLFailure},
        {"int_revoked.crl", &root, DZErr_SSLCrlOcsp, &responder, DZErr_OK},
        {"root_revoked.crl", &root, DZErr_OK, &intermediate, DZErr_SSLFailure},
        // A list of another issuer does not speak for the certificate.
        {"root_revoked.crl", &root, DZErr_OK, &leaf, DZErr_OK},
    };
    for (const Case& c : cases) {
        X509Crl crl("unused");
        ASSERT_EQ(crl.initialize(vaztest::readText(ca.path(c.file))), DZErr_OK) << c.file;
        EXPECT_EQ(crl.validate(*c.issuer), c.validation) << c.file;
        EXPECT_EQ(crl.isRevoked(*c.certificate), c.revoked) << c.file;
    }
}

TEST_F(X509Objects, ShortLivedCrlFailsValidationOnceItsNextUpdatePassed) {
    X509Crl crl("unused");
    ASSERT_EQ(crl.initialize(vaztest::readText(ca.path("int_short.crl"))), DZErr_OK);
    EXPECT_EQ(crl.validate(intermediate), DZErr_OK);
    // Two hours, 7,200,000 ms, take the clock past the list's next update. The same object now
    // gives another answer, so the date is compared at each call and not just when the list is
    // loaded.
    time.advance(2 * 3600 * 1000);
    EXPECT_EQ(crl.validate(intermediate), DZErr_SSLCrlOcsp);
    EXPECT_TRUE(crl.isExpired());
}

TEST_F(X509Objects, CrlDownloadsHandEveryBodyToTheDecoder) {
    const std::string crl = vaztest::readText(ca.path("int.crl"));
    struct Case {
        const char* name;
        vtest::HTTPReply reply;
        DZErrors downloaded;
        DZErrors initialised;
    };
    // `downloaded` is the result of the bare transfer, `initialised` that of transfer and decoding
    // together. The HTTP status does not decide: a 404 carrying a list is accepted, while an empty
    // 503 transfers well and fails only in the decoder. A redirect to a file and a body one byte
    // over the limit already fail in the transfer.
    const Case cases[] = {
        {"redirect to a file", {302, {{"Location", "file:///etc/passwd"}}, "", false, std::nullopt}, DZErr_SSLCrlOcsp,
         DZErr_SSLCrlOcsp},
        {"redirect on the server", {302, {{"Location", "/int.crl"}}, "", false, std::nullopt}, DZErr_OK, DZErr_OK},
        {"not found with a list", {404, {}, crl, false, std::nullopt}, DZErr_OK, DZErr_OK},
        {"not found with a page", {404, {}, "<html>gone</html>", false, std::nullopt}, DZErr_OK, DZErr_SSLCrlOcsp},
        {"unavailable", {503, {}, "", false, std::nullopt}, DZErr_OK, DZErr_SSLCrlOcsp},
        {"oversized", {200, {}, std::string(X509Crl::kMaxCrlSize + 1, 'x'), false, std::nullopt}, DZErr_SSLCrlOcsp,
         DZErr_SSLCrlOcsp},
    };
    for (const Case& c : cases) {
        // The good list is always available at /int.crl, so the relative redirect has somewhere to
        // land; other targets get the case's reply. The handler refers to `c`, so it is installed
        // anew for each case.
        ca.setCrlHandler([&](const vtest::HTTPRequestRecord& request) {
            if (request.target == "/int.crl") return vtest::HTTPReply{200, {}, crl, false, std::nullopt};
            return c.reply;
        });
        std::string body;
        EXPECT_EQ(downloadCrl(crlUrl("/start.crl"), body), c.downloaded) << c.name;
        if (c.downloaded != DZErr_OK) {
            // A failed transfer must not hand out a partial body.
            EXPECT_TRUE(body.empty()) << c.name;
        }
        X509Crl list(crlUrl("/start.crl"));
        EXPECT_EQ(list.downloadAndInitialize(), c.initialised) << c.name;
    }
    // A closed port stands for an unreachable host.
    int closedPort = 0;
    {
        // The server lives only for this block. Its port is noted first and is closed once the
        // block ends.
        vtest::LoopbackHTTPServer gone([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
        closedPort = gone.port();
    }
    std::string body;
    EXPECT_EQ(downloadCrl("http://127.0.0.1:" + std::to_string(closedPort) + "/int.crl", body), DZErr_SSLCrlOcsp);
}

TEST_F(X509Objects, DelegatedResponderAnswersForTheLeaf) {
    X509Ocsp ocsp(ocspUrl());
    ASSERT_EQ(ocsp.downloadAndInitialize(leaf, intermediate), DZErr_OK);
    // The response is signed by a separate responder certificate, not by the intermediate that
    // issued the leaf.
    EXPECT_EQ(*ocsp.getResponderX509Cert(), responder);
    EXPECT_EQ(ocsp.validate(intermediate, {root}), DZErr_OK);
    // Starts as true, so the false below has to come from the call.
    bool needCheck = true;
    EXPECT_EQ(ocsp.checkResponderRevocationStatus(intermediate, needCheck), DZErr_OK);
    EXPECT_FALSE(needCheck);  // ocsp-nocheck
    EXPECT_EQ(ocsp.isRevoked(), DZErr_OK);

    const auto requests = ca.ocspRequests();
    // The whole exchange takes one request: validation, the responder check and the status query
    // work on the response already held.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(ca.ocspServer().port()));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/ocsp-request");
}

TEST_F(X509Objects, ResponderStatusesAndSigners) {
    struct Case {
        const char* name;
        const char* index;
        const char* extra;
        DZErrors revoked;
    };
    // `index` picks the database the responder answers from, and `extra` adds options for it. An
    // index that does not know the leaf gives "unknown", which counts as undetermined and not as
    // revoked. Without certificates in the response, the issuer's signature can still be verified,
    // because the client already holds the issuer.
    const Case cases[] = {
        {"revoked", "int_rev_index.txt", "", DZErr_SSLFailure},
        {"unknown", "root_index.txt", "", DZErr_SSLCrlOcsp},
        {"signed by the issuer", "int_index.txt", "-rsigner int.pem -rkey int.key", DZErr_OK},
        {"signed by the issuer, no certificates", "int_index.txt", "-rsigner int.pem -rkey int.key -resp_no_certs",
         DZErr_OK},
        {"delegated, no certificates", "int_index.txt", "-resp_no_certs", DZErr_OK},
    };
    for (const Case& c : cases) {
        ca.serveOcsp(c.index, c.extra);
        X509Ocsp ocsp(ocspUrl());
        const DZErrors downloaded = ocsp.downloadAndInitialize(leaf, intermediate);
        if (std::string(c.name) == "delegated, no certificates") {
            // A delegated responder must carry its certificate: there is nothing to verify with.
            EXPECT_EQ(downloaded, DZErr_SSLCrlOcsp) << c.name;
            // The remaining steps need a loaded response.
            continue;
        }
        ASSERT_EQ(downloaded, DZErr_OK) << c.name;
        EXPECT_EQ(ocsp.validate(intermediate, {root}), DZErr_OK) << c.name;
        bool needCheck = true;
        EXPECT_EQ(ocsp.checkResponderRevocationStatus(intermediate, needCheck), DZErr_OK) << c.name;
        // No further check is wanted for either kind of signer.
        EXPECT_FALSE(needCheck) << c.name;
        EXPECT_EQ(ocsp.isRevoked(), c.revoked) << c.name;
    }
}

TEST_F(X509Objects, ResponseValidityIsReadOnTheKernelClock) {
    ca.serveOcsp("int_index.txt", "-nmin 5");
    X509Ocsp ocsp(ocspUrl());
    ASSERT_EQ(ocsp.downloadAndInitialize(leaf, intermediate), DZErr_OK);
    // The response names a next update five minutes ahead, yet it is still accepted at 14 minutes,
    // nine past that time. At 16 minutes, eleven past it, it is refused, so the tolerance ends
    // somewhere between the two.
    time.advance(14 * 60 * 1000);
    EXPECT_EQ(ocsp.isRevoked(), DZErr_OK);
    time.advance(2 * 60 * 1000);
    EXPECT_EQ(ocsp.isRevoked(), DZErr_SSLCrlOcsp);
    // Older than 31 days without a next update.
    ca.serveOcsp();
    X509Ocsp old(ocspUrl());
    ASSERT_EQ(old.downloadAndInitialize(leaf, intermediate), DZErr_OK);
    EXPECT_EQ(old.isRevoked(), DZErr_OK);
    // 2,678,400 seconds are 31 * 86,400, or 31 days. The clock already stood 16 minutes ahead,
    // which takes the age past the limit. In milliseconds the product exceeds a 32-bit int, hence
    // the ull.
    time.advance(2678400ull * 1000);
    EXPECT_EQ(old.isRevoked(), DZErr_SSLCrlOcsp);
}

TEST_F(X509Objects, ExchangesThatCannotCompleteFail) {
    ca.setOcspHandler([](const vtest::HTTPRequestRecord&) {
        // One byte over the limit is enough to fail.
        return vtest::HTTPReply{200, {{"Content-Type", "application/ocsp-response"}},
                                std::string(X509Ocsp::kMaxResponseSize + 1, '0'), false, std::nullopt};
    });
    X509Ocsp oversized(ocspUrl());
    EXPECT_EQ(oversized.downloadAndInitialize(leaf, intermediate), DZErr_SSLCrlOcsp);
    // After a failed download the object stays unusable: each later question is answered with
    // "undetermined", never with "not revoked".
    EXPECT_EQ(oversized.validate(intermediate, {root}), DZErr_SSLCrlOcsp);
    EXPECT_EQ(oversized.isRevoked(), DZErr_SSLCrlOcsp);

    ca.setOcspHandler([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{503, {}, "", false, std::nullopt}; });
    X509Ocsp unavailable(ocspUrl());
    EXPECT_EQ(unavailable.downloadAndInitialize(leaf, intermediate), DZErr_SSLCrlOcsp);

    int closedPort = 0;
    {
        vtest::LoopbackHTTPServer gone([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
        closedPort = gone.port();
    }
    X509Ocsp unreachable("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    EXPECT_EQ(unreachable.downloadAndInitialize(leaf, intermediate), DZErr_SSLCrlOcsp);

    // The count is compared after the loop to show that an https, empty or malformed address is
    // turned down without a request being recorded at the responder.
    const size_t before = ca.ocspRequests().size();
    for (const std::string& url : {std::string("https://127.0.0.1:") + std::to_string(ca.ocspServer().port()) + "/",
                                  std::string(""), std::string("not a url")}) {
        X509Ocsp ocsp(url);
        EXPECT_EQ(ocsp.downloadAndInitialize(leaf, intermediate), DZErr_SSLCrlOcsp) << url;
    }
    EXPECT_EQ(ca.ocspRequests().size(), before);
}

TEST(X509CrlDates, RevocationDatedAfterNowDoesNotCount) {
    vaztest::TestCA& ca = vaztest::TestCA::shared();
    // The clock starts one day, 86,400 seconds, before the real time, so the revocation date in
    // the list still lies ahead. The fixture is not used because its clock starts at the present.
    vaztest::ManualTime time{pf::Date(vaztest::realNow().timeIntervalSinceReferenceDate() - 86400)};
    X509Crl crl("unused");
    ASSERT_EQ(crl.initialize(vaztest::readText(ca.path("int_revoked.crl"))), DZErr_OK);
    EXPECT_EQ(crl.isRevoked(X509Cert(ca.leaf())), DZErr_OK);
    // Back at the starting real time, the same entry in the same loaded list takes effect.
    time.advance(86400ull * 1000);
    EXPECT_EQ(crl.isRevoked(X509Cert(ca.leaf())), DZErr_SSLFailure);
}
