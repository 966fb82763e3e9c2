#include "ui/core/text/GXFontCache.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "tests/ui/doubles/LogRecorder.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

// The search ends at the first size, stepping by 2 points from the target, whose box crosses it.
void expectBoxCrossesTargetAtStep(const pf::Font& font, double target) {
    double box = font.boundingBoxHeight();
    auto up = pf::Font::fontWithName(font.name(), font.pointSize() + 2);
    auto down = pf::Font::fontWithName(font.name(), font.pointSize() - 2);
    EXPECT_TRUE((box <= target && up->boundingBoxHeight() > target) ||
                (box >= target && down->boundingBoxHeight() < target))
        << "size " << font.pointSize() << " box " << box << " target " << target;
}

class GXFontCacheTest : public testing::Test {
protected:
    void SetUp() override { cache->setDisplaySize({1280, 720}); }
    void TearDown() override { cache->setDisplaySize({1280, 720}); }
    static pf::Value attributes(const std::string& face, double size) {
        return pf::Value::dictionary({{GXFontNameKey, face}, {GXFontPointSizeKey, size}});
    }
    pf::Ref<GXFontCache> cache = GXFontCache::sharedInstance();
};

}  // namespace

TEST_F(GXFontCacheTest, SameFaceAndSizeGiveTheSameFontUntilTheDisplayChanges) {
    auto first = cache->_createFontForAttributes(attributes("HelveticaNeue", 27));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->pointSize(), 27);  // the design size at 720
    EXPECT_EQ(cache->_createFontForAttributes(attributes("HelveticaNeue", 27)), first);
    cache->setDisplaySize({1280, 720});
    EXPECT_EQ(cache->_createFontForAttributes(attributes("HelveticaNeue", 27)), first);
    cache->setDisplaySize({1920, 1080});
    auto scaled = cache->_createFontForAttributes(attributes("HelveticaNeue", 27));
    ASSERT_TRUE(scaled);
    EXPECT_NE(scaled, first);
    expectBoxCrossesTargetAtStep(*scaled, float(1080 * (first->boundingBoxHeight() / 720)));
    EXPECT_EQ(cache->_createFontForAttributes(pf::Value::dictionary({{GXFontNameKey, "X"}})),
              nullptr);
}

TEST_F(GXFontCacheTest, AnUnknownFaceFallsBackWithALogLine) {
    LogRecorder log("GXLog");
    auto font = cache->_createFontForAttributes(attributes("NoSuchFace", 20));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "HelveticaNeue");
    EXPECT_EQ(log.messagesStartingWith("GXFontCache"),
              std::vector<std::string>{
                  "GXFontCache: Could not find font named NoSuchFace - falling back to HelveticaNeue"});
}

TEST_F(GXFontCacheTest, RowHeightSearchReachesTheTargetAndStopsShrinkingAtOnePoint) {
    auto font = cache->createFontForRowHeightFontName(60, "HelveticaNeue");
    ASSERT_TRUE(font);
    expectBoxCrossesTargetAtStep(*font, 60);
    auto tiny = cache->createFontForRowHeightFontName(0.3f, "HelveticaNeue");
    ASSERT_TRUE(tiny);
    EXPECT_GE(tiny->pointSize(), 1);
}

TEST_F(GXFontCacheTest, RealFontsAreAddedToRunsThatNameAFace) {
    auto text = pf::AttributedString::withString("Title body", attributes("HelveticaNeue-Medium", 30));
    text->setAttributesInRange(pf::Value::dictionary(), 6, 4);
    auto resolved = cache->addRealFontsToAttributedString(*text);
    EXPECT_TRUE(resolved->attributesAtIndex(0)[pf::kTextFontAttribute].objectValueAs<pf::Font>());
    EXPECT_TRUE(resolved->attributesAtIndex(7)[pf::kTextFontAttribute].isNull());
    EXPECT_TRUE(text->attributesAtIndex(0)[pf::kTextFontAttribute].isNull());  // a copy
}
