/*
 * Checks that an error's title and failure reason are looked up in two strings tables under its
 * decimal code and merged with the caller's user info. The tables are written and the string cache
 * is cleared before any error is made.
 */
#include "ui/core/foundation/ErrorGXAdditions.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

TEST(ErrorGXAdditions, TextsComeFromTheErrorTablesByDecimalCode) {
    ResourceBundleFixture bundle;
    bundle.write("en.lproj/GXErrorTitles.strings", "\"1100\" = \"Restricted\";\n\"350\" = \"350\";");
    bundle.write("en.lproj/GXErrorFailureReasons.strings", "\"1100\" = \"Parental controls\";");
    GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());

    // The caller's entries win: "Mine" replaces the table's "Parental controls", while the title,
    // which the caller did not give, comes from the table and "extra" is kept.
    auto restricted = errorWithGXErrorUserInfo(kGXErrorRestrictedByParentalControls,
                                               pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "Mine"}, {"extra", 1}}));
    EXPECT_EQ(restricted->domain(), "GexloErrors");
    EXPECT_EQ(restricted->code(), 1100);
    EXPECT_EQ(restricted->userInfo(), pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, "Restricted"},
                                                             {pf::PFLocalizedFailureReasonErrorKey, "Mine"},
                                                             {"extra", 1}}));

    // No entries, or a text equal to its key, leave the texts out.
    EXPECT_EQ(errorWithGXError(kGXErrorNoContent)->userInfo(), pf::Value::dictionary());
    EXPECT_EQ(errorWithGXError(kGXErrorNoRemoteContent)->userInfo(), pf::Value::dictionary());
}
