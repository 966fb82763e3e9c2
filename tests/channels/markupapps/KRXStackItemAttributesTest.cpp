/*
 * Checks that the attribute record starts out empty, stores values unchanged and copies by value.
 */
#include "channels/markupapps/KRXStackItemAttributes.h"

#include <gtest/gtest.h>

namespace {

// Exact comparison is enough here: 0.25, 0.5 and 1 have exact binary forms and the record does no
// arithmetic on them.
bool sameRect(const pf::Rect& a, const pf::Rect& b) { return a.origin == b.origin && a.size == b.size; }

TEST(KRXStackItemAttributes, AFreshRecordDrawsNothingAndSettersKeepWhatTheyAreGiven) {
    KRXStackItemAttributes attributes;
    EXPECT_EQ(attributes.imageAlpha(), 0.f);
    EXPECT_TRUE(sameRect(attributes.imageContentsRect(), pf::Rect(0, 0, 0, 0)));
    EXPECT_FALSE(attributes.flipHorizontally());
    EXPECT_FALSE(attributes.flipVertically());
    EXPECT_EQ(attributes.borderWidth(), 0.f);
    EXPECT_FALSE(attributes.borderColor());

    // No clamping: the drawer decides what an alpha above one means.
    attributes.setImageAlpha(1.5f);
    attributes.setImageContentsRect(pf::Rect(0.25, 0, 0.5, 1));
    attributes.setFlipVertically(true);
    // A negative width is kept too, so the record does not check ranges.
    attributes.setBorderWidth(-2);
    auto red = PFColor::colorWithRGBA(1, 0, 0, 1);
    attributes.setBorderColor(red);
    EXPECT_EQ(attributes.imageAlpha(), 1.5f);
    EXPECT_TRUE(sameRect(attributes.imageContentsRect(), pf::Rect(0.25, 0, 0.5, 1)));
    // Only the vertical flip was set, so this shows that the two flags are stored apart.
    EXPECT_FALSE(attributes.flipHorizontally());
    EXPECT_TRUE(attributes.flipVertically());
    EXPECT_EQ(attributes.borderWidth(), -2.f);
    EXPECT_EQ(attributes.borderColor(), red);

    // Copies are values: changing one leaves the other.
    KRXStackItemAttributes copy = attributes;
    // Clears an object reference and changes a plain number in the copy, so both kinds of field
    // are shown to be independent of the original.
    copy.setBorderColor(nullptr);
    copy.setImageAlpha(0.5f);
    EXPECT_EQ(attributes.borderColor(), red);
    EXPECT_EQ(attributes.imageAlpha(), 1.5f);
    EXPECT_FALSE(copy.borderColor());
}

}  // namespace
