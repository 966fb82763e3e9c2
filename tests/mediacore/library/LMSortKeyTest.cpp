/*
 * Checks how a track's sort texts are worked out from its display texts: leading marks and a
 * prefix such as "The " are stripped, and the rest goes into one of the track's sort slots. A
 * state per slot sits in sortResolved, seen here as 0 for unset, 128 for derived with no prefix
 * removed, 129 for derived with one removed, and small numbers such as 5 for an explicit text.
 * Where a text is set quietly, the test asks for the derivation itself, mostly by handing over a
 * set of changed properties to which the touched sort properties are added.
 */
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrack.h"

#include "tests/mediacore/library/SortTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using mctest::UStr;

namespace {

class LMSortKeyTest : public mctest::SortDatabaseTest {};

TEST_F(LMSortKeyTest, StripPrefixSkipsLeadingMarksAndTakesWholeWords) {
    struct Case {
        std::u16string text;
        std::u16string out;
        bool removed;
    };
    for (const Case& c : {
             Case{u"the band", u"band", true},
             Case{u"L'Amour", u"Amour", true},
             Case{u"A Tribe", u"Tribe", true},
             Case{u"The", u"The", false},  // the stored prefix is "The ": a whole word only
             Case{u"The ", u"", false},    // nothing is left after it
             Case{u"  ...Hello", u"Hello", false},
             Case{u"...The Band", u"Band", true},
             Case{u"Theatre", u"Theatre", false},
             Case{u"", u"", false},
         }) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // The output starts with a text in it, so the empty results expected above prove that the
        // call overwrites it even when nothing is left.
        UStr out(u"garbage");
        EXPECT_EQ(LMSortStringStripPrefix(context, mctest::u(c.text.c_str()), int64_t(c.text.size()), out), c.removed);
        EXPECT_EQ(out.text(), c.out);
    }
    // Without a table nothing is a prefix, but the leading marks still go.
    UStr out;
    // The 10 counts "..The Band" in UTF-16 units: two dots, three letters, a space and four
    // letters.
    EXPECT_FALSE(LMSortStringStripPrefix(nullptr, mctest::u(u"..The Band"), 10, out));
    EXPECT_EQ(out.text(), u"The Band");
}

TEST_F(LMSortKeyTest, DerivedKeysFollowTheirTexts) {
    struct Case {
        std::u16string name;
        std::u16string sort;
        uint8_t state;
    };
    // An empty sort text with state 128 means that the display text serves as it is: "Theatre"
    // loses no prefix, so nothing is stored, while "The Band" stores "Band" with 129.
    for (const Case& c : {Case{u"Theatre", u"", 128}, Case{u"The Band", u"Band", 129}, Case{u"The", u"", 128},
                          Case{u"  \u2026The End", u"End", 129}}) {
        // The label narrows each unit to a char, so the ellipsis U+2026 prints as 0x26, an
        // ampersand; the track still gets the full text.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        LMTrack* track = newTrack(c.name);
        EXPECT_EQ(sortText(track, 0), c.sort);
        EXPECT_EQ(track->sortResolved[0], c.state);
    }
    // A derived key follows a changed text, and loses the stored text when no prefix is left.
    LMTrack* track = newTrack(u"The Band");
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::name, UStr(u"Plain")), 0);
    EXPECT_EQ(sortText(track, 0), u"");
    EXPECT_EQ(track->sortResolved[0], 128);
    EXPECT_EQ(track->sortName, 0u);
}

TEST_F(LMSortKeyTest, ExplicitTextsSurviveUntilForced) {
    LMTrack* track = newTrack(u"Song");
    ASSERT_EQ(LMTrackSetSortTextWithState(track, 0, UStr(u"Bandname"), 5), 0);
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::name, UStr(u"The Who")), 0);
    // Property 2 is the name and 78 its sort name in slot 0. The update reports 78 even though
    // "Bandname" stays, so a bit in the set does not prove that the text differs.
    LMBitSet256 changes = setOf({2});
    LMTrackUpdateDerivedFields(track, &changes, 0);
    EXPECT_TRUE(LMBitSet256Contains(&changes, 78));
    EXPECT_EQ(sortText(track, 0), u"Bandname");
    EXPECT_EQ(track->sortResolved[0], 5);

    // The flag lets derivation replace state 5, which the plain update above left alone.
    LMTrackRederiveSortName(track, kLMSortDeriveOverExplicit);
    EXPECT_EQ(sortText(track, 0), u"Who");
    EXPECT_EQ(track->sortResolved[0], 129);

    // A sort name given together with the name stays.
    ASSERT_EQ(LMTrackSetSortTextWithState(track, 0, UStr(u"Zed"), 1), 0);
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::name, UStr(u"The Kinks")), 0);
    // With 78 already in the set, the update takes the sort name as supplied by the caller and
    // does not derive "Kinks" over it.
    changes = setOf({2, 78});
    LMTrackUpdateDerivedFields(track, &changes, 0);
    EXPECT_EQ(sortText(track, 0), u"Zed");

    // An empty explicit text gives the slot back to derivation at once.
    ASSERT_EQ(LMTrackSetSortTextWithState(track, 0, UStr(u""), 5), 0);
    // State 129 and "Kinks" come from the current name "The Kinks", with no update call in
    // between.
    EXPECT_EQ(track->sortResolved[0], 129);
    EXPECT_EQ(sortText(track, 0), u"Kinks");

    // The album and artist refreshes keep an explicit text as well.
    ASSERT_EQ(LMTrackSetSortTextWithState(track, 2, UStr(u"Kinks, The"), 3), 0);
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::artist, UStr(u"The Others")), 0);
    // Property 4 is the artist, so its sort property is 80, which is 78 plus slot 2.
    changes = setOf({4});
    LMTrackUpdateDerivedFields(track, &changes, 0);
    EXPECT_TRUE(LMBitSet256Contains(&changes, 80));
    EXPECT_EQ(sortText(track, 2), u"Kinks, The");
}

TEST_F(LMSortKeyTest, UpdateDerivesEveryUnsetSlotUnlessTold) {
    for (uint32_t mode : {0u, uint32_t(kLMSortUpdateSkipUnset)}) {
        SCOPED_TRACE(mode);
        LMTrack* track = newTrack(u"The Song", u"The Band", u"A Record");
        ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::albumArtist, UStr(u"The Orchestra")), 0);
        // Zeroing the states makes the slots count as unset. The one change passed below, 22, is
        // no text property, so whatever appears in 78 to 83 comes from filling unset slots.
        std::fill(std::begin(track->sortResolved), std::end(track->sortResolved), uint8_t(0));
        LMBitSet256 changes = setOf({22});
        LMTrackUpdateDerivedFields(track, &changes, mode);
        for (uint32_t property = 78; property <= 83; ++property)
            EXPECT_EQ(LMBitSet256Contains(&changes, property), mode == 0) << property;
        if (mode == 0) {
            EXPECT_EQ(track->sortResolved[1], 129);
            EXPECT_EQ(sortText(track, 1), u"Record");
            EXPECT_EQ(sortText(track, 3), u"Orchestra");
        }
    }
}

TEST_F(LMSortKeyTest, SlotsAndDescriptors) {
    LMTrack* track = newTrack(u"Song", u"The Kinks");
    LMSortKeyDescriptor descriptor;
    // Slot 7 is valid although 6 and 8 are not, so a plain upper bound on the slot number would
    // not do.
    for (int slot : {6, 8, -1}) EXPECT_EQ(LMTrackGetSortDescriptor(track, slot, &descriptor), kLMParamErr) << slot;
    EXPECT_EQ(LMTrackGetSortDescriptor(nullptr, 0, &descriptor), kLMParamErr);
    UStr text;
    EXPECT_EQ(LMTrackGetSortText(track, 8, text), kLMParamErr);

    // Slot 7 stands for the album artist or, without one, the artist: it gives "Kinks" first and
    // "Orchestra" once an album artist is set.
    EXPECT_EQ(sortText(track, 7), u"Kinks");
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumArtist, UStr(u"The Orchestra")), 0);
    EXPECT_EQ(sortText(track, 7), u"Orchestra");
    ASSERT_EQ(LMTrackGetSortDescriptor(track, 7, &descriptor), 0);
    EXPECT_EQ(descriptor.displayProperty, 147u);
    EXPECT_EQ(descriptor.sortProperty, 148u);
    EXPECT_EQ(descriptor.slotField, 0u);

    ASSERT_EQ(LMTrackGetSortDescriptor(track, 5, &descriptor), 0);
    EXPECT_EQ(descriptor.slotField, 35u);
    // The mask bits move up by the slot number: for slot 5 they are 0x40000 and 0x1000000.
    EXPECT_EQ(descriptor.infoMaskBits[0], 0x2000u << 5);
    EXPECT_EQ(descriptor.infoMaskBits[1], 0x80000u << 5);
    EXPECT_EQ(descriptor.cacheByte, nullptr);
}

TEST_F(LMSortKeyTest, SuspensionAndCaches) {
    LMTrack* track = newTrack(u"Song");
    // Nonzero values are planted so that a later reset can be seen.
    track->fieldCache[0] = 1;
    track->sortOrdinals[0] = 9;
    context->sortKeysSuspended = 1;
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::name, UStr(u"The Song")), 0);
    LMSortKeyDescriptor descriptor;
    ASSERT_EQ(LMTrackGetSortDescriptor(track, 0, &descriptor), 0);
    // While suspended, derivation returns false and stores nothing, even with the flag that
    // overrides explicit texts; the same call works once the suspension is lifted.
    EXPECT_FALSE(LMTrackDeriveSortKey(context, &descriptor, kLMSortDeriveOverExplicit));
    EXPECT_EQ(track->sortName, 0u);
    context->sortKeysSuspended = 0;
    EXPECT_TRUE(LMTrackDeriveSortKey(context, &descriptor, kLMSortDeriveOverExplicit));
    EXPECT_EQ(sortText(track, 0), u"Song");
    EXPECT_EQ(track->fieldCache[0], 0);  // the comparison cache follows every change

    track->fieldCache[3] = 2;
    track->sortOrdinals[6] = 4;
    LMTrackClearSortCaches(track);
    for (uint8_t b : track->fieldCache) EXPECT_EQ(b, 0);
    for (uint32_t o : track->sortOrdinals) EXPECT_EQ(o, 0u);
}

}  // namespace
