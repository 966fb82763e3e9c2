/*
 * Checks the table that gives each named picture a role, and the drawer that turns the two into
 * PNG files. The fixture reads the shipped names and roles and joins them into a list of pictures,
 * which its tests draw, measure and compare with the files in the build's folder. The remaining
 * tests need no shipped table: one feeds small hand-made files to the same readers, the other
 * checks the contrast of the palette's colours. Drawing depends on the icon theme installed on the
 * machine.
 */
#include "tools/drawpictures/PictureDrawer.h"
#include "tools/drawpictures/PictureTable.h"
#include "ui/core/theme/GXPalette.h"

#include "VimmeraBuildPaths.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The font caches the badges' texts fill, given back at the end as the drawer gives them back.
class FontCacheRelease : public testing::Environment {
public:
    void TearDown() override {
        // Cairo goes first because its caches still hold fontconfig objects; FcFini expects those
        // to have been let go.
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it, so nothing here may.
testing::Environment* const kFontCacheRelease = testing::AddGlobalTestEnvironment(new FontCacheRelease);

const std::string kNames = VIMMERA_SOURCE_RESOURCES "/placeholders.txt";
const std::string kRoles = VIMMERA_SOURCE_RESOURCES "/PictureRoles.txt";
const std::string kIcons = "/usr/share/icons/Adwaita/scalable";

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

class PictureTableTest : public testing::Test {
protected:
    // All three steps add to the same error list, so a test that looks at it sees bad names, bad
    // rows and names without a role together.
    void SetUp() override {
        names = pictures::readPictureNames(kNames, errors);
        roles = pictures::readPictureRoles(kRoles, errors);
        // Each picture points at its role inside the roles vector, so that vector must not be
        // changed or moved once the list is made.
        list = pictures::picturesForNames(names, roles, errors);
    }
    std::vector<std::string> errors;
    std::vector<pictures::PictureName> names;
    std::vector<pictures::PictureRole> roles;
    std::vector<pictures::Picture> list;
    pictures::PictureDrawer drawer{kIcons};
};

// What a picture holds: how much of it is covered, and in how many colours.
struct Coverage {
    size_t covered = 0, pixels = 0;
    std::set<uint32_t> colours;
};

// Expects a surface of four bytes a pixel with alpha in the top byte. Rows are found by the
// stride, which may be wider than the pixels need. A pixel counts as covered as soon as it has
// some alpha, so soft edges count too.
Coverage coverage(cairo_surface_t* surface) {
    Coverage c;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            ++c.pixels;
            if (pixel >> 24) ++c.covered;
            // Stops collecting at 64 colours, which bounds the work on large pictures: a size
            // below 64 is the exact count, and 64 means at least that many.
            if (c.colours.size() < 64) c.colours.insert(pixel);
        }
    }
    return c;
}

// A file that is missing gives no bytes, so comparing it with a drawing fails without a separate
// check that it exists.
std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(PictureTableTest, EveryNameHasARoleAndASizeAndEveryRowIsGoodAndUsed) {
    // Guards the loops below, which would pass without checking anything if the names could not be
    // read.
    ASSERT_GT(names.size(), 400u);
    EXPECT_EQ(joined(errors), "") << "every name of placeholders.txt needs a row in PictureRoles.txt";
    std::set<const pictures::PictureRole*> used;
    for (const auto& picture : list) used.insert(picture.role);
    for (const auto& role : roles) {
        EXPECT_EQ(drawer.check(role), "") << "PictureRoles.txt:" << role.line << " " << role.pattern;
        // A row no name reaches is a misspelt pattern or a picture no longer named.
        EXPECT_TRUE(used.count(&role)) << "PictureRoles.txt:" << role.line << " " << role.pattern << " names nothing";
    }
}

TEST_F(PictureTableTest, EveryPictureIsDrawnAtBothSizesTheSameBytesEachTime) {
    for (const auto& picture : list) {
        for (int lines : {720, 1080}) {
            SCOPED_TRACE(picture.name.name + " at " + std::to_string(lines));
            std::string error;
            auto surface = drawer.draw(picture, lines, error);
            ASSERT_TRUE(surface) << error;
            EXPECT_EQ(cairo_image_surface_get_width(surface.get()), picture.pixelWidth(lines));
            EXPECT_EQ(cairo_image_surface_get_height(surface.get()), picture.pixelHeight(lines));
            Coverage c = coverage(surface.get());
            // A picture with the role "clear" is meant to be empty, so it is the one kind allowed
            // to cover nothing.
            if (picture.role->role != "clear") {
                EXPECT_GT(c.covered, 0u) << "nothing drawn";
            }
            // Drawn again by the same drawer, so anything it carries over from one drawing to the
            // next shows up as a difference in the encoded bytes.
            auto again = drawer.draw(picture, lines, error);
            ASSERT_TRUE(again);
            EXPECT_EQ(pictures::encodePNG(surface.get()), pictures::encodePNG(again.get()));
        }
    }
    // 1080-line pictures are one and a half times the 720-line ones.
    pictures::Picture movies;
    for (const auto& p : list)
        if (p.name.name == "com_zelto_dorvane_appliance_movies") movies = p;
    ASSERT_TRUE(movies.role);
    // 188 times 1.5 is 282, the width at 1080 lines.
    EXPECT_EQ(movies.pixelWidth(720), 188);
    EXPECT_EQ(movies.pixelWidth(1080), 282);
    EXPECT_EQ(movies.pixelHeight(1080), 159);
}

// The build's folder holds what the table draws now, not a picture an older drawer left (the
// colour tiles the build drew before, kept because a file of that name existed).
TEST_F(PictureTableTest, TheBuildsPicturesAreTheTablesDrawings) {
    const std::filesystem::path folder = VIMMERA_BUILT_RESOURCES "/NewUI";
    for (const auto& picture : list) {
        for (int lines : {720, 1080}) {
            std::string error;
            auto surface = drawer.draw(picture, lines, error);
            ASSERT_TRUE(surface) << error;
            const auto path = folder / pictures::pictureFile(picture, lines);
            // Compared inside EXPECT_TRUE so that a failure prints the path and not two whole
            // files of bytes.
            EXPECT_TRUE(fileBytes(path) == pictures::encodePNG(surface.get())) << path << " is not the table's drawing";
        }
    }
}

TEST_F(PictureTableTest, IconsAreGlyphsInTheTextColourAndShapesAreNotTiles) {
    for (const auto& picture : list) {
        SCOPED_TRACE(picture.name.name);
        std::string error;
        auto surface = drawer.draw(picture, 720, error);
        ASSERT_TRUE(surface) << error;
        Coverage c = coverage(surface.get());
        const std::string& role = picture.role->role;
        // A glyph on a plate has a filled background by design, so the limit on coverage applies
        // to those without one.
        if (role == "glyph" && picture.role->argument("plate", "none") == "none") {
            // A glyph leaves its background clear: a shape, not a filled box.
            EXPECT_LT(c.covered, c.pixels * 9 / 10);
            if (!picture.role->arguments.count("color")) {
                // In the text colour: every solid pixel is the palette's text.
                const auto text = gxpalette::kText;
                // Builds the palette's text colour as an opaque pixel, alpha in the top byte, then
                // red, green and blue. Adding 0.5 rounds to the nearest step: a channel of 0.5
                // becomes 128, not 127.
                const uint32_t solid = 0xff000000u | uint32_t(text.red * 255 + 0.5) << 16 |
                                       uint32_t(text.green * 255 + 0.5) << 8 | uint32_t(text.blue * 255 + 0.5);
                for (uint32_t pixel : c.colours) {
                    // Only fully opaque pixels are compared. Cairo stores colours multiplied by
                    // their alpha, so the soft edge of a glyph in the right colour still has other
                    // values.
                    if (pixel >> 24 == 0xff) {
                        EXPECT_EQ(pixel, solid) << std::hex << pixel;
                    }
                }
            }
        }
        if (role == "glyph" || role == "badge" || role == "text" || role == "stars") {
            // Anti-aliased edges: more than a tile's fill and border.
            EXPECT_GT(c.colours.size(), 3u);
        }
    }
}

// Each appliance, and the poster placeholders, show what they stand for.
TEST_F(PictureTableTest, IconsAreChosenByMeaning) {
    struct Case {
        const char* name;
        const char* icon;
    };
    const Case cases[] = {
        {"com_zelto_dorvane_appliance_movies", "mimetypes/video-x-generic"},
        {"com_zelto_dorvane_appliance_tv", "devices/tv"},
        {"com_zelto_dorvane_appliance_music", "emblems/emblem-music"},
        {"com_zelto_dorvane_appliance_computers", "places/network-workgroup"},
        {"com_zelto_dorvane_appliance_settings", "emblems/emblem-system"},
        {"MusicPlaceholder", "emblems/emblem-music"},
        {"TVShowPlaceholder", "devices/tv"},
        {"StoreRentalPlaceholder", "mimetypes/video-x-generic"},
        {"Play", "actions/media-playback-start"},
        {"Pause", "actions/media-playback-pause"},
        {"ErrorTriangle_v1", "status/dialog-warning"},
    };
    for (const Case& c : cases) {
        const auto* role = pictures::roleForName(roles, c.name);
        ASSERT_TRUE(role) << c.name;
        EXPECT_EQ(role->role, "glyph") << c.name;
        // Compares the icon named in the table, not the drawn pixels, so a wrong choice is
        // reported by name.
        EXPECT_EQ(role->argument("icon"), c.icon) << c.name;
    }
}

TEST(PictureTable, PatternsAndBadLines) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star stands for any run of characters and a question mark for exactly one, so
    // "Regulatory?" refuses "Regulatory12". The pattern has to cover the whole name: "abxbyd" fits
    // "a*b*c" up to its last letter and is refused for that.
    const Case cases[] = {{"Cursor_*_5px", "Cursor_UpperLEFT_5px", true}, {"Cursor_*_5px", "Cursor_UpperLEFT_12px", false},
                          {"Regulatory?", "Regulatory2", true},          {"Regulatory?", "Regulatory12", false},
                          {"*Shadow*Left", "GrayShadowTopLeft", true},   {"a*b*c", "abxbyc", true},
                          {"a*b*c", "abxbyd", false},                    {"exact", "exact", true},
                          {"", "x", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::patternMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }

    const auto folder = std::filesystem::path(testing::TempDir()) / "picture-table";
    std::filesystem::create_directories(folder);
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the readers open it.
        std::ofstream(folder / "names.txt") << "# a comment\nGood 10 20\nWidthOnly 10\n../escape\nratings/us-x 8 8\nBadSize 0 4\nNoRow\n";
        std::ofstream(folder / "roles.txt") << "Good dot\nWidthOnly\nratings/* badge text=G_x size=bad\n"
                                               "ratings/* badge text=G_x\n";
    }
    std::vector<std::string> errors;
    auto names = pictures::readPictureNames((folder / "names.txt").string(), errors);
    auto roles = pictures::readPictureRoles((folder / "roles.txt").string(), errors);
    // Good, ratings/us-x and NoRow are kept, as a name may come without a size. A width alone, a
    // path that climbs out of the folder and a zero width are refused.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].folder, "ratings");
    EXPECT_EQ(names[1].file, "us-x");
    ASSERT_EQ(roles.size(), 2u);
    // An underscore in an argument is read as a space, since spaces separate the arguments.
    EXPECT_EQ(roles[1].argument("text"), "G x");
    // Three refused names and two refused rows: the one without a role and the one with a bad
    // size.
    EXPECT_EQ(errors.size(), 5u) << joined(errors);
    errors.clear();
    // NoRow was a good line by itself; it fails only here, where names meet roles, and is left out
    // of the list while the other two keep their order.
    auto list = pictures::picturesForNames(names, roles, errors);
    EXPECT_EQ(list.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"NoRow\" has no role"), std::string::npos) << errors[0];
    EXPECT_EQ(pictures::pictureFile(list[1], 1080), "ratings/us-x@1080.png");

    pictures::PictureDrawer drawer(kIcons);
    // Built by hand instead of read from a file, so check() is tried on its own, and each message
    // must name what is wrong.
    pictures::PictureRole bad;
    bad.role = "glyph";
    bad.arguments = {{"icon", "devices/no-such-glyph"}};
    EXPECT_NE(drawer.check(bad).find("no-such-glyph"), std::string::npos);
    bad.arguments = {{"icon", "devices/tv"}, {"color", "mauve"}};
    EXPECT_NE(drawer.check(bad).find("not a colour"), std::string::npos);
    // The bad colour is still set, so this also shows that an unknown role is reported in spite of
    // other mistakes.
    bad.role = "tile";
    EXPECT_NE(drawer.check(bad).find("no role"), std::string::npos);
}

// Text on every background of the palette stays readable from across a room.
TEST(Palette, EveryTextColourOnItsBackgroundKeepsTheContrastWcagAsks) {
    // The ratio adds 0.05 to both luminances: white on black is 1.05 / 0.05 = 21, the largest
    // there is, and a colour on itself gives 1, the smallest.
    EXPECT_NEAR(gxpalette::contrastRatio({1, 1, 1}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(gxpalette::contrastRatio({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}), 1.0, 1e-9);
    // Whichever comes first.
    EXPECT_DOUBLE_EQ(gxpalette::contrastRatio({0, 0, 0}, {1, 1, 0}), gxpalette::contrastRatio({1, 1, 0}, {0, 0, 0}));
    for (const auto& pair : gxpalette::kTextOnBackgrounds)
        EXPECT_GE(gxpalette::contrastRatio(pair.foreground, pair.backdrop), gxpalette::kMinimumTextContrast)
            << pair.text << " on " << pair.background;
}
