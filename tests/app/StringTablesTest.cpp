#include "media/model/GXMediaType.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's own main bundle, as the build lays it out, answers the keys its screens ask in
// English (a missing table or key would answer the key itself).
TEST(ProgramStringTables, EnglishTextsShipForTheKeysTheScreensAsk) {
    vtest::TestRoot root;
    pf::Bundle::setMainBundlePath(VIMMERA_MAIN_BUNDLE);
    struct Case { const char* key; const char* english; };
    for (Case c : {Case{"loading", "Loading"}}) {
        EXPECT_EQ(GXLocalizedStringManager::accessibilityLocalizedStringForKey(c.key), c.english) << c.key;
    }
}

// The same bundle's localized data tables name only pictures the build draws, and each kind of
// item they give artwork to is a kind the box knows; songs (and items of no known kind) have
// artwork for the rows and for the previews.
TEST(ProgramPictureTables, EveryPictureTheLocalizedTablesNameIsDrawn) {
    vtest::TestRoot root;
    pf::Bundle::setMainBundlePath(VIMMERA_MAIN_BUNDLE);
    purgeCachedLocalizedWQUData();
    const pf::Value tables = dictionaryOfLocalizedWQUData();
    for (const char* table : {"MediaRatings", "StarRatings", "MediaTypeImages"}) {
        ASSERT_TRUE(tables[table].isDictionary()) << table << " is not shipped";
        for (const auto& [key, value] : tables[table].dictionaryValue()) {
            const std::string file = value.stringValue();
            const size_t dot = file.rfind('.');
            ASSERT_NE(dot, std::string::npos) << table << " " << key << ": " << file;
            EXPECT_NE(pathForImageOfType(*primaryResourceBundle(), file.substr(0, dot), file.substr(dot + 1)), "")
                << table << " " << key << ": " << file << " is not among the build's pictures";
        }
    }
    for (const auto& [key, value] : tables["MediaTypeImages"].dictionaryValue()) {
        // "KIND" or "KIND_SIZE".
        std::string kind = key;
        const size_t underscore = key.rfind('_');
        if (underscore != std::string::npos && underscore + 1 < key.size() &&
            key.find_first_not_of("0123456789", underscore + 1) == std::string::npos)
            kind = key.substr(0, underscore);
        EXPECT_NE(GXMediaType::typeForString(kind), GXMediaType::unknown()) << key << " names no kind";
    }
    for (GXImageSize size : {GXImageSizeThumbnail, GXImageSizeSmall, GXImageSizeMedium, GXImageSizeLarge}) {
        EXPECT_TRUE(GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::song().get(), size)) << size;
        EXPECT_TRUE(GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::unknown().get(), size)) << size;
    }
    pf::Bundle::setMainBundlePath("");
    purgeCachedLocalizedWQUData();
}

}  // namespace
