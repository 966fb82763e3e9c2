/*
 * Checks the replies of a DAAP music-sharing server byte for byte: server info, the database list
 * and the content codes. A test builds a reply and compares its body's size, hex slices and single
 * elements; some bodies also go through Perl's Net::DAAP::DMAP, a reader that shares no code with
 * the writer. Two tests look past the bodies, at the cloud status and at the content codes beside
 * the property table. The time zone, clock and radio client are process-wide, so the fixture sets
 * or clears them around each test.
 */
#include "sharing/library/KRXContentCodesResponse.h"
#include "sharing/library/KRXDatabasesResponse.h"
#include "sharing/library/KRXServerInfoResponse.h"

#include "mediacore/library/LMDAAPPropertyTable.h"
#include "mediacore/sharing/ShContentCodes.h"
#include "platform/foundation/Clock.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/store/QVAccountStore.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

namespace {

// Two digits a byte, leading zero kept (0x0e gives "0e"), so offsets into this text are twice the
// byte offsets.
std::string hex(const pf::Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
    return text;
}

// The value bytes of the first element of `code`, as hex.
std::string element(const pf::Bytes& bytes, const std::string& code) {
    std::string text = hex(bytes);
    std::string tag = hex(pf::Bytes(code.begin(), code.end()));
    size_t at = text.find(tag);
    // A match at an odd digit straddles two bytes and is no real tag; it yields "" like a missing
    // code.
    if (at == std::string::npos || at % 2) return "";
    // Tag and length take four bytes each, so the length starts 8 digits after the tag and the
    // value 16. The search is flat, so an element nested in a container is found too.
    uint32_t length = uint32_t(std::stoul(text.substr(at + 8, 8), nullptr, 16));
    return text.substr(at + 16, length * 2);
}

// The body as Net::DAAP::DMAP reads it: one "code=value" or "code{" / "}" a line.
std::string decodedByReference(const pf::Bytes& bytes, const std::string& folder) {
    std::string path = folder + "/body.dmap";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before Perl opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Single quotes keep the shell away from the script's $ names. walk calls itself for a value
    // that is a reference, meaning a container. 2>&1 puts Perl's own errors into the returned
    // text, which the tests print on failure.
    std::string command =
        "perl -MNet::DAAP::DMAP=dmap_unpack -e 'local $/; open my $f, q{<}, $ARGV[0] or die; binmode $f; "
        "my $d = <$f>; sub walk { for my $e (@{$_[0]}) { my ($n, $v) = @$e; if (ref $v) { print \"$n {\\n\"; "
        "walk($v); print \"}\\n\" } else { print \"$n=$v\\n\" } } } walk(dmap_unpack($d));' " + path + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class KRXServerReplies : public testing::Test {
protected:
    KRXServerReplies() {
        const char* zone = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer from getenv. hadZone tells an
        // unset TZ from an empty one, so the destructor can restore either.
        if (zone) savedZone = zone;
        hadZone = zone != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        clock = pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(1705276800));  // 2024-01-15 UTC
    }
    ~KRXServerReplies() override {
        // Runs before the members are destroyed, so the manual clock is taken out while `clock`
        // still holds it. A failed ASSERT also ends here, so the next test inherits neither the
        // zone nor a radio client.
        pf::Clock::setCurrent(nullptr);
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        KRXRadioDataClientInterface::setRadioDataClient(nullptr);
    }

    vtest::TestRoot root;
    shtest::DeviceDouble device{"Box"};
    std::shared_ptr<pf::ManualClock> clock;
    std::string savedZone;
    bool hadZone = false;
};

}  // namespace

TEST_F(KRXServerReplies, ServerInfoWithoutASharingVersionHasTheFirstTableOnly) {
    // All three must give the same 151 bytes. The null pointer becomes nullopt, because a
    // std::string must not be built from null.
    for (const char* version : {static_cast<const char*>(nullptr), "0.7", ""}) {
        SCOPED_TRACE(version ? version : "none");
        auto reply = pf::make<KRXServerInfoResponse>(version ? std::optional<std::string>(version) : std::nullopt, 196618);
        pf::Bytes body = reply->responseBody();
        // An 8-byte header plus 0x8f (143) bytes. The 86 digits below are 43 bytes: that header,
        // 'mstt' 200 (12), 'mpro' (12) and 'minm' "Box" (8 + 3).
        ASSERT_EQ(body.size(), 151u);
        EXPECT_EQ(hex(body).substr(0, 86), "6d7372760000008f6d73747400000004000000c86d70726f000000040002000a6d696e6d00000003426f78");
        EXPECT_EQ(element(body, "mstc"), "65a47580");
        EXPECT_EQ(element(body, "msto"), "00000e10");  // one hour east of GMT in January
        EXPECT_EQ(element(body, "atSV"), "");
        EXPECT_EQ(reply->httpStatusCode(), 200);
    }
}

TEST_F(KRXServerReplies, ServerInfoForASharingClientAddsTheSecondTable) {
    auto reply = pf::make<KRXServerInfoResponse>(std::optional<std::string>("3.12"), 0x00030008);
    EXPECT_EQ(reply->clientMajorVersion(), 3);
    EXPECT_EQ(reply->clientMinorVersion(), 12);
    pf::Bytes body = reply->responseBody();
    // 143 bytes more than without a sharing version; 294 less the 8-byte header is 286, the 0x11e
    // checked next.
    ASSERT_EQ(body.size(), 294u);
    EXPECT_EQ(hex(body).substr(8, 8), "0000011e");
    EXPECT_EQ(element(body, "atSV"), "00030008");
    EXPECT_EQ(element(body, "asse"), "0000000000700400");
    EXPECT_EQ(element(body, "mscu"), "0000000000000065");
    // A reader written independently of ours finds the same elements, in the same order.
    std::string decoded = decodedByReference(body, root.path());
    EXPECT_NE(decoded.find("dmap.itemname=Box"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("dmap.status=200"), std::string::npos) << decoded;
    EXPECT_LT(decoded.find("dmap.timeoutinterval"), decoded.find("dmap.utctime")) << decoded;
}

TEST_F(KRXServerReplies, DatabasesListTheRadioOnlyWhileItsClientIsConnected) {
    auto without = pf::make<KRXDatabasesResponse>()->responseBody();
    // 8 header bytes plus 0xa0 (160). The 28 bytes compared next end with the header of 'mlcl',
    // whose content is 0x74 (116) bytes.
    ASSERT_EQ(without.size(), 168u);
    EXPECT_EQ(hex(without).substr(0, 56), "61766462000000a06d73747400000004000000c86d6c636c00000074");
    // 'miid' takes the four bytes its content code gives it, so clients that read it by its
    // type find database 1.
    EXPECT_EQ(element(without, "miid"), "00000001");
    EXPECT_EQ(element(without, "mper"), "0000000000000001");
    EXPECT_EQ(element(without, "mtco"), "00000002");
    EXPECT_EQ(element(without, "mrco"), "00000002");

    auto radio = pf::make<KRXDataClient>("Radio", 64);
    KRXRadioDataClientInterface::setRadioDataClient(radio);
    EXPECT_EQ(pf::make<KRXDatabasesResponse>()->responseBody().size(), 168u);  // installed, not connected
    radio->connect();
    vtest::runMainLoopUntil([&] { return radio->status() == 2; });
    ASSERT_EQ(radio->status(), 2);
    auto with = pf::make<KRXDatabasesResponse>()->responseBody();
    // The radio adds 52 bytes, all inside 'mlcl': the body grows from 168 to 220 and the list from
    // 116 to 0xa8 (168).
    ASSERT_EQ(with.size(), 220u);
    EXPECT_EQ(hex(with).substr(8, 8), "000000d4");
    EXPECT_EQ(element(with, "mlcl").size(), 0xa8u * 2);
    EXPECT_EQ(element(with, "mtco"), "00000003");
    std::string decoded = decodedByReference(with, root.path());
    EXPECT_NE(decoded.find("dmap.specifiedtotalcount=3"), std::string::npos) << decoded;
}

TEST_F(KRXServerReplies, TheCloudStatusFollowsTheStoreFrontTheAccountAndTheSync) {
    QVAccountStore::defaultStore()->resetForTesting();
    auto cloud = KRXCloudDataClient::cloudDataClient();
    // Asks the condition once more after the wait, so the caller asserts on the condition itself.
    auto spin = [](const std::function<bool()>& done) {
        vtest::runMainLoopUntil([&] { return done(); });
        return done();
    };
    cloud->setStoreFrontOffers(true, false);
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 4);  // nobody signed in
    cloud->setStoreFrontOffers(false, false);
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 5);
    cloud->setStoreFrontOffers(false, true);
    cloud->setFennickPurchased(true);
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 1);  // bought but switched off
    // The purchase alone gave 1; the answer moves on only once it is enabled and the client syncs.
    cloud->setFennickEnabled(true);
    cloud->connect();
    // The sync is at 2 before it reaches 3, so waiting for 3 alone would skip the check of the
    // middle value.
    ASSERT_TRUE(spin([&] { return cloud->musicSyncStatus() == 2; }));
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 2);
    ASSERT_TRUE(spin([&] { return cloud->musicSyncStatus() == 3; }));
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 3);
    // The sync status is 0 at once, with no loop run between, and the answer falls back to 1
    // though the purchase is still enabled.
    cloud->disconnect();
    ASSERT_EQ(cloud->musicSyncStatus(), 0);
    EXPECT_EQ(KRXDatabasesResponse::cloudStatus(), 1);
    // The cloud client is shared, so these settings would otherwise carry over to later tests.
    cloud->setFennickEnabled(false);
    cloud->setFennickPurchased(false);
    cloud->setStoreFrontOffers(true, true);
}

// Every property row with a code and a type is listed under its own name and type; the rows whose
// converter decides the width, and the codes of the answers' frames, get the width the box
// writes; nothing is listed twice, and a row of no fixed type that no answer writes is left out.
TEST_F(KRXServerReplies, TheContentCodesListThePropertyTableAndTheAnswersCodes) {
    std::set<LMFourCharCode> seen;
    for (const ShContentCode& entry : ShContentCodes()) {
        EXPECT_TRUE(seen.insert(entry.code).second) << entry.name << " twice";
        EXPECT_NE(entry.type, 0) << entry.name;
    }
    // Sub-tables are numbered from 1, hence the inclusive bound.
    for (uint32_t subTable = 1; subTable <= kLMDAAPSubTableCount; ++subTable) {
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
        for (uint32_t i = 0; i < count; ++i) {
            if (rows[i].dmapCode == 0 || LMDAAPRowType(rows[i]) == 0) continue;
            const ShContentCode* entry = ShFindContentCode(rows[i].dmapCode);
            ASSERT_NE(entry, nullptr) << rows[i].name;
            EXPECT_EQ(entry->name, rows[i].name);
            EXPECT_EQ(entry->type, LMDAAPRowType(rows[i])) << rows[i].name;
        }
    }
    struct Expected {
        const char code[5];
        const char* name;
        uint16_t type;
    };
    // The types agree with the bodies checked above: 'miid' is type 5 and takes four bytes, 'mper'
    // is type 7 and takes eight.
    for (const Expected& e : {Expected{"minm", "dmap.itemname", 9}, Expected{"asar", "daap.songartist", 9},
                              Expected{"miid", "dmap.itemid", 5}, Expected{"mper", "dmap.persistentid", 7},
                              Expected{"mikd", "dmap.itemkind", 1}, Expected{"mlcl", "dmap.listing", 12},
                              Expected{"mstt", "dmap.status", 5}, Expected{"mccr", "dmap.contentcodesresponse", 12},
                              Expected{"cmst", "dmcp.playstatus", 12}, Expected{"mpro", "dmap.protocolversion", 11}}) {
        const ShContentCode* entry = ShFindContentCode(LMFourCC(e.code));
        ASSERT_NE(entry, nullptr) << e.code;
        EXPECT_EQ(entry->name, e.name);
        EXPECT_EQ(entry->type, e.type) << e.code;
    }
    // The loop above demands an entry for each row with a code and a type, so a row with this code
    // could only have type 0.
    EXPECT_EQ(ShFindContentCode(0x668D6368), nullptr) << "dmap.haschildcontainers is never written";
    EXPECT_EQ(ShFindContentCode(LMFourCC("zzzz")), nullptr);
}

TEST_F(KRXServerReplies, TheContentCodesAnswerIsOneDictionaryPerCode) {
    auto reply = pf::make<KRXContentCodesResponse>();
    EXPECT_EQ(reply->httpStatusCode(), 200);
    EXPECT_EQ(reply->contentType(), "application/x-dmap-tagged");
    pf::Bytes body = reply->responseBody();
    // The outer header (8) and 'mstt' (12) make 20 bytes, so the slices below stay inside the
    // text; substr throws when it starts past the end.
    ASSERT_GT(body.size(), 20u);
    EXPECT_EQ(hex(body).substr(0, 8), hex(pf::Bytes{'m', 'c', 'c', 'r'}));
    // The length counts what follows the 8-byte header, not the header itself.
    EXPECT_EQ(uint32_t(std::stoul(hex(body).substr(8, 8), nullptr, 16)), body.size() - 8);
    EXPECT_EQ(hex(body).substr(16, 24), "6d73747400000004000000c8") << "'mstt' 200 first";
    // The first dictionary, the first row of the property table: 'asal', its name and type 9.
    const std::string name = "daap.songalbum";
    // 44 bytes: 'mcnm' with the four code letters (8 + 4), 'mcna' with the name (8 + 14, hence
    // 0000000e) and 'mcty' with a two-byte type (8 + 2).
    EXPECT_EQ(element(body, "mdcl"), "6d636e6d00000004" + hex(pf::Bytes{'a', 's', 'a', 'l'}) + "6d636e61" +
                                         "0000000e" + hex(pf::Bytes(name.begin(), name.end())) + "6d63747900000002" +
                                         "0009");
    std::string decoded = decodedByReference(body, root.path());
    size_t dictionaries = 0;
    for (size_t at = decoded.find("dmap.dictionary {"); at != std::string::npos;
         at = decoded.find("dmap.dictionary {", at + 1))
        ++dictionaries;
    EXPECT_EQ(dictionaries, ShContentCodes().size());
    // Searched as one string, so number, name and type must follow each other in this order.
    EXPECT_NE(decoded.find("dmap.contentcodesnumber=mlcl\ndmap.contentcodesname=dmap.listing\ndmap.contentcodestype=12"),
              std::string::npos)
        << decoded.substr(0, 400);
}
