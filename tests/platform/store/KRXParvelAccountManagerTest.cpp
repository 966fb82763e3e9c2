#include "platform/services/KRXFamilyDetailsResponse.h"
#include "platform/services/KRXParvelAccountManager.h"
#include "platform/store/QVAccount.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

pf::Ref<KRXFamilyDetailsResponse> fetch(const pf::Ref<KRXParvelAccountManager>& manager, bool& answered) {
    answered = false;
    pf::Ref<KRXFamilyDetailsResponse> result;
    manager->fetchFamilyDetailsWithCompletion([&](pf::Ref<KRXFamilyDetailsResponse> response) {
        result = response;
        answered = true;
    });
    EXPECT_TRUE(spinMainUntil([&] { return answered; }));
    return result;
}

TEST_F(FakeStoreTest, FamilyDetailsNameTheMembersAndTheirStoreAccounts) {
    auto manager = pf::make<KRXParvelAccountManager>();
    bool answered;
    EXPECT_FALSE(fetch(manager, answered));  // nobody signed in
    EXPECT_TRUE(answered);

    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 1001));
    store.setScript(pf::Value::dictionary({{"family", pf::Value::dictionary(
        {{"status", 200}, {"members", pf::Value::array({pf::Value::dictionary({{"firstName", "Alice"}, {"linkedLumoraDSID", 1001},
                                                                               {"linkedLumoraZeltoID", "alice"}}),
                                                        pf::Value::dictionary({{"firstName", "Kid"}})})}})}}));
    auto details = fetch(manager, answered);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->statusCode(), 200);
    ASSERT_EQ(details->members().size(), 2u);
    EXPECT_EQ(details->members()[0].linkedLumoraZeltoID, "alice");
    EXPECT_FALSE(details->members()[1].linkedLumoraDSID);
    EXPECT_TRUE(manager->krx_isFamilyMember());
    EXPECT_TRUE(pf::make<KRXParvelAccountManager>()->krx_isFamilyMember()) << "known before a manager of its own asks";
    EXPECT_EQ(store.requestsTo("/familyDetails").back().header("X-Dsid"), "1001");

    store.setScript(pf::Value::dictionary({{"family", pf::Value::dictionary({{"status", 401}})}}));
    details = fetch(manager, answered);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->statusCode(), 401);
    EXPECT_TRUE(details->members().empty());
    EXPECT_FALSE(manager->krx_isFamilyMember());
}

}  // namespace
