/*
 * Sends requests to the DAAP request handler through a request double that records its
 * completions, and checks status, body and whether every reference was given back. `makeRequest`
 * and `deliver` stand in for the dispatch, and `dmap` turns the binary reply into text that can be
 * compared. The fixture tests use a fresh handler and answers that come at once, including radio
 * results set by hand. The cloud tests use the shared client and handler, where connection state
 * matters and item requests are answered only while the main loop runs.
 */
#include "sharing/server/KRXServerDAAPRequestHandler.h"

#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/runtime/LMSharedList.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/service/KRXRadioDataClient.h"
#include "tests/mediacore/support/MediaCoreDoubles.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

using Request = mctest::KRXServerRequestDouble;

// The handler reads properties by number: the request kind lies under 2 and the database under 8,
// the latter as a signed 64-bit value.
std::shared_ptr<Request> makeRequest(int32_t kind, uint64_t database) {
    auto request = std::make_shared<Request>();
    request->setSelfReference(request);
    request->properties[2] = Request::Property(kKRXPropertyRequestKind, kind);
    request->properties[8] = Request::Property(kKRXPropertyInt64, int64_t(database));
    return request;
}

// Delivers the request as the dispatch does: with a reference held only for the call.
void deliver(KRXServerDAAPRequestHandler* handler, const std::shared_ptr<Request>& request) {
    // A handler that answers later has to take its own reference during the call, because this one
    // is dropped right after it. The tests expect keepAliveCount() to be 0 once the answer is
    // there.
    LMServerRequestRetain(request.get());
    handler->handleDAAPRequest(request.get());
    LMServerRequestRelease(request.get());
}

// A DMAP body as "tag{...}" for containers and "tag=value" for numbers (strings in quotes).
std::string dmap(const pf::Bytes& bytes, size_t begin, size_t end) {
    // Nothing in the bytes tells a container from a value, so container tags have to be listed. A
    // tag missing here would have its content printed as one number.
    static const std::vector<std::string> containers = {"aply", "mlcl", "mlit", "adbs", "mupd"};
    std::string out;
    // Each entry starts with eight bytes, a four-character tag and a length. Fewer than eight
    // bytes left over at the end are ignored.
    for (size_t at = begin; at + 8 <= end;) {
        std::string tag(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        // The length is big-endian and counts the body alone: 00 00 01 02 means 258 bytes after
        // the header.
        size_t length = (size_t(bytes[at + 4]) << 24) | (size_t(bytes[at + 5]) << 16) | (size_t(bytes[at + 6]) << 8) |
                        bytes[at + 7];
        size_t body = at + 8;
        if (!out.empty()) out += " ";
        if (std::find(containers.begin(), containers.end(), tag) != containers.end()) {
            out += tag + "{" + dmap(bytes, body, body + length) + "}";
        } else if (tag == "minm") {
            out += tag + "=\"" + std::string(bytes.begin() + long(body), bytes.begin() + long(body + length)) + "\"";
        } else {
            // Numbers are big-endian too. An eight-byte value gets an "L", so "miid=1L" and
            // "miid=1" differ, and a change of width fails a comparison even if the value is the
            // same.
            uint64_t value = 0;
            for (size_t i = 0; i < length; ++i) value = (value << 8) | bytes[body + i];
            out += tag + "=" + std::to_string(value) + (length == 8 ? "L" : "");
        }
        at = body + length;
    }
    return out;
}
std::string dmap(const pf::Value& body) { return dmap(body.dataValue(), 0, body.dataValue().size()); }

// GoogleTest builds the fixture anew for each test, so each starts with a new handler and station
// numbers begin at 1 again.
class KRXServerDAAPRequests : public testing::Test {
protected:
    pf::Ref<KRXServerDAAPRequestHandler> handler = pf::make<KRXServerDAAPRequestHandler>();
};

TEST_F(KRXServerDAAPRequests, RequestsAnsweredAtOnce) {
    struct Case {
        const char* name;
        int32_t kind;
        uint64_t database;
        int32_t status;
    };
    // Databases 1, 2 and 3 are the cloud library, the radio and the rentals; 7 does not exist. The
    // database list (151) still answers 200 for 7, while the items of 7 give 404.
    const std::vector<Case> cases = {
        {"databases of an unknown database", 151, 7, 200},
        {"items of the radio", 153, 2, 404},
        {"browse of the rentals", 152, 3, 404},
        {"groups of the rentals", 155, 3, 404},
        {"items of an unknown database", 153, 7, 404},
        {"an unknown kind", 999, 1, 404},
        {"browse by albums", 152, 1, 404},
        {"artwork while the client is not connected", 250, 1, 404},
        {"rentals containers", 154, 3, 200},
    };
    for (const auto& c : cases) {
        auto request = makeRequest(c.kind, c.database);
        // Kind 152 needs the browse type as well, under property 21; 1 stands for albums.
        if (c.kind == 152) request->properties[21] = Request::Property(kKRXPropertyBrowseType, 1);
        deliver(handler.get(), request);
        // Fatal, because the next line reads completions[0], which does not exist if no answer
        // came.
        ASSERT_EQ(request->completions.size(), 1u) << c.name;
        EXPECT_EQ(request->completions[0].status, c.status) << c.name;
        EXPECT_EQ(request->keepAliveCount(), 0u) << c.name;
    }
}

TEST_F(KRXServerDAAPRequests, TheRentalsHaveOneFixedBasePlaylist) {
    auto request = makeRequest(154, 3);
    deliver(handler.get(), request);
    ASSERT_EQ(request->completions.size(), 1u);
    EXPECT_EQ(request->completions[0].contentType.stringValue(), "application/x-dmap-tagged");
    EXPECT_EQ(dmap(request->completions[0].body), "aply{mstt=200 mlcl{mlit{miid=1L mper=1L abpl=1}} mtco=1 mrco=1}");
}

TEST_F(KRXServerDAAPRequests, CriteriaWithoutAFaithfulFilterAreRefused400) {
    SearchCriteriaList* list = nullptr;
    ASSERT_EQ(LMSharedListCreate(0, &list), 0);
    mctest::UStr blue(u"Blue");
    // A negated "contains" has no filter operator to match it, so the translation yields no
    // filters. The request must then fail with 400 instead of returning an unfiltered library.
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(list, kSearchOpContains | kSearchOptNegate, 2, blue), 0);
    auto request = makeRequest(153, 1);
    // The list goes in as a plain pointer. The test keeps its own reference and releases it only
    // after the answer has been checked.
    request->properties[15] = Request::Property(kKRXPropertyCriteriaList, 0, {}, list);
    deliver(handler.get(), request);
    ASSERT_EQ(request->completions.size(), 1u);
    EXPECT_EQ(request->completions[0].status, 400);
    EXPECT_EQ(request->keepAliveCount(), 0u);
    SearchCriteriaListRelease(list);
}

TEST_F(KRXServerDAAPRequests, EveryLibraryChangeAnnouncesANewerRevision) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    auto radio = KRXRadioDataClient::radioDataClient();
    EXPECT_GE(KRXServerDAAPRequestHandler::libraryRevision(), 2u) << "never below where the server starts";
    // The data update counts from the cloud client and from the radio client, so the sender is
    // part of each pair. The accounts notification is posted without a sender.
    const std::vector<std::pair<const char*, pf::Object*>> changes = {
        {kKRXDataClientDataUpdateNotification, cloud.get()},
        {kKRXCloudDBUpdateNotification, cloud.get()},
        {kKRXDataClientDataUpdateNotification, radio.get()},
        {"LNSAccountsChangedNotification", nullptr},
    };
    for (const auto& [name, sender] : changes) {
        // The revision is static and keeps its value between tests, so each step compares with the
        // value just before it and expects growth, not a certain number.
        uint32_t before = KRXServerDAAPRequestHandler::libraryRevision();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, sender);
        EXPECT_GT(KRXServerDAAPRequestHandler::libraryRevision(), before) << name;
    }
    uint32_t before = KRXServerDAAPRequestHandler::libraryRevision();
    // The same notification name, but sent by the handler, which is neither of the two clients.
    // This shows that the observer is bound to its senders and not to the name alone.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientDataUpdateNotification,
                                                                        handler.get());
    EXPECT_EQ(KRXServerDAAPRequestHandler::libraryRevision(), before) << "other senders change nothing";
}

pf::Value station(const char* name, std::optional<int64_t> id, const char* hash = nullptr) {
    auto item = pf::make<KRXDataItem>(KRXRadioDataClient::radioDataClient());
    item->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
    // A station without an ID gets no such property at all, which is different from an ID of 0.
    if (id) item->setValueWithoutTransactionForProperty(pf::Value(*id), kKRXDataPropertyID);
    if (hash) item->setValueWithoutTransactionForProperty(pf::Value(hash), kKRXDataPropertyStationHash);
    return pf::Value(item);
}

std::string radioReply(KRXServerDAAPRequestHandler* handler, const pf::Value& results) {
    // The query is never run. Its results are set directly, so the reply depends on them and on
    // the numbers the handler has given out before.
    auto query = pf::make<KRXDataQuery>(4);
    query->setResults(results);
    auto reply = handler->_dmapResponseForCompletedRadioQuery(query.get());
    if (!reply) return "none";
    EXPECT_EQ(reply->httpStatusCode(), 200);
    return dmap(pf::Value(reply->responseBody()));
}

TEST_F(KRXServerDAAPRequests, RadioStationsKeepTheirContainerNumbers) {
    // B has a hash in place of an ID, and its row is the one with aeRf=1.
    pf::Value a = station("A", 11), b = station("B", std::nullopt, "hash-b"), c = station("C", 13);
    // The results are an array of sections. The rows come out as one list, and the numbers run on
    // across sections: A and B get 1 and 2, C gets 3.
    pf::Value first = pf::Value::array({pf::Value::array({a, b}), pf::Value::array({c})});
    EXPECT_EQ(radioReply(handler.get(), first),
              "aply{mstt=200 mlcl{mlit{miid=1L minm=\"A\" aePS=230 aeRf=0} mlit{miid=2L minm=\"B\" aePS=230 aeRf=1} "
              "mlit{miid=3L minm=\"C\" aePS=230 aeRf=0}} mtco=3 mrco=3}");
    // The lookup must return the very same object, not an equal one.
    EXPECT_EQ(handler->radioStationFromPlaylistsQueryResultsDaapContainerID(first, 2).objectValue().get(),
              b.objectValue().get());

    pf::Value d = station("D", 14);
    // Needs the first reply to have gone through the same handler. A and C keep 1 and 3, while the
    // new D gets 4 and not the 2 that B left free. A client that still holds 2 therefore finds
    // nothing instead of a different station.
    pf::Value second = pf::Value::array({pf::Value::array({a, d}), pf::Value::array({c})});
    EXPECT_EQ(radioReply(handler.get(), second),
              "aply{mstt=200 mlcl{mlit{miid=1L minm=\"A\" aePS=230 aeRf=0} mlit{miid=4L minm=\"D\" aePS=230 aeRf=0} "
              "mlit{miid=3L minm=\"C\" aePS=230 aeRf=0}} mtco=3 mrco=3}");
    EXPECT_TRUE(handler->radioStationFromPlaylistsQueryResultsDaapContainerID(second, 2).isNull())
        << "a dropped number finds no station";

    // The same station in both sections makes two rows with one number, and the counts include
    // both.
    pf::Value both = pf::Value::array({pf::Value::array({a}), pf::Value::array({a})});
    EXPECT_EQ(radioReply(handler.get(), both),
              "aply{mstt=200 mlcl{mlit{miid=1L minm=\"A\" aePS=230 aeRf=0} mlit{miid=1L minm=\"A\" aePS=230 aeRf=0}} "
              "mtco=2 mrco=2}");
    // Results with a single section give no rows, even though that section holds a station. The
    // reply then has counts of 0 and no mlcl container.
    EXPECT_EQ(radioReply(handler.get(), pf::Value::array({pf::Value::array({a})})), "aply{mstt=200 mtco=0 mrco=0}");
}

}  // namespace

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataType.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/net/MainLoopWait.h"

namespace {

// Items of the cloud library asked for while it connects: each answered once it is connected,
// with both ends of the index range and only the fields named.
TEST(KRXServerDAAPCloudRequests, RequestsWaitForTheConnectingClientAndGetTheirRange) {
    // The cloud client and the handler are shared instances that keep their state, so the body
    // runs only where inFreshProcess() returns true.
    if (!shtest::inFreshProcess()) return;
    auto cloud = KRXCloudDataClient::cloudDataClient();
    // The names are already in alphabetical order, so index 3 is "Dark Blue" once the requests
    // sort by name.
    for (const char* name : {"Alpha", "Blue", "Cyan", "Dark Blue", "Echo"})
        cloud->library()->addItem(pf::Value::dictionary(
            {{kKRXDataPropertyName, name}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
    auto handler = KRXServerDAAPRequestHandler::sharedInstance();
    cloud->connect();
    // Status 1 means still connecting. The requests below must be delivered before the main loop
    // runs, or they would not have to wait.
    ASSERT_EQ(cloud->status(), 1);

    struct Case {
        bool hasIndex;
        int32_t start, end;
        bool open;
        std::string expected;
    };
    const std::string everyItem = "adbs{mstt=200 muty=0 mtco=5 mrco=5 mlcl{mlit{mikd=2 minm=\"Alpha\"} mlit{mikd=2 "
                                  "minm=\"Blue\"} mlit{mikd=2 minm=\"Cyan\"} mlit{mikd=2 minm=\"Dark Blue\"} "
                                  "mlit{mikd=2 minm=\"Echo\"}}}";
    // Both ends count: 0 to 1 gives two rows, 3 to 3 gives one. An open range ignores its end, so
    // 3 with end 0 gives rows 3 and 4. A reversed range, 3 to 1, is answered with an empty mlcl,
    // not an error. In each reply mtco stays at 5, all matches, while mrco counts the rows sent.
    const std::vector<Case> cases = {
        {true, 0, 1, false, "adbs{mstt=200 muty=0 mtco=5 mrco=2 mlcl{mlit{mikd=2 minm=\"Alpha\"} mlit{mikd=2 minm=\"Blue\"}}}"},
        {true, 3, 3, false, "adbs{mstt=200 muty=0 mtco=5 mrco=1 mlcl{mlit{mikd=2 minm=\"Dark Blue\"}}}"},
        {true, 3, 0, true, "adbs{mstt=200 muty=0 mtco=5 mrco=2 mlcl{mlit{mikd=2 minm=\"Dark Blue\"} mlit{mikd=2 minm=\"Echo\"}}}"},
        {true, 0, 0, false, "adbs{mstt=200 muty=0 mtco=5 mrco=1 mlcl{mlit{mikd=2 minm=\"Alpha\"}}}"},
        {true, 0, 0, true, everyItem},
        {true, 3, 1, false, "adbs{mstt=200 muty=0 mtco=5 mrco=0 mlcl{}}"},
        {false, 0, 0, false, ""},
    };
    std::vector<std::shared_ptr<Request>> requests;
    for (const auto& c : cases) {
        auto request = makeRequest(153, 1);
        // Only the item name is asked for, yet each row also carries mikd.
        request->properties[13] = Request::Property(kKRXPropertyNameList, 0, pf::Value::array({"dmap.itemname"}));
        request->properties[24] = Request::Property(kKRXPropertyByte, 3);  // sort by name
        request->hasIndex = c.hasIndex;
        request->indexStart = c.start;
        request->indexEnd = c.end;
        request->indexOpen = c.open;
        deliver(handler.get(), request);
        EXPECT_TRUE(request->completions.empty()) << "waits for the client";
        requests.push_back(request);
    }
    // The client runs its queries side by side, so the last asked can be the first answered.
    vtest::runMainLoopUntil([&] {
        // Waits for all the requests, since the arrival of one says nothing about the others.
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return !r->completions.empty(); });
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(requests[i]->completions.size(), 1u) << i;
        EXPECT_EQ(requests[i]->completions[0].status, 200) << i;
        // An empty expectation skips the exact comparison. The case without an index uses this and
        // is checked after the loop.
        if (!cases[i].expected.empty()) {
            EXPECT_EQ(dmap(requests[i]->completions[0].body), cases[i].expected) << i;
        }
        EXPECT_EQ(requests[i]->keepAliveCount(), 0u) << i;
    }
    EXPECT_NE(dmap(requests.back()->completions[0].body).find("mrco=5"), std::string::npos)
        << "without an index every match";

    // Connected now: a name search is submitted at once and filtered by the library.
    SearchCriteriaList* list = nullptr;
    ASSERT_EQ(LMSharedListCreate(0, &list), 0);
    mctest::UStr blue(u"Blue");
    // "Contains" matches both "Blue" and "Dark Blue". The total of 2 shows that mtco counts the
    // items left after filtering, not the five in the library.
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(list, kSearchOpContains, 2, blue), 0);
    auto search = makeRequest(153, 1);
    search->properties[13] = Request::Property(kKRXPropertyNameList, 0, pf::Value::array({"dmap.itemname"}));
    search->properties[15] = Request::Property(kKRXPropertyCriteriaList, 0, {}, list);
    search->properties[24] = Request::Property(kKRXPropertyByte, 3);
    deliver(handler.get(), search);
    vtest::runMainLoopUntil([&] { return !search->completions.empty(); });
    ASSERT_EQ(search->completions.size(), 1u);
    EXPECT_EQ(dmap(search->completions[0].body),
              "adbs{mstt=200 muty=0 mtco=2 mrco=2 mlcl{mlit{mikd=2 minm=\"Blue\"} mlit{mikd=2 minm=\"Dark Blue\"}}}");
    // Released only after the answer, as the request refers to the list until then.
    SearchCriteriaListRelease(list);
}

}  // namespace

namespace {

// Server information asks the library clients that are neither connecting nor connected to
// connect (the cloud one only with the matching service on), and is answered without waiting.
TEST(KRXServerDAAPCloudRequests, ServerInfoAsksIdleClientsToConnect) {
    if (!shtest::inFreshProcess()) return;
    auto cloud = KRXCloudDataClient::cloudDataClient();
    auto radio = KRXRadioDataClient::radioDataClient();
    auto handler = KRXServerDAAPRequestHandler::sharedInstance();
    // Both clients have to start idle at 0, or a later change of status would prove nothing about
    // the request.
    ASSERT_EQ(cloud->status(), 0);
    ASSERT_EQ(radio->status(), 0);

    // Kind 50 asks for the server information. The three requests name the databases 0, 7 and 1,
    // and each is answered with a single completion, whether or not the database exists.
    auto first = makeRequest(50, 0);
    deliver(handler.get(), first);
    ASSERT_EQ(first->completions.size(), 1u);
    EXPECT_EQ(first->completions[0].status, 200);
    EXPECT_EQ(cloud->status(), 0) << "the matching service is off";
    EXPECT_NE(radio->status(), 0) << "asked to connect (here it fails at once: no radio service runs)";

    // Has to come after the first request, which shows that the cloud client stays at 0 while this
    // is off. With it on, the same kind of request moves the client to 1.
    cloud->setFennickEnabled(true);
    auto second = makeRequest(50, 7);
    deliver(handler.get(), second);
    ASSERT_EQ(second->completions.size(), 1u) << "answered at once";
    EXPECT_EQ(second->completions[0].status, 200);
    EXPECT_EQ(cloud->status(), 1);
    EXPECT_EQ(second->keepAliveCount(), 0u);

    // Connecting already: asked nothing more, still answered.
    auto third = makeRequest(50, 1);
    deliver(handler.get(), third);
    ASSERT_EQ(third->completions.size(), 1u);
    EXPECT_EQ(cloud->status(), 1);
}

}  // namespace
