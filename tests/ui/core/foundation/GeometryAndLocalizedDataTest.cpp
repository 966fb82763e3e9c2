#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GeometryGXAdditions.h"

#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

TEST(GeometryGXAdditions, MidpointIsTheMeanOfEachCoordinate) {
    EXPECT_EQ(GXMidpointBetweenPoints({0, 0}, {10, -4}), (pf::Point{5, -2}));
    EXPECT_EQ(GXMidpointBetweenPoints({1.5, 2}, {1.5, 3}), (pf::Point{1.5, 2.5}));
}

TEST(LocalizedWQUData, TheLocalizableEntryIsCachedUntilPurged) {
    ResourceBundleFixture bundle;
    purgeCachedLocalizedWQUData();
    EXPECT_TRUE(dictionaryOfLocalizedWQUData().isNull());
    const char* withoutEntry =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>other</key><string>x</string></dict></plist>";
    bundle.write("Localizable.plist", withoutEntry);
    EXPECT_TRUE(dictionaryOfLocalizedWQUData().isNull());

    bundle.write("Localizable.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>_LOCALIZABLE_</key>"
                 "<dict><key>Play</key><string>Lire</string></dict></dict></plist>");
    EXPECT_EQ(dictionaryOfLocalizedWQUData(), pf::Value::dictionary({{"Play", "Lire"}}));
    bundle.write("Localizable.plist", withoutEntry);
    EXPECT_EQ(dictionaryOfLocalizedWQUData()["Play"].stringValue(), "Lire");
    purgeCachedLocalizedWQUData();
    EXPECT_TRUE(dictionaryOfLocalizedWQUData().isNull());
}
