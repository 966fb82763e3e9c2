#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/sharing/ShParsedRequest.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/UStr.h"

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

class LMServerInterface : public mctest::ContextFixture {
protected:
    void SetUp() override {
        LMSetNetBootProbe([] { return false; });  // not booted from the network
        create();
    }
    void TearDown() override { LMSetNetBootProbe(nullptr); }

    // Broadcasts on the context's sender, as texts.
    std::vector<std::string> heard;
    LMMessageReceiverRecord receiver{};
    void listen() {
        ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver,
                                                    [this](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) {
                                                        heard.push_back(mctest::TapdeckServicesDouble::fourCC(code));
                                                    }),
                  0);
        ASSERT_EQ(LMMessageSenderAddReceiver(&context->sender, &receiver), 0);
    }
    ~LMServerInterface() override {
        if (LMMessageReceiverIsValid(&receiver)) LMMessageReceiverDispose(&receiver);
    }

    void fillSlot(int slot, uint64_t pairingID, const char16_t* service, const char16_t* display,
                  const char16_t* type) {
        uint8_t* record = context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize;
        LMPrefBlockSet64(record, 0, pairingID);
        LMPrefBlockSetUStr(record, kTapdeckServiceNameOffset, mctest::UStr(service));
        LMPrefBlockSetUStr(record, kTapdeckDisplayNameOffset, mctest::UStr(display));
        LMPrefBlockSetUStr(record, kTapdeckDeviceTypeOffset, mctest::UStr(type));
    }
};

}  // namespace

TEST_F(LMServerInterface, StartsOnceAndReportsTheServersError) {
    EXPECT_EQ(LMContextInitializeServer(nullptr), kLMParamErr);
    sharing.createStatus = -3;
    EXPECT_EQ(LMContextInitializeServer(context), -3);
    EXPECT_FALSE(LMContextServerStarted());
    sharing.createStatus = 0;
    log.clear();
    EXPECT_EQ(LMContextInitializeServer(context), 0);
    EXPECT_TRUE(LMContextServerStarted());
    EXPECT_EQ(LMContextInitializeServer(context), 0);
    EXPECT_EQ(log.count("server create"), 1);
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"server create", "advertise 32 on"}));
}

TEST_F(LMServerInterface, WithoutAServerNoticesRefuseAndGettersGiveZero) {
    uint32_t revision = 9;
    pf::Value prompt;
    for (AppContext* c : {static_cast<AppContext*>(nullptr), context}) {
        EXPECT_EQ(LMServerNotifyDatabaseChanged(c, 5), kLMParamErr);
        EXPECT_EQ(LMServerNotifyLanshareServersChanged(c), kLMParamErr);
        EXPECT_EQ(LMServerNotifyPlayStatusChanged(c), kLMParamErr);
        EXPECT_EQ(LMServerSetControlPromptMessage(c, pf::Value::dictionary({{"1", "x"}})), kLMParamErr);
        EXPECT_EQ(LMServerGetControlPromptMessage(c, &revision, &prompt), kLMParamErr);
        EXPECT_EQ(LMServerClearControlPromptMessage(c), kLMParamErr);
        EXPECT_EQ(LMServerGetDatabaseRevision(c), 0u);
        EXPECT_EQ(LMServerGetPlayStatusRevision(c), 0u);
        EXPECT_EQ(LMServerGetSourcesRevision(c), 0u);
    }
    EXPECT_EQ(revision, 9u);
}

TEST_F(LMServerInterface, RevisionsAndThePromptGoToTheServer) {
    ASSERT_EQ(LMContextInitializeServer(context), 0);
    log.clear();
    EXPECT_EQ(LMServerNotifyDatabaseChanged(context, 1), kLMParamErr);
    EXPECT_EQ(LMServerNotifyDatabaseChanged(context, 0), kLMParamErr);
    EXPECT_EQ(log.count("database revision 1"), 0);
    EXPECT_EQ(LMServerNotifyDatabaseChanged(context, 7), 0);
    EXPECT_EQ(LMServerGetDatabaseRevision(context), 7u);
    EXPECT_EQ(LMServerNotifyLanshareServersChanged(context), 0);
    EXPECT_EQ(LMServerNotifyPlayStatusChanged(context), 0);
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"database revision 7", "bump sources", "bump play status"}));
    EXPECT_EQ(LMServerGetPlayStatusRevision(context), 2u);
    EXPECT_EQ(LMServerGetSourcesRevision(context), 2u);

    pf::Value prompt = pf::Value::dictionary({{"1", "Enter code"}});
    int32_t revision = LMServerSetControlPromptMessage(context, prompt);
    uint32_t readBack = 0;
    pf::Value stored;
    EXPECT_EQ(LMServerGetControlPromptMessage(context, &readBack, &stored), 0);
    EXPECT_EQ(uint32_t(revision), readBack);
    EXPECT_EQ(stored, prompt);
    EXPECT_EQ(LMServerSetControlPromptMessage(context, prompt), revision + 1);
    EXPECT_EQ(LMServerClearControlPromptMessage(context), 0);
    EXPECT_EQ(LMServerGetControlPromptMessage(context, &readBack, &stored), kLMNotFoundErr);
}

TEST_F(LMServerInterface, TheBoxServiceFollowsTheLanshareGroup) {
    EXPECT_EQ(LMContextSetLanshareGroupID(nullptr, "G1"), kLMParamErr);
    EXPECT_EQ(LMContextSetLanshareGroupID(context, "G0"), 0);  // stored only: no server yet
    EXPECT_TRUE(log.calls().size() > 0 && log.indexOf("advertise 4 on") == -1);
    pf::Value copied;
    EXPECT_EQ(LMContextCopyLanshareGroupID(context, &copied), 0);
    EXPECT_EQ(copied, pf::Value("G0"));
    EXPECT_EQ(LMContextCopyLanshareGroupID(context, nullptr), kLMParamErr);

    listen();
    ASSERT_EQ(LMContextInitializeServer(context), 0);
    EXPECT_TRUE(sharing.advertised.count(kShServiceBox));
    EXPECT_EQ(LMContextSetLanshareGroupID(context, ""), 0);
    EXPECT_FALSE(sharing.advertised.count(kShServiceBox));
    EXPECT_EQ(heard, (std::vector<std::string>{"hsda"}));
    EXPECT_EQ(LMContextSetLanshareGroupID(context, "G1"), 0);
    EXPECT_TRUE(sharing.advertised.count(kShServiceBox));
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(log.count("advertise 32 on"), 3);  // at every recompute

    // Another group: registered again under it; the same group again leaves it standing.
    log.clear();
    EXPECT_EQ(LMContextSetLanshareGroupID(context, "G2"), 0);
    EXPECT_EQ(log.count("advertise 4 off"), 1);
    EXPECT_LT(log.indexOf("advertise 4 off"), log.indexOf("advertise 4 on"));
    log.clear();
    EXPECT_EQ(LMContextSetLanshareGroupID(context, "G2"), 0);
    EXPECT_EQ(log.indexOf("advertise 4 off"), -1);
    EXPECT_EQ(log.indexOf("advertise 4 on"), -1);

    ASSERT_EQ(LMPrefSetValue("disable-lanshare", true, nullptr), 0);
    EXPECT_EQ(LMContextSetLanshareGroupID(context, "G1"), 0);
    EXPECT_FALSE(sharing.advertised.count(kShServiceBox));
    EXPECT_TRUE(sharing.advertised.count(kShServiceRemoteControl));
}

TEST_F(LMServerInterface, TheDeviceNameNotificationRenamesTheContext) {
    listen();
    ASSERT_EQ(LMContextInitializeServer(context), 0);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("UserDeviceName", nullptr, "Den 2");
    EXPECT_STREQ(context->deviceName.getUTF8CString(), "Den 2");
    EXPECT_EQ(heard, (std::vector<std::string>{"avnm"}));
    LMContextDeviceNameChanged(nullptr, "Other");
    LMContextDeviceNameChanged(context, pf::Value());
    EXPECT_STREQ(context->deviceName.getUTF8CString(), "Den 2");
    LMContextDeviceNameChanged(context, std::string(300, 'x'));
    EXPECT_EQ(context->deviceName.getLength(), 255);  // cut at a UStr255's length
    cleanup();  // the observer goes with the server
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("UserDeviceName", nullptr, "Den 3");
}

TEST_F(LMServerInterface, RequestAccessorsReadOnlyValuesOfTheExpectedKind) {
    auto request = std::make_shared<mctest::KRXServerRequestDouble>();
    request->setSelfReference(request);
    auto* r = request.get();
    EXPECT_EQ(LMServerRequestGetKind(nullptr), 0);
    r->properties[2] = {kKRXPropertyRequestKind, 150};
    EXPECT_EQ(LMServerRequestGetKind(r), 150);
    r->properties[2] = {kKRXPropertyInt32, 150};
    EXPECT_EQ(LMServerRequestGetKind(r), 0);

    auto* criteria = reinterpret_cast<SearchCriteriaList*>(0x1000);
    bool present = true;
    EXPECT_EQ(LMServerRequestGetQueryCriteria(r, &present), nullptr);
    EXPECT_FALSE(present);
    r->properties[15] = {kKRXPropertyCriteriaList, 0, {}, criteria};
    EXPECT_EQ(LMServerRequestGetQueryCriteria(r, &present), criteria);
    EXPECT_TRUE(present);
    r->properties[15] = {kKRXPropertyString, 0, "query"};
    EXPECT_EQ(LMServerRequestGetQueryCriteria(r, &present), nullptr);
    EXPECT_FALSE(present);

    r->properties[33] = {kKRXPropertyBoolean, 1};
    EXPECT_TRUE(LMServerRequestGetForceRentalPlayback(r));
    EXPECT_FALSE(LMServerRequestGetSortDescending(r));  // key 25 is not there
    r->properties[1] = {kKRXPropertyString, 0, "/databases/1/items"};
    EXPECT_EQ(LMServerRequestGetURL(r), pf::Value("/databases/1/items"));
    EXPECT_EQ(LMServerRequestGetClientSharingVersion(r), pf::Value());
    r->properties[11] = {kKRXPropertyInt64, int64_t(0x1234567890)};
    EXPECT_EQ(LMServerRequestGetItemID(r), 0x1234567890u);
    EXPECT_EQ(LMServerRequestGetDatabaseID(r), 0u);
    r->properties[22] = {kKRXPropertyByte, 3};
    EXPECT_EQ(LMServerRequestGetGroupType(r), 3);
    r->properties[13] = {kKRXPropertyNameList, 0, pf::Value::array({"dmap.itemname"})};
    EXPECT_EQ(LMServerRequestGetMetadataKeys(r), pf::Value::array({"dmap.itemname"}));

    EXPECT_EQ(LMServerRequestGetIndexStart(r), -1);
    EXPECT_EQ(LMServerRequestGetIndexEnd(r), -1);
    r->hasIndex = true;
    r->indexStart = 5;
    EXPECT_EQ(LMServerRequestGetIndexStart(r), 5);
    EXPECT_EQ(LMServerRequestGetIndexEnd(r), 0);
    EXPECT_EQ(LMServerRequestGetIndexStart(nullptr), -1);
}

TEST_F(LMServerInterface, RespondHandsTheAnswerToTheRequestAndReleaseEndsIt) {
    std::atomic<int> alive{0};
    std::weak_ptr<KRXServerRequest> watch;
    KRXServerRequest* raw = nullptr;
    {
        auto request = std::make_shared<mctest::KRXServerRequestDouble>(&alive);
        request->setSelfReference(request);
        watch = request;
        raw = request.get();
        LMServerRequestRetain(raw);
        LMServerRequestRespond(context, raw, 200, pf::Value::dictionary({{"X", "1"}}), pf::Value("body"),
                               "application/x-dmap-tagged", true, true, 3);
        ASSERT_EQ(request->completions.size(), 1u);
        EXPECT_EQ(request->completions[0].status, 200);
        EXPECT_EQ(request->completions[0].body, pf::Value("body"));
        EXPECT_EQ(request->completions[0].contentType, pf::Value("application/x-dmap-tagged"));
        EXPECT_TRUE(request->completions[0].allowCompression);
    }
    EXPECT_EQ(alive.load(), 1);  // the keep-alive reference holds it
    LMServerRequestRetain(nullptr);
    LMServerRequestRelease(nullptr);
    LMServerRequestRespond(context, nullptr, 200, {}, {}, {}, false, false, 0);
    LMServerRequestRelease(raw);
    EXPECT_EQ(alive.load(), 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(LMServerInterface, PairedRemotesAreReadAndRemovedBySlot) {
    EXPECT_EQ(LMContextGetMaxPairedTapdecks(), 20);
    fillSlot(3, 0xABCDEF, u"svc-3", u"Kitchen", u"Phone");
    pf::Value service, display, type;
    ASSERT_TRUE(LMContextGetPairedTapdeck(context, 3, &service, &display, &type));
    EXPECT_EQ(service, pf::Value("svc-3"));
    EXPECT_EQ(display, pf::Value("Kitchen"));
    EXPECT_EQ(type, pf::Value("Phone"));

    pf::Value untouched = "keep";
    fillSlot(4, 0, u"stale", u"", u"");  // a name without a pairing id is an empty slot
    EXPECT_FALSE(LMContextGetPairedTapdeck(context, 4, &untouched, nullptr, nullptr));
    EXPECT_FALSE(LMContextGetPairedTapdeck(context, 20, &untouched, nullptr, nullptr));
    EXPECT_FALSE(LMContextGetPairedTapdeck(nullptr, 3, &untouched, nullptr, nullptr));
    EXPECT_EQ(untouched, pf::Value("keep"));

    log.clear();
    EXPECT_TRUE(LMContextRemovePairedTapdeck(context, "svc-3"));
    EXPECT_FALSE(LMContextRemovePairedTapdeck(context, "unknown"));
    EXPECT_FALSE(LMContextRemovePairedTapdeck(context, pf::Value(3)));
    EXPECT_FALSE(LMContextRemovePairedTapdeck(nullptr, "svc-3"));
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"remove 3 save"}));

    LMContextPairTapdeck(nullptr, "svc-9", "1234");
    EXPECT_EQ(log.calls().back(), "pair svc-9 1234");
}

TEST_F(LMServerInterface, TheBuiltInRemoteRemovalClearsTheSlotAndSavesIt) {
    TapdeckSetServices(nullptr);  // the built-in services answer from the block
    fillSlot(2, 77, u"svc-2", u"Den", u"Pad");
    EXPECT_TRUE(TapdeckSlotIsUsed(context, 2));
    EXPECT_TRUE(TapdeckRemoveRemote(context, 2, true));
    EXPECT_FALSE(TapdeckSlotIsUsed(context, 2));
    EXPECT_FALSE(TapdeckRemoveRemote(context, 2, true));
    EXPECT_FALSE(TapdeckRemoveRemote(context, 20, true));
    TapdeckSetServices(&tapdeck);
}

TEST_F(LMServerInterface, KeepAwakeTakesTheInhibitorOnceAcrossThreads) {
    mctest::IdleSleepInhibitorDouble inhibitor;
    std::thread first([] { LMPreventIdleSleep(); });
    first.join();
    std::thread second([] { LMPreventIdleSleep(); });
    second.join();
    EXPECT_EQ(inhibitor.takes.load(), 1);
    std::thread third([] { LMAllowIdleSleep(); });
    third.join();
    EXPECT_EQ(inhibitor.releases.load(), 0);
    LMAllowIdleSleep();
    LMAllowIdleSleep();  // one release too many
    EXPECT_EQ(inhibitor.releases.load(), 1);
    EXPECT_EQ(LMIdleSleepRequestCount(), 0);
    LMPreventIdleSleep();
    EXPECT_EQ(inhibitor.takes.load(), 2);
    LMAllowIdleSleep();
    EXPECT_EQ(inhibitor.releases.load(), 2);
}

TEST_F(LMServerInterface, NetworkErrorTexts) {
    struct Case {
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {0, "No Error"},
        {-3926, "Associating station does not support required 802.11n features"},
        {-3905, "Timeout"},
        {-3900, "Parameter error"},
        {-3931, "Error"},
        {-3932, "Unknown error"},
        {-1, "Unknown error"},
        {-3899, "Unknown error"},
        {100000, "Unknown error"},
        {ENOENT, strerrordesc_np(ENOENT)},
    };
    for (const Case& c : cases) EXPECT_EQ(LMNetworkErrorString(c.code), c.text) << c.code;
}

TEST_F(LMServerInterface, TablesStubsAndRatings) {
    EXPECT_EQ(LMDMAPPropertyTableCount(), 3);
    EXPECT_EQ(LMDMAPPropertyRowsA(), 63);
    EXPECT_EQ(LMDMAPPropertyRowsB(), 46);
    EXPECT_EQ(LMDMAPPropertyRowsC(), 12);
    uint8_t block[40];
    std::memset(block, 0xEE, sizeof block);
    int adapter = 0, request = 0;
    EXPECT_EQ(LMZeroInfoBlockStub(&adapter, &request, block), 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[32], 0xEE);
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(LMZeroInfoBlockStub(nullptr, &request, block), 0);
    EXPECT_EQ(block[0], 0xEE);

    int32_t system = 0, kind = 0;
    LMRatingsGetSystemIDForName(nullptr, &system, &kind);
    EXPECT_EQ(system, 1);
    EXPECT_EQ(kind, 1);
    LMRatingsGetSystemIDForName("fr-movies", &system, &kind);
    EXPECT_EQ(system, 7);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(LMRatingsGetDefaultSystemID(), 1);
    int32_t count = -1;
    EXPECT_EQ(LMRatingsGetMovieTable(&count), LMRatingGetMovieRatings(nullptr));
    EXPECT_EQ(count, 39);
    EXPECT_EQ(LMRatingsGetTVTable(&count), LMRatingGetTVRatings(nullptr));
    EXPECT_EQ(count, 45);
}

TEST_F(LMServerInterface, TheBuiltInSharingServicesMakeNoServer) {
    ShSetSharingServices(nullptr);
    EXPECT_EQ(LMContextInitializeServer(context), kLMUnimplementedErr);
    EXPECT_FALSE(LMContextServerStarted());
    EXPECT_EQ(ShServerGetContextServer(context), nullptr);
    EXPECT_TRUE(ShServerShutdown(context));
    for (uint32_t service : {1u, 2u, 4u, 8u, 16u, 32u, 64u})
        EXPECT_EQ(ShServerSetServiceAdvertised(context, service, true), 0) << service;
    for (uint32_t service : {0u, 3u, 128u})
        EXPECT_EQ(ShServerSetServiceAdvertised(context, service, true), kLMParamErr) << service;

    auto event = std::make_shared<ShServerEvent>(kShServerEventRequest, nullptr, nullptr, 0);
    ShParsedRequest parsed;
    std::shared_ptr<KRXServerRequest> out = std::make_shared<KRXServerRequest>();
    EXPECT_EQ(KRXServerRequestCreate(context, &parsed, nullptr, &out), kLMParamErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(KRXServerRequestCreate(context, &parsed, event, &out), kKRXServerRequestCannotBeMade);
    ShSetSharingServices(&sharing);
}

TEST_F(LMServerInterface, ARatingIsParsedOnlyWithTextAndSomewhereToPutIt) {
    int32_t system = -1, kind = -1, rank = -1;
    LMRatingsParseRating(nullptr, &system, &kind, &rank, nullptr);
    EXPECT_EQ(system, -1);
    LMRatingsParseRating("mpaa|PG|200|", nullptr, nullptr, nullptr, nullptr);  // nothing to fill
    LMRatingsParseRating("mpaa|PG|200|", &system, nullptr, nullptr, nullptr);
    EXPECT_EQ(system, 7);  // the installed services name the system
}

TEST_F(LMServerInterface, AnEmptyLanshareGroupIsCopiedAsAnEmptyString) {
    pf::Value copied = "old";
    EXPECT_EQ(LMContextCopyLanshareGroupID(context, &copied), 0);
    EXPECT_EQ(copied, pf::Value(""));
    EXPECT_EQ(LMContextCopyLanshareGroupID(nullptr, &copied), kLMParamErr);
}

TEST_F(LMServerInterface, LongNamesAreCutAtTwoHundredFiftyFiveCharacters) {
    std::string longName(300, 'g');
    EXPECT_EQ(LMContextSetLanshareGroupID(context, longName), 0);
    EXPECT_EQ(context->lanshareGroupID[0], 255);
    fillSlot(6, 9, u"", u"", u"");
    uint8_t* record = context->tapdeckPreferences + kTapdeckSlotsOffset + 6 * kTapdeckSlotSize;
    LMPrefBlockSetUStr(record, kTapdeckServiceNameOffset, context->lanshareGroupID);
    log.clear();
    EXPECT_TRUE(LMContextRemovePairedTapdeck(context, longName));  // matched on its first 255
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"remove 6 save"}));
}
