#include "channels/script/KRXJSStorage.h"

#include "tests/channels/script/ScriptTestSupport.h"

using namespace vtest;

namespace {

class KRXJSStorageTest : public ScriptContextTest {
protected:
    std::string raised(const pf::Ref<KRXJSContext>& context, const std::string& statement) {
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
};

}  // namespace

TEST_F(KRXJSStorageTest, LocalValuesOutliveTheContextAndTheMerchantObject) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.localStorage.k = 5; krx.localStorage.setItem('list', [1, {a: 'b'}]); krx.localStorage.flag = true;"));
    EXPECT_EQ(json(context, "[krx.localStorage.getItem('k'), krx.localStorage.k, krx.localStorage.list, krx.localStorage.flag]"),
              R"([5,5,[1,{"a":"b"}],true])");
    EXPECT_EQ(json(context, "krx.localStorage.never"), "undefined");
    EXPECT_EQ(json(context, "krx.localStorage.getItem('never')"), "null");

    // A later visit reads the channel's preference file afresh.
    auto again = make(3, makeScriptMerchant("m"));
    EXPECT_EQ(json(again, "[krx.localStorage.getItem('k'), krx.localStorage.list[1].a]"), R"([5,"b"])");
    ASSERT_TRUE(run(again, "krx.localStorage.removeItem('k')"));
    EXPECT_EQ(json(context, "krx.localStorage.k"), "undefined");
    EXPECT_EQ(raised(context, "krx.localStorage.clear(1)"), "\"Storage.clear called with incorrect number of arguments\"");
    EXPECT_EQ(json(context, "krx.localStorage.flag"), "true") << "a refused clear keeps the data";
    ASSERT_TRUE(run(context, "krx.localStorage.clear()"));
    EXPECT_EQ(json(again, "[typeof krx.localStorage.flag, typeof krx.localStorage.list]"), R"(["undefined","undefined"])");
}

TEST_F(KRXJSStorageTest, AKeyTheChannelFixesKeepsItsValue) {
    auto fixed = makeScriptMerchant("fixed", pf::Value::dictionary({{"feed-resources", pf::Value::dictionary({{"region", "eu"}})}}));
    auto context = make(1, fixed);
    ASSERT_TRUE(run(context, "krx.localStorage.setItem('region', 'us'); krx.localStorage.other = 'x';"));
    EXPECT_EQ(json(context, "[krx.localStorage.getItem('region'), krx.localStorage.region, krx.localStorage.other]"),
              R"(["eu","eu","x"])");
}

TEST_F(KRXJSStorageTest, SessionValuesLiveAsLongAsTheSession) {
    auto context = make(2);
    ASSERT_TRUE(run(context, "krx.sessionStorage.k = 5;"));
    auto page = make(1);
    EXPECT_EQ(json(page, "krx.sessionStorage.getItem('k')"), "5");
    EXPECT_EQ(json(page, "krx.localStorage.k"), "undefined") << "the two stores are apart";
    merchant->sessionResource()->clearFeedResources();
    EXPECT_EQ(json(context, "krx.sessionStorage.k"), "undefined");
}

TEST_F(KRXJSStorageTest, WrongCallsRaiseAndChangeNothing) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.localStorage.kept = 1;"));
    const std::pair<const char*, const char*> cases[] = {
        {"krx.localStorage.getItem()", "Storage.getItem did not receive 1 argument"},
        {"krx.localStorage.getItem(null)", "Storage.getItem received nil key"},
        {"krx.localStorage.setItem('k')", "Storage.setItem did not receive 2 arguments"},
        {"krx.localStorage.setItem(undefined, 1)", "Storage.setItem received nil key"},
        {"krx.localStorage.setItem('k', function(){})", "Storage.setItem attempted to set unsupported object type as item value"},
        {"krx.localStorage.removeItem()", "Storage.removeItem did not receive 1 argument"},
        {"krx.localStorage.removeItem(null)", "Storage.removeItem received nil key"},
        {"krx.localStorage.f = function(){}", "Cannot store javascript object specified for key f"},
        {"krx.localStorage.getItem = 1", "cannot overwrite property Storage.getItem"},
        {"krx.sessionStorage.clear = 1", "cannot overwrite property Storage.clear"},
    };
    for (const auto& [statement, message] : cases) EXPECT_EQ(raised(context, statement), std::string("\"") + message + "\"") << statement;
    EXPECT_EQ(json(context, "[typeof krx.localStorage.k, typeof krx.localStorage.f, krx.localStorage.kept, typeof krx.localStorage.getItem]"),
              R"(["undefined","undefined",1,"function"])");
}
