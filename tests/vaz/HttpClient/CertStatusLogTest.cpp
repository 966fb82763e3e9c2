/*
 * Checks what the logging functions hand to a record's callback and what they leave behind in the
 * caller's tag map. The fixture points the callback at CertLogRecorder and starts from the leaf's
 * four identity tags, and the tests compare the recorded calls with exact text. The recorder's
 * list is shared by the whole process, so it has to be emptied before a test counts records.
 */
#include "vaz/vurozu-partners/src/HttpClient/CertStatusLog.h"

#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "tests/vaz/HttpClient/CertStatusTestSupport.h"

#include <gtest/gtest.h>

using namespace duzuraz::certstatus;
using vaztest::CertLogRecorder;

namespace {

class CertStatusLogTest : public ::testing::Test {
protected:
    CertStatusLogTest() {
        CertLogRecorder::clear();
        record.logCallback = CertLogRecorder::callback;
        tags = CertStatusLog::initCertLogTags("Leaf", leaf);
    }
    // The order of the members matters: `leaf` is built from `ca`, and the constructor body then
    // fills `tags` from `leaf`.
    vaztest::TestCA& ca = vaztest::TestCA::shared();
    X509Cert leaf{ca.leaf()};
    CertStatusVerify_ record;
    CertStatusTags tags;
};

}  // namespace

TEST_F(CertStatusLogTest, RevocationRecordCarriesTheCertificateAndTheVerdict) {
    CertStatusLog::log(&record, leaf, tags, CertStatusLog::CrlRevoked);
    const auto records = CertLogRecorder::records();
    // A revocation gives two calls: first the failure with all the tags, then the readable message
    // with an empty map.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, CertStatusLoggingFailure);
    const CertStatusTags expected{
        {"commonname", "Leaf"},         {"certsernum", "1001"},    {"certsubjectname", "/CN=Leaf"},
        {"certissuername", "/CN=Intermediate"}, {"nwerr", "revokedcert"}, {"errreason", "crlrevoked"},
        {"cache", "none"},
    };
    EXPECT_EQ(records[0].tags, expected);
    EXPECT_EQ(records[0].message, "");
    EXPECT_EQ(records[1].kind, CertStatusLoggingMessage);
    EXPECT_TRUE(records[1].tags.empty());
    EXPECT_EQ(records[1].message, "[CERT STATUS] - [1001 - /CN=Leaf] : cert is CRL revoked.");
}

TEST_F(CertStatusLogTest, FirstReasonStaysAndThePermissiveWindowRecordWorksOnACopy) {
    CertStatusLog::log(&record, leaf, tags, CertStatusLog::CrlDownload);
    CertStatusLog::log(&record, leaf, tags, CertStatusLog::SavedToCec);
    CertStatusLog::log(&record, leaf, tags, CertStatusLog::PermissiveWindowPassed);
    std::vector<CertStatusTags> failureRecords;
    for (const auto& r : CertLogRecorder::records())
        if (r.kind == CertStatusLoggingFailure) failureRecords.push_back(r.tags);
    // Three events give two failure records: the failed download is at first only noted in the
    // map, and SavedToCec then sends it.
    ASSERT_EQ(failureRecords.size(), 2u);
    EXPECT_EQ(failureRecords[0].at("errreason"), "crldownload");
    EXPECT_EQ(failureRecords[0].at("cache"), "savedtocec");
    EXPECT_EQ(failureRecords[1].at("errreason"), "certpewrevoked");
    EXPECT_EQ(failureRecords[1].at("cache"), "none");
    EXPECT_EQ(failureRecords[1].at("nwerr"), "revokedcert");
    EXPECT_EQ(tags.at("errreason"), "crldownload");
    EXPECT_EQ(tags.at("cache"), "savedtocec");
    // `nwerr` was in the second failure record, so its absence here shows that the window's
    // verdict did not reach the caller's map.
    EXPECT_EQ(tags.count("nwerr"), 0u);
    EXPECT_EQ(CertLogRecorder::messages(),
              (std::vector<std::string>{"[CERT STATUS] - [1001 - /CN=Leaf] : failed to download the CRL.",
                                        "[CERT STATUS] - [1001 - /CN=Leaf] : saved to CEC.",
                                        "[CERT STATUS] - [1001 - /CN=Leaf] : has passed its PEW; considered revoked."}));
}

TEST_F(CertStatusLogTest, EventsWithoutRecordsAndUnknownTypes) {
    struct Case {
        int type;
        const char* tag;
        const char* value;
        const char* message;
    };
    // Types 19 and -1 set no tag, yet each still gives one message with a fallback text.
    const Case cases[] = {
        {CertStatusLog::FoundInVcc, "cache", "foundinvcc", "found in VCC, skip check."},
        {CertStatusLog::CrlIssuerNotSigner, "errreason", "crlissuernosign", "issuer is NOT a CRL signer."},
        {CertStatusLog::OcspResponseFail, "errreason", "ocspresponsefail", "cannot determine if cert is OCSP revoked."},
        {19, nullptr, nullptr, "unknown log type."},
        {-1, nullptr, nullptr, "unknown log type."},
    };
    for (const Case& c : cases) {
        CertLogRecorder::clear();
        CertStatusTags fresh = CertStatusLog::initCertLogTags("Leaf", leaf);
        CertStatusLog::log(&record, leaf, fresh, c.type);
        const auto records = CertLogRecorder::records();
        ASSERT_EQ(records.size(), 1u) << c.type;
        EXPECT_EQ(records[0].message, std::string("[CERT STATUS] - [1001 - /CN=Leaf] : ") + c.message);
        // Four tags come from initCertLogTags: name, serial, subject and issuer. A known event
        // here adds one.
        EXPECT_EQ(fresh.size(), c.tag ? 5u : 4u) << c.type;
        // The rows of unknown types hold null here, and a std::string key must not be made from
        // null.
        if (c.tag) {
            EXPECT_EQ(fresh.at(c.tag), c.value);
        }
    }
}

TEST_F(CertStatusLogTest, AdvertisedUrlsAreJoinedAndTheFirstNamed) {
    CertStatusLog::logInfoUrls(&record, leaf, tags, {"U1", "U2"}, UrlTypeCrl);
    CertStatusLog::logInfoUrls(&record, leaf, tags, {"O1"}, UrlTypeOcsp);
    CertStatusLog::logInfoUrls(&record, leaf, tags, {"X"}, 7);
    // A space follows each URL, the last one too, so {"O1"} becomes "O1 ".
    EXPECT_EQ(tags.at("crlpoint"), "U1 U2 ");
    EXPECT_EQ(tags.at("ocsppoint"), "O1 ");
    // Four initial tags and the two points make six; URL type 7 added none.
    EXPECT_EQ(tags.size(), 6u);
    EXPECT_EQ(CertLogRecorder::messages()[0], "[CERT STATUS] - [1001 - /CN=Leaf] : advertised CRL/OCSP at ( U1 ).");
}

TEST_F(CertStatusLogTest, TagMapsOfResponderAndTlsError) {
    const X509Cert responder(ca.responder());
    const CertStatusTags responderTags = CertStatusLog::initResponderLogTags(tags, responder);
    EXPECT_EQ(responderTags.at("commonname"), "Leaf");
    EXPECT_EQ(responderTags.at("certsernum"), "3001");
    EXPECT_EQ(responderTags.at("certsubjectname"), "/CN=Responder");
    // at() throws on a missing key, so this also shows that an empty map still yields the tag,
    // with an empty value.
    EXPECT_EQ(CertStatusLog::initResponderLogTags({}, responder).at("commonname"), "");
    EXPECT_EQ(CertStatusLog::logSSLError(nullptr), (CertStatusTags{{"nwerr", "untrustedcert"}}));
    // Logging without a callback does nothing.
    CertStatusVerify_ silent;
    CertStatusLog::log(&silent, leaf, tags, CertStatusLog::CrlRevoked);
    CertStatusLog::log(nullptr, leaf, tags, CertStatusLog::CrlRevoked);
    // This also shows that making the tag maps above logs nothing.
    EXPECT_TRUE(CertLogRecorder::records().empty());
}
