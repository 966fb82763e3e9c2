/*
 * Answers what a numbered track field is: its type, size, bit, key and, for some fields, how to
 * fetch and compare its text. LMFieldGetDescriptor finds the row in a compile-time table by binary
 * search. The comparers in that table fetch both tracks' texts through the row's own accessor and
 * pass them to LMFieldCompareTexts, which uses the installed collation if there is one. The
 * remaining functions read single field values from a track or convert stored numbers.
 */
#include "mediacore/library/LMFieldDescriptor.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/runtime/LMStrCompare.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// Shared by all text comparers; null selects LMUniCompare. Changing it during a sort would mix two
// orders in one result.
std::atomic<LMFieldTextCollation> installedCollation{nullptr};

// Fixes the text selector at compile time, which gives each field a plain function whose address
// fits in a table row.
template <LMTrackText Field>
OSStatus textOf(LMTrack* track, UniChar* ustr) {
    return LMTrackGetText(track, Field, ustr);
}

template <LMTrackSortSlot Slot>
OSStatus sortTextOf(LMTrack* track, UniChar* ustr) {
    return LMTrackGetSortText(track, Slot, ustr);
}

OSStatus textListOf(LMTrack* track, UniChar* ustr) {
    // Length 0 is set first, so a failed read leaves an empty text that compareBy can still use.
    if (ustr) ustr[0] = 0;
    return LMTrackGetTextListUStr(track, ustr);
}

// The accessor's status is dropped, so an accessor used here must leave a valid length at index 0
// even when it fails.
template <LMFieldTextAccessor Accessor>
int compareBy(LMTrack* a, LMTrack* b) {
    UStr255 x, y;
    (void)Accessor(a, x);
    (void)Accessor(b, y);
    return LMFieldCompareTexts(x, y);
}

// The two function pointers are independent. Fields 89 and 104 have an accessor but no comparer,
// and field 119 has neither although it shares their type, so test each pointer before calling it.
struct Row {
    uint32_t field;
    uint16_t type;
    uint16_t size;
    uint32_t bit;
    uint32_t key;
    LMFieldTextAccessor text;
    LMFieldTextComparer compare;
};

// Takes the accessor once and derives the comparer from it, so a row cannot show one text and sort
// by another. Keys may repeat between rows: fields 2 and 78 both carry key 5, but 2 reads the name
// and 78 the sort name.
template <LMFieldTextAccessor Accessor>
constexpr Row textRow(uint32_t field, uint32_t bit, uint32_t key) {
    return {field, kLMFieldText, 255, bit, key, Accessor, compareBy<Accessor>};
}

using T = LMTrackText;
using S = LMTrackSortSlot;

// Sorted by field for the binary search.
constexpr Row kRows[] = {
    {0, 2, 0, 0, 0, nullptr, nullptr},
    {1, 13, 0, 0, 1, nullptr, nullptr},
    textRow<textOf<T::name>>(2, 0x1, 5),
    textRow<textOf<T::albumName>>(3, 0x8, 6),
    textRow<textOf<T::artist>>(4, 0x4, 7),
    {5, 6, 4, 0x8000, 8, nullptr, nullptr},
    {6, 7, 5, 0x10000, 16, nullptr, nullptr},
    {7, 6, 4, 0x80, 15, nullptr, nullptr},
    textRow<textOf<T::genre>>(8, 0x10, 9),
    textRow<textOf<T::description>>(9, 0x20, 10),
    {10, 8, 0, 0x80000, 11, nullptr, nullptr},
    {11, 6, 3, 0x40, 12, nullptr, nullptr},
    {12, 6, 5, 0x4000, 13, nullptr, nullptr},
    {13, 9, 12, 0x800, 14, nullptr, nullptr},
    textRow<textOf<T::comment>>(14, 0x400, 21),
    {15, 13, 0, 0, 18, nullptr, nullptr},
    {16, 8, 0, 0, 22, nullptr, nullptr},
    textRow<textOf<T::eqPreset>>(17, 0x200, 23),
    textRow<textOf<T::composer>>(18, 0x200000, 24),
    {20, 6, 0, 0, 25, nullptr, nullptr},
    textRow<textOf<T::text21>>(21, 0, 19),
    {22, 6, 6, 0x2000000, 26, nullptr, nullptr},
    {23, 8, 0, 0x4000000, 27, nullptr, nullptr},
    {24, 6, 3, 0x800000, 28, nullptr, nullptr},
    {25, 5, 3, 0x1000000, 29, nullptr, nullptr},
    {26, 6, 6, 0, 37, nullptr, nullptr},
    {28, 11, 0, 0, 0, nullptr, nullptr},
    {29, 12, 0, 0, 67, nullptr, nullptr},
    {30, 10, 0, 0, 4, nullptr, nullptr},
    {31, 12, 0, 0x400000, 0, nullptr, nullptr},
    {32, 8, 0, 0, 39, nullptr, nullptr},
    {33, 7, 0, 0, 38, nullptr, nullptr},
    {34, 8, 0, 0, 40, nullptr, nullptr},
    {35, 6, 3, 0x8000000, 41, nullptr, nullptr},
    {37, 6, 0, 0, 0, nullptr, nullptr},
    {38, 7, 0, 0, 42, nullptr, nullptr},
    textRow<textOf<T::grouping>>(39, 0x10000000, 43),
    {40, 14, 0, 0, 0, nullptr, nullptr},
    {41, 6, 0, 0, 0, nullptr, nullptr},
    {50, 9, 12, 0x1000, 0, nullptr, nullptr},
    {51, 9, 12, 0x2000, 0, nullptr, nullptr},
    textRow<textOf<T::contentDescription>>(54, 0, 20),
    textRow<textOf<T::category>>(55, 0, 17),
    {57, 12, 0, 0, 0, nullptr, nullptr},
    {58, 14, 0, 0, 69, nullptr, nullptr},
    {60, 16, 0, 0, 0, nullptr, nullptr},
    textRow<textOf<T::showName>>(62, 0, 44),
    {63, 6, 0, 0, 45, nullptr, nullptr},
    textRow<textOf<T::episodeNumber>>(64, 0, 46),
    {65, 6, 0, 0, 47, nullptr, nullptr},
    {67, 1, 0, 0, 48, nullptr, nullptr},
    {68, 6, 6, 0, 49, nullptr, nullptr},
    {69, 8, 0, 0, 50, nullptr, nullptr},
    {70, 12, 0, 0, 0, nullptr, nullptr},
    textRow<textOf<T::albumArtist>>(71, 0x40000000, 51),
    {72, 10, 0, 0, 2, nullptr, nullptr},
    {73, 10, 0, 0, 3, nullptr, nullptr},
    {74, 5, 0, 0x100, 0, nullptr, nullptr},
    {75, 16, 0, 0x20000, 0, nullptr, nullptr},
    textRow<textOf<T::albumArtist>>(77, 0x40000000, 53),
    textRow<sortTextOf<S::name>>(78, 0, 5),
    textRow<sortTextOf<S::album>>(79, 0, 6),
    textRow<sortTextOf<S::artist>>(80, 0, 7),
    textRow<sortTextOf<S::albumArtist>>(81, 0, 51),
    textRow<sortTextOf<S::composer>>(82, 0, 24),
    textRow<sortTextOf<S::showName>>(83, 0, 44),
    {84, 13, 0, 0, 0, nullptr, nullptr},
    {85, 13, 0, 0, 0, nullptr, nullptr},
    {86, 13, 0, 0, 0, nullptr, nullptr},
    {87, 13, 0, 0, 0, nullptr, nullptr},
    {88, 13, 0, 0, 0, nullptr, nullptr},
    {89, 3, 255, 0, 0, textOf<T::contentRating>, nullptr},
    {90, 5, 3, 0, 54, nullptr, nullptr},
    {91, 8, 0, 0, 55, nullptr, nullptr},
    {92, 2, 0, 0, 0, nullptr, nullptr},
    {104, 3, 255, 0, 0, LMTrackGetStudio, nullptr},
    {110, 2, 0, 0, 0, nullptr, nullptr},
    {111, 2, 0, 0, 60, nullptr, nullptr},
    {114, 2, 0, 0, 62, nullptr, nullptr},
    {117, 12, 0, 0, 0, nullptr, nullptr},
    {118, 6, 0, 0, 0, nullptr, nullptr},
    {119, 3, 255, 0, 95, nullptr, nullptr},
    {123, 4, 15, 0, 64, nullptr, nullptr},
    {124, 3, 255, 0, 0, nullptr, nullptr},
    {125, 12, 0, 0, 67, nullptr, nullptr},
    {126, 13, 0, 0, 0, nullptr, nullptr},
    {127, 13, 0, 0, 0, nullptr, nullptr},
    {128, 3, 255, 0, 0, nullptr, nullptr},
    {129, 2, 0, 0, 70, nullptr, nullptr},
    {130, 14, 0, 0, 68, nullptr, nullptr},
    {132, 2, 0, 0, 71, nullptr, nullptr},
    {133, 16, 0, 0, 0, nullptr, nullptr},
    {134, 14, 0, 0, 72, nullptr, nullptr},
    {135, 17, 0, 0, 96, textListOf, compareBy<textListOf>},
    {136, 6, 3, 0, 74, nullptr, nullptr},
    {137, 2, 0, 0, 75, nullptr, nullptr},
    {138, 2, 0, 0, 76, nullptr, nullptr},
    {139, 6, 0, 0, 0, nullptr, nullptr},
    {143, 11, 0, 0, 77, nullptr, nullptr},
    {144, 6, 0, 0, 0, nullptr, nullptr},
};

// Looks at the field number alone, which lets the search use a probe row with everything else
// zero.
constexpr bool before(const Row& a, const Row& b) { return a.field < b.field; }

}  // namespace

void LMFieldGetDescriptor(uint32_t field, LMFieldDescriptor* descriptor) {
    // A row added out of order stops the build here instead of making the search miss fields. Two
    // rows with the same field would pass, and only the first would be found.
    static_assert(std::is_sorted(std::begin(kRows), std::end(kRows), before));
    if (!descriptor) return;
    *descriptor = {1, 0, 0, 0, nullptr, nullptr};
    auto row = std::lower_bound(std::begin(kRows), std::end(kRows), Row{field, 0, 0, 0, 0, nullptr, nullptr}, before);
    // The search gives the first row not below the field, which may be a different one: 19 lands
    // on the row for 20, and 200 runs off the end. Both keep the default with type 1. Type 1 alone
    // does not prove a field unknown, since field 67 has it too, with key 48.
    if (row == std::end(kRows) || row->field != field) return;
    *descriptor = {row->type, row->size, row->bit, row->key, row->text, row->compare};
}

void LMFieldSetTextCollation(LMFieldTextCollation collation) { installedCollation.store(collation); }

int LMFieldCompareTexts(const UniChar* a, const UniChar* b) {
    // Loaded once, so the pointer tested is the one called even if another thread replaces it in
    // between. Index 0 of each text holds its length and the characters start at index 1.
    if (LMFieldTextCollation collation = installedCollation.load()) return collation(a + 1, a[0], b + 1, b[0]);
    return LMUniCompare(a + 1, a[0], b + 1, b[0], 0);
}

// A result of 0 can mean an invalid track as well as a stored rating of 0.
int32_t LMTrackGetRatingField(const LMTrack* track) { return LMTrackIsValid(track) ? track->rating : 0; }

int32_t LMTrackGetAlbumRatingField(const LMTrack*) { return 0; }

int32_t LMTrackGetComputedRating(const LMTrack* track) { return LMTrackIsValid(track) ? track->ratingComputed : 0; }

uint32_t LMTrackGetField91Date(const LMTrack* track) {
    if (!LMTrackIsValid(track)) return 0;
    const uint32_t* w = track->showInfo->field91Words;
    uint32_t date = w[0] + w[1];
    // The second pair counts only if its first word is set, and then the earlier sum wins. Words
    // {100, 50, 0, 9} give 150; {100, 50, 120, 10} give 130, the lesser of 150 and 130. The sums
    // are unsigned 32-bit and wrap.
    if (w[2] != 0) date = std::min(date, w[2] + w[3]);
    return date;
}

bool LMDatabaseIsLibKind(const LMDatabase* database) {
    // Goes by the kind and not by kLMDatabaseMainLibrary, so the two tests can differ.
    return LMDatabaseIsValid(database) && database->kind == LMFourCC("lib ");
}

uint32_t LMMediaKindFromStored(uint32_t number) {
    // The stored number is the index, so the order of entries is fixed. The mapping cannot be
    // reversed: 1, 3 and 4 all give 0x1. Numbers 0 and 19 give 0, just like a number past the
    // table. The bound of 28 in the test must follow the array size.
    static constexpr uint32_t kinds[28] = {0,       0x1,     0x8,     0x1,      0x1,      0x10,     0x20,
                                           0x4,     0x4,     0x2,     0x40,     0x80,     0x1000,   0x100,
                                           0x4000,  0x8002,  0x8040,  0x10000,  0x20000,  0,        0x40000,
                                           0x80000, 0x200,   0x200000, 0x200000, 0x400000, 0x800000, 0x1000000};
    return number < 28 ? kinds[number] : 0;
}

double LMTrackRatingToStars(int32_t rating, bool halfStars) {
    // Keeps the result within 0 to 5 stars: 130 counts as 100 and a negative rating as 0.
    rating = std::clamp(rating, 0, 100);
    // Integer division rounds down to the step below. A rating of 75 gives 7 halves, 3.5 stars,
    // here and 3.0 in the whole-star case below, where 75 / 20 is 3.
    if (halfStars) return (rating / 10) * 0.5;
    return ((rating / 20) * 2) * 0.5;
}
