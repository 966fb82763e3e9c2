/*
 * Checks the layout configurations that the shared factory derives from markup: lockups, grids,
 * carousels, list items, banners and headers. Each test parses a document, picks an element and
 * asks the factory, which may take the answer from an enclosing collection or template instead of
 * the element itself. Results stay attached to elements of the document, so table-driven tests
 * parse a new document for each case to avoid reading an earlier result. Most expected sizes are
 * points, which is why a screen size is fixed before anything is measured.
 */
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"

#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXCarouselConfiguration.h"
#include "channels/markupapps/KRXDocumentBannerConfiguration.h"
#include "channels/markupapps/KRXGridConfiguration.h"
#include "channels/markupapps/KRXHeaderConfiguration.h"
#include "channels/markupapps/KRXListItemLockupConfiguration.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/LKCollectionElementUtils.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::findElement;
using vtest::markupDocument;
using vtest::ScreenSizeScope;

// There is one factory for the whole process, so tests stay independent through their separate
// documents, not through separate factories.
pf::Ref<KRXAppControlConfigurationFactory> factory() { return KRXAppControlConfigurationFactory::sharedInstance(); }

// The two lockups differ on purpose: the first has a two-line title and a subtitle, the second
// only a plain title. A configuration that covers the first one's texts even when asked for
// through the second must have looked at the whole shelf.
const char* kTwoLineShelf =
    "<stackTemplate><collectionList><shelf rowHeight=\"rh3\"><section>"
    "<lockup><img src=\"https://127.0.0.1/a.png\"/><title maxLines=\"2\">A</title><subtitle>S</subtitle></lockup>"
    "<lockup><img src=\"https://127.0.0.1/b.png\"/><title>B</title></lockup>"
    "</section></shelf></collectionList></stackTemplate>";

// Expected results in points for one screen size. The values for the smaller screen are two thirds
// of those for the larger: 348 becomes 232 and 216 becomes 144.
struct ScreenCase {
    double width, height;
    double boundingBox, imageHeight;
};

class KRXAppConfigurationScreens : public ::testing::TestWithParam<ScreenCase> {};

// The factory is asked through the second lockup, yet the title gets 2 lines and the subtitle 1,
// both from the first lockup. Reflection and title offset are fractions of the bounding box, so
// they are equal on both screens although the box itself shrinks.
TEST_P(KRXAppConfigurationScreens, ShelfLockupBoundingBoxAndFractionsFollowTheLongestTexts) {
    const ScreenCase screen = GetParam();
    ScreenSizeScope size(screen.width, screen.height);
    auto document = markupDocument(kTwoLineShelf);
    auto config = factory()->lockupConfigurationForViewElement(findElement(document, "lockup", 1));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->layout(), KRXAppLockupLayoutPoster);
    EXPECT_NEAR(config->imageHeight(), screen.imageHeight, 1e-3);
    EXPECT_NEAR(config->boundingBoxHeight(), screen.boundingBox, 1e-3);
    EXPECT_NEAR(config->reflectionAmount(), 84.0 / 348, 1e-5);
    // The one-point gap under the image is a screen point, so this fraction alone differs by screen.
    const double box = screen.boundingBox;
    // On the large screen this is 348 - 216 - 1 - 84 = 47 of 348, about 0.1351. On the small one
    // the gap stays 1 while the rest scales, giving 232 - 144 - 1 - 56 = 31 of 232, about 0.1336.
    // Scaling the gap too would break the second result.
    EXPECT_NEAR(config->reflectionBaseline(), (box - screen.imageHeight - 1 - config->reflectionHeight()) / box, 1e-5);
    if (screen.height == 1080) {
        EXPECT_NEAR(config->reflectionBaseline(), 47.0 / 348, 1e-5);
    }
    EXPECT_NEAR(config->titleOffset(), 80.0 / 348, 1e-5);
    EXPECT_EQ(config->titleConfiguration()->maxLines(), 2);
    EXPECT_EQ(config->subtitleConfiguration()->maxLines(), 1);
    // Neither image names a placeholder, so this is the fallback name.
    EXPECT_EQ(config->imageConfiguration()->defaultPlaceholder(), "pl2");
}

// The same row height that gives posters in a stack gives tiles in a gallery, and tiles have no
// reflection.
TEST_P(KRXAppConfigurationScreens, GalleryGridLockupsAreTilesSizedByTheirPlaceholder) {
    const ScreenCase screen = GetParam();
    ScreenSizeScope size(screen.width, screen.height);
    auto document = markupDocument(
        "<galleryTemplate><collectionList><grid rowHeight=\"rh3\"><section>"
        "<lockup><img src=\"https://127.0.0.1/a.png\" placeholder=\"resource://pl3\"/><title>A</title></lockup>"
        "</section></grid></collectionList></galleryTemplate>");
    auto config = factory()->lockupConfigurationForViewElement(findElement(document, "lockup"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->layout(), KRXAppLockupLayoutTile);
    EXPECT_EQ(config->reflectionHeight(), 0);
    EXPECT_EQ(config->reflectionAmount(), 0);
    // The width is cut to whole points on each screen separately: 216 x 1.3 = 280.8 gives 280, and
    // 144 x 1.3 = 187.2 gives 187. Scaling 280 by two thirds would give 186.67 and miss the
    // tolerance.
    EXPECT_NEAR(config->boundingBoxWidth(), screen.height == 1080 ? 280 : 187, 1e-3);
}

// The values follow the field order of ScreenCase: width, height, bounding box, image height.
INSTANTIATE_TEST_SUITE_P(Screens, KRXAppConfigurationScreens,
                         ::testing::Values(ScreenCase{1920, 1080, 348, 216}, ScreenCase{1280, 720, 232, 144}));

TEST(KRXAppConfiguration, ShelfWithoutRowHeightTakesItsPlaceholdersHeightAndColumns) {
    ScreenSizeScope size(1920, 1080);
    struct Case {
        const char* placeholder;
        const char* expectedPlaceholder;
        double imageHeight;
        int columns;
    } cases[] = {
        {"resource://pl1", "pl1", 266, 7},
        {"https://127.0.0.1/p.png", "pl2", 255, 6},
        {"resource://pl6", "pl6", 107, 5},
        {"resource://nothing", "nothing", 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placeholder);
        auto document = markupDocument(std::string("<stackTemplate><collectionList><shelf><section><lockup><img src=\"a.png\" placeholder=\"") +
                                       c.placeholder + "\"/></lockup></section></shelf></collectionList></stackTemplate>");
        auto shelf = pf::dynamicCast<LKCollectionElement>(findElement(document, "shelf"));
        ASSERT_TRUE(shelf);
        EXPECT_EQ(defaultPlaceholder(*shelf), c.expectedPlaceholder);
        EXPECT_EQ(defaultColumnCount(*shelf), c.columns);
        auto config = factory()->lockupConfigurationForViewElement(findElement(document, "lockup"));
        ASSERT_TRUE(config);
        EXPECT_NEAR(config->imageHeight(), c.imageHeight, 1e-3);
        EXPECT_EQ(config->imageConfiguration()->defaultPlaceholder(), c.expectedPlaceholder);
    }
}

// When the shelf names no row height, the images' own are used and the last lockup decides, even
// though the factory is asked through the first. The last one counts even if it names nothing: the
// placeholder then sets the height, and the row heights named by earlier lockups are ignored.
TEST(KRXAppConfiguration, ImageRowHeightDecidesWhenTheShelfNamesNoneAndTheLastItemWins) {
    ScreenSizeScope size(1920, 1080);
    // The document handle is local to this lambda while the configuration is returned, so the
    // checks read only values held by the configuration itself.
    auto configOf = [](const std::string& lockups) {
        auto document = markupDocument("<stackTemplate><collectionList><shelf><section>" + lockups +
                                       "</section></shelf></collectionList></stackTemplate>");
        return factory()->lockupConfigurationForViewElement(findElement(document, "lockup"));
    };
    const std::string styled =
        "<lockup><img src=\"a.png\" rowHeight=\"rh4\"/></lockup><lockup><img src=\"b.png\" rowHeight=\"rh8\"/></lockup>";
    auto config = configOf(styled);
    ASSERT_TRUE(config);
    EXPECT_NEAR(config->imageHeight(), 290, 1e-3);
    EXPECT_NEAR(config->reflectionHeight(), 81, 1e-3);
    // No titles or subtitles anywhere: nothing but the image and the margins.
    EXPECT_EQ(config->titleConfiguration()->maxLines(), 0);
    EXPECT_EQ(config->subtitleConfiguration()->maxLines(), 0);
    // Without any text lines the box is just the image plus margins of 16 and 12, together 318.
    EXPECT_NEAR(config->boundingBoxHeight(), 290 + 16 + 12, 1e-3);

    // A last item that names no row height leaves it to the placeholder, as if none had named one.
    auto unnamed = configOf(styled + "<lockup><img src=\"c.png\"/></lockup>");
    auto plain = configOf("<lockup><img src=\"a.png\"/></lockup><lockup><img src=\"c.png\"/></lockup>");
    ASSERT_TRUE(unnamed && plain);
    EXPECT_NEAR(unnamed->imageHeight(), plain->imageHeight(), 1e-3);
    EXPECT_NEAR(unnamed->reflectionHeight(), plain->reflectionHeight(), 1e-3);
    // Guards the two comparisons above: if the placeholder's height happened to be 290 as well,
    // they would pass even with the earlier row heights still in force.
    EXPECT_GT(std::abs(unnamed->imageHeight() - 290), 1);
}

// A carousel ignores the placeholder its images name. The markup asks for "pl1", whose image
// height is 266 in the shelf table above, but the result is "pl7" with 260, and the image
// configuration is told to insist on the default.
TEST(KRXAppConfiguration, CarouselAlwaysUsesTheCarouselPlaceholder) {
    ScreenSizeScope size(1920, 1080);
    auto document = markupDocument(
        "<showcaseTemplate><carousel><section><lockup><img src=\"a.png\" placeholder=\"resource://pl1\"/></lockup>"
        "</section></carousel></showcaseTemplate>");
    auto config = factory()->lockupConfigurationForViewElement(findElement(document, "lockup"));
    ASSERT_TRUE(config);
    EXPECT_NEAR(config->imageHeight(), 260, 1e-3);
    EXPECT_NEAR(config->reflectionHeight(), 56, 1e-3);
    EXPECT_TRUE(config->imageConfiguration()->mustUseDefaultPlaceholder());
    EXPECT_EQ(config->imageConfiguration()->defaultPlaceholder(), "pl7");
}

// The mode attribute is a list of words separated by spaces. Unknown words are dropped, repeated
// ones count once, and "showcase" stands for the coverflow layout. If nothing usable remains,
// coverflow is the fallback; this is logged only when words were given and none was valid, so an
// empty or missing attribute stays silent.
TEST(KRXAppConfiguration, ShowcaseCarouselLayoutsComeFromItsModes) {
    struct Case {
        const char* modes;
        std::vector<std::string> layouts;
        size_t logLines;
    } cases[] = {
        {" mode=\"bogus other\"", {KRXAppCarouselLayoutCoverflow}, 1},
        {" mode=\"\"", {KRXAppCarouselLayoutCoverflow}, 0},
        {"", {KRXAppCarouselLayoutCoverflow}, 0},
        {" mode=\"oneup showcase oneup\"", {KRXAppCarouselLayoutOneup, KRXAppCarouselLayoutCoverflow}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes);
        // A new capture for each case starts the line count at zero, and it must exist before the
        // factory is asked, since that is when the message is written.
        LogCapture log{"CPAPP"};
        auto document = markupDocument(std::string("<showcaseTemplate") + c.modes +
                                       " transition=\"2\"><carousel><lockup/></carousel></showcaseTemplate>");
        auto carousel = findElement(document, "carousel");
        auto config = factory()->carouselConfigurationForViewElement(carousel);
        ASSERT_TRUE(config);
        EXPECT_EQ(config->allowedLayouts(), c.layouts);
        EXPECT_EQ(config->oneupTransition(), 2u);
        // Asked again, through another element: the template's list is kept, not worked out anew.
        factory()->carouselConfigurationForViewElement(findElement(document, "lockup"));
        auto lines = log.linesOf("CPAPP");
        // The factory has been asked twice by now, so a single line for the invalid modes also
        // shows that the list was worked out once; a second evaluation would log again.
        EXPECT_EQ(lines.size(), c.logLines);
        if (c.logLines) {
            EXPECT_TRUE(log.contains(4, "CPAPP",
                                     "Showcase defaulting to coverflow; configured with invalid allowed modes: (\n    bogus,\n    other\n)"))
                << (lines.empty() ? "" : lines[0]);
        }
    }
}

// The row height follows the itemHeight name alone. Only "ih3" also sets a content height, 122,
// and its image takes the same height; the image width stays 0 in all the cases. An unknown name
// such as "ih9" gives a row height of 0, not an error.
TEST(KRXAppConfiguration, ListItemLockupRowsByItemHeight) {
    ScreenSizeScope size(1920, 1080);
    struct Case {
        const char* itemHeight;
        double row, content, imageHeight;
    } cases[] = {{"ih1", 78, 0, 0}, {"ih2", 113, 0, 0}, {"ih3", 147, 122, 122}, {"ih4", 158, 0, 0}, {"ih9", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemHeight);
        auto document = markupDocument(std::string("<listTemplate><list><section><listItemLockup itemHeight=\"") +
                                       c.itemHeight + "\"><title>T</title></listItemLockup></section></list></listTemplate>");
        auto config = factory()->listItemLockupConfigurationForViewElement(findElement(document, "listItemLockup"));
        ASSERT_TRUE(config);
        EXPECT_NEAR(config->boundingBoxHeight(), c.row, 1e-3);
        EXPECT_NEAR(config->contentHeight(), c.content, 1e-3);
        EXPECT_NEAR(config->imageConfiguration()->preferredSize().width, 0, 1e-3);
        EXPECT_NEAR(config->imageConfiguration()->preferredSize().height, c.imageHeight, 1e-3);
    }
}

// The grid's measures come from the enclosing template. The stack's row is the screen less 5
// percent on both sides: 1920 - 2 x 96 = 1728. The gallery's is 1920 - 2 x 128 = 1664, while its
// margin fraction of 0.067 would come to 128.64, so the row width can't be recomputed exactly from
// the margin. A list has a narrower row, no margin and no wrapping.
TEST(KRXAppConfiguration, GridMakersOfTheTemplates) {
    ScreenSizeScope size(1920, 1080);
    struct Case {
        const char* templateName;
        double rowWidth;
        float margin;
        bool wraps;
    } cases[] = {{"stackTemplate", 1728, 0.05f, true}, {"galleryTemplate", 1664, 0.067f, true}, {"listTemplate", 1198, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        const std::string name = c.templateName;
        auto document = markupDocument("<" + name + "><collectionList><grid><lockup/></grid></collectionList></" + name + ">");
        auto config = factory()->gridConfigurationForViewElement(findElement(document, "grid"));
        ASSERT_TRUE(config);
        EXPECT_NEAR(config->rowWidth(), c.rowWidth, 1e-3);
        EXPECT_FLOAT_EQ(config->marginProductWidth(), c.margin);
        EXPECT_EQ(config->allowsWrapping(), c.wraps);
    }
}

// Each template differs in its own way: the showcase alone refuses a banner, the list alone
// refuses buttons, and the gallery alone shows a divider. The line limit is shared by title,
// subtitle and subscript, and it is 0 only in a list. Banners have their own factory method,
// documentHeaderConfigurationForViewElement, separate from the one for collection headers.
TEST(KRXAppConfiguration, BannerMakersOfTheTemplates) {
    ScreenSizeScope size(1920, 1080);
    struct Case {
        const char* templateName;
        bool allowsBanner, allowsButtons, showsDivider;
        double bottomInset, marginWidth;
        int32_t textLines;
    } cases[] = {
        {"mainTemplate", true, true, false, 0, 0, -1},      {"showcaseTemplate", false, true, false, 0, 128, -1},
        {"stackTemplate", true, true, false, 88, 64, -1},   {"galleryTemplate", true, true, true, 75, 128, -1},
        {"listTemplate", true, false, false, 0, 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        const std::string name = c.templateName;
        auto document = markupDocument("<" + name + "><documentBanner><title>T</title></documentBanner></" + name + ">");
        auto config = factory()->documentHeaderConfigurationForViewElement(findElement(document, "documentBanner"));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->allowsBanner(), c.allowsBanner);
        EXPECT_EQ(config->allowsButtons(), c.allowsButtons);
        EXPECT_EQ(config->showsDivider(), c.showsDivider);
        EXPECT_NEAR(config->bannerBottomInset(), c.bottomInset, 1e-3);
        EXPECT_NEAR(config->overlayMarginWidth(), c.marginWidth, 1e-3);
        EXPECT_EQ(config->titleConfiguration()->maxLines(), c.textLines);
        EXPECT_EQ(config->subscriptConfiguration()->maxLines(), c.textLines);
        EXPECT_EQ(config->subtitleConfiguration()->maxLines(), c.textLines);
    }
}

// Headers are counted in document order, so 0 is the shelf's own and 1 the one inside its section.
// Both get the divider layout, but only the shelf's has a size, as wide as the stack's row of
// 1728; the section's size stays empty and its title alignment differs. Code that reads the size
// must expect the empty one.
TEST(KRXAppConfiguration, HeaderLayoutsByWhereTheHeaderSits) {
    ScreenSizeScope size(1920, 1080);
    auto document = markupDocument(
        "<stackTemplate><collectionList>"
        "<shelf><header><title>In list</title></header><section><header><title>Sec</title></header><lockup/></section></shelf>"
        "</collectionList></stackTemplate>");
    auto shelfHeader = factory()->headerConfigurationForViewElement(findElement(document, "header", 0));
    ASSERT_TRUE(shelfHeader);
    EXPECT_EQ(shelfHeader->allowedLayouts(), std::vector<std::string>{KRXAppHeaderLayoutDivider});
    EXPECT_NEAR(shelfHeader->size().width, 1728, 1e-3);
    EXPECT_NEAR(shelfHeader->size().height, 69, 1e-3);
    EXPECT_EQ(shelfHeader->defaultTitleAlignment(), 0);
    EXPECT_EQ(shelfHeader->titleConfiguration()->maxLines(), 1);
    EXPECT_EQ(shelfHeader->titleConfiguration()->defaultAttributes()[GXFontPointSizeKey].doubleValue(), 22);

    auto sectionHeader = factory()->headerConfigurationForViewElement(findElement(document, "header", 1));
    ASSERT_TRUE(sectionHeader);
    EXPECT_EQ(sectionHeader->allowedLayouts(), std::vector<std::string>{KRXAppHeaderLayoutDivider});
    EXPECT_EQ(sectionHeader->defaultTitleAlignment(), 2);
    EXPECT_EQ(sectionHeader->size(), pf::Size());

    // The same header markup gets another layout in a carousel or a list, because the collection
    // and template around it decide and not the header itself.
    auto showcase = markupDocument("<showcaseTemplate><carousel><header><title>T</title></header><lockup/></carousel></showcaseTemplate>");
    auto carouselHeader = factory()->headerConfigurationForViewElement(findElement(showcase, "header"));
    ASSERT_TRUE(carouselHeader);
    EXPECT_EQ(carouselHeader->allowedLayouts(), std::vector<std::string>{KRXAppHeaderLayoutShowcase});
    EXPECT_EQ(carouselHeader->descriptionConfiguration()->maxLines(), 4);

    auto list = markupDocument("<listTemplate><list><header><title>T</title></header><section><listItemLockup/></section></list></listTemplate>");
    auto listHeader = factory()->headerConfigurationForViewElement(findElement(list, "header"));
    ASSERT_TRUE(listHeader);
    EXPECT_EQ(listHeader->allowedLayouts(), std::vector<std::string>{KRXAppHeaderLayoutMain});
}

// The configuration belongs to the shelf, stored under the key "LockupConfiguration", and its
// lockups share that one object. A change made through one lockup therefore shows in the others,
// and the lockup that was asked stores nothing itself.
TEST(KRXAppConfiguration, ConfigurationsAreKeptOnTheElementThatMadeThem) {
    ScreenSizeScope size(1920, 1080);
    auto document = markupDocument(kTwoLineShelf);
    auto first = findElement(document, "lockup", 0);
    auto second = findElement(document, "lockup", 1);
    auto config = factory()->lockupConfigurationForViewElement(first);
    ASSERT_TRUE(config);
    EXPECT_EQ(factory()->lockupConfigurationForViewElement(first), config);
    EXPECT_EQ(factory()->lockupConfigurationForViewElement(second), config);
    EXPECT_EQ(findElement(document, "shelf")->objectForKeyedSubscript("LockupConfiguration").objectValue(), config);
    EXPECT_TRUE(first->objectForKeyedSubscript("LockupConfiguration").isNull());
    // Computing again on each request changes nothing.
    EXPECT_NEAR(config->boundingBoxHeight(), 348, 1e-3);

    // Grid configurations are found the same way: a shelf has one too, and asking through a lockup
    // inside it returns the identical object.
    auto grid = factory()->gridConfigurationForViewElement(findElement(document, "shelf"));
    EXPECT_EQ(factory()->gridConfigurationForViewElement(first), grid);
}

// The dialog template has no collection and no banner, so each lookup ends with null instead of a
// default configuration. A null element is accepted and also gives null, so callers have to check
// the result before using it.
TEST(KRXAppConfiguration, NothingOnTheWayMakesNoConfiguration) {
    auto document = markupDocument("<dialogTemplate><title>T</title></dialogTemplate>");
    auto title = findElement(document, "title");
    EXPECT_FALSE(factory()->lockupConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->headerConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->gridConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->carouselConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->documentHeaderConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->listItemLockupConfigurationForViewElement(title));
    EXPECT_FALSE(factory()->lockupConfigurationForViewElement(nullptr));
}

}  // namespace
