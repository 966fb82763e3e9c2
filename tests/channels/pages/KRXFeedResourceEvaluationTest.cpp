#include "merchants/KRXDictionaryFeedResource.h"
#include "channels/pages/KRXFeedResourceEvaluation.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class KRXFeedResourceEvaluationTest : public ::testing::Test {
protected:
    LogCapture log{"FEED_PARSER"};
    pf::Ref<KRXDictionaryFeedResource> resource = pf::make<KRXDictionaryFeedResource>();
    pf::Ref<KRXEvaluation> evaluation = pf::make<KRXFeedResourceEvaluation>();

    pf::Value userInfo(pf::Value arguments, bool withResource = true) {
        pf::Value info = pf::Value::dictionary({{kKRXEvaluationArgumentsKey, std::move(arguments)}});
        if (withResource) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(resource)), kKRXEvaluationFeedResourceKey);
        return info;
    }
    pf::Value named(const char* name) { return userInfo(pf::Value::array({pf::Value(name)})); }
};

}  // namespace

TEST_F(KRXFeedResourceEvaluationTest, ComparesResourceOnTheLeftWithValuesOfItsKind) {
    resource->setFeedResourceNamed(pf::Value("abc"), "s");
    resource->setFeedResourceNamed(pf::Value("b"), "b");
    resource->setFeedResourceNamed(pf::Value(5), "five");
    resource->setFeedResourceNamed(pf::Value(pf::Date(100.0)), "date");
    EXPECT_TRUE(evaluation->eqUserInfo(pf::Value("abc"), named("s")));
    EXPECT_FALSE(evaluation->neqUserInfo(pf::Value("abc"), named("s")));
    EXPECT_TRUE(evaluation->gteUserInfo(pf::Value("a"), named("b")));
    EXPECT_FALSE(evaluation->ltUserInfo(pf::Value("a"), named("b")));
    EXPECT_TRUE(evaluation->ltUserInfo(pf::Value(7.5), named("five")));
    EXPECT_TRUE(evaluation->gtUserInfo(pf::Value(4), named("five")));
    EXPECT_TRUE(evaluation->lteUserInfo(pf::Value(5), named("five")));
    EXPECT_TRUE(evaluation->gtUserInfo(pf::Value(pf::Date(99.0)), named("date")));
    EXPECT_TRUE(evaluation->eqUserInfo(pf::Value(pf::Date(100.0)), named("date")));
    EXPECT_TRUE(log.linesOf("FEED_PARSER").empty());
}

TEST_F(KRXFeedResourceEvaluationTest, DifferentKindsAndUncomparableKindsFail) {
    resource->setFeedResourceNamed(pf::Value(5), "five");
    resource->setFeedResourceNamed(pf::Value::array({1}), "list");
    EXPECT_FALSE(evaluation->gteUserInfo(pf::Value("5"), named("five")));
    EXPECT_TRUE(log.contains(3, "FEED_PARSER",
                             "Cannot compare feed resource (number) and value (string) because they are different types."));
    log.clear();
    EXPECT_FALSE(evaluation->eqUserInfo(pf::Value::array({1}), named("list")));
    EXPECT_TRUE(evaluation->neqUserInfo(pf::Value::array({1}), named("list")));
    EXPECT_TRUE(log.linesOf("FEED_PARSER").empty()) << "two arrays fail without a word";
    EXPECT_TRUE(evaluation->neqUserInfo(pf::Value("x"), named("missing")));
}

TEST_F(KRXFeedResourceEvaluationTest, BadArgumentsAndMissingResourceAreLogged) {
    resource->setFeedResourceNamed(pf::Value("v"), "a");
    struct Case {
        pf::Value info;
        int level;
        std::string line;
    } cases[] = {
        {userInfo(pf::Value::array({pf::Value("a"), pf::Value("b")})), 3, "Evaluator expected 1 argument for the resource name got none."},
        {userInfo(pf::Value::array()), 3, "Evaluator expected 1 argument for the resource name got none."},
        {userInfo(pf::Value::array({pf::Value(3)})), 3, "Evaluator expected resource name to be a string but got a number"},
        {userInfo(pf::Value::array({pf::Value("a")}), false), 4, "Evaluator expected a feed resource in userInfo but got none."},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(evaluation->existsWithUserInfo(c.info)) << c.line;
        EXPECT_TRUE(log.contains(c.level, "FEED_PARSER", c.line)) << c.line;
    }
    pf::Value notAResource = userInfo(pf::Value::array({pf::Value("a")}), false);
    notAResource.setObjectForKey(pf::Value(pf::Ref<pf::Object>(evaluation)), kKRXEvaluationFeedResourceKey);
    EXPECT_FALSE(evaluation->existsWithUserInfo(notAResource));
    EXPECT_TRUE(evaluation->existsWithUserInfo(named("a")));
}

TEST(KRXEvaluation, ResourceComparisonIsRegisteredByTheCatalogAgentsFirstUse) {
    (void)KRXMusicStoreCatalogAgent::catalogHandler();
    pf::Ref<KRXEvaluation> evaluation = KRXEvaluation::evaluationForName("resource");
    EXPECT_TRUE(pf::dynamicCast<KRXFeedResourceEvaluation>(evaluation));
    EXPECT_FALSE(KRXEvaluation::evaluationForName("no-such-kind"));
    auto plain = pf::make<KRXEvaluation>();
    EXPECT_FALSE(plain->eqUserInfo(pf::Value(1), pf::Value()));
    EXPECT_FALSE(plain->existsWithUserInfo(pf::Value()));
}
