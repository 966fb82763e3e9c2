/*
 * Turns rating texts of the form system|label|rank into numbers and a label, and hands out the
 * constant tables behind them. contentRatingParse is the main path: splitFields cuts the text into
 * three strings, rankOfText reads the last, and ratingSystemFromName looks the first up through
 * findSystem. The functions change no shared state, so calls can come in any order. Name rows and
 * rating rows are joined only by systemID, and the kind tells which of the two rating tables to
 * search for that ID.
 */
#include "mediacore/library/LMContentRatings.h"

#include "mediacore/library/LMLibraryServices.h"

#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// findSystem reads this table from the top and compares whole names, so a row's place has no
// effect on a lookup as long as the names stay unique. An ID alone does not settle the kind: 5
// stands in both "au-movies" and "au-tv". A name can also resolve to a system without rating rows:
// "nl-movies" gives 15, and kMovieRatings has no row for 15.
const LMRatingSystemName kSystemNames[] = {
    {"al-movies", 90, kLMRatingKindMovie},
    {"ao-movies", 91, kLMRatingKindMovie},
    {"ai-movies", 83, kLMRatingKindMovie},
    {"ag-movies", 84, kLMRatingKindMovie},
    {"ar-movies", 24, kLMRatingKindMovie},
    {"am-movies", 85, kLMRatingKindMovie},
    {"au-movies", 5, kLMRatingKindMovie},
    {"at-movies", 10, kLMRatingKindMovie},
    {"az-movies", 86, kLMRatingKindMovie},
    {"bs-movies", 87, kLMRatingKindMovie},
    {"bh-movies", 88, kLMRatingKindMovie},
    {"bb-movies", 89, kLMRatingKindMovie},
    {"by-movies", 71, kLMRatingKindMovie},
    {"be-movies", 14, kLMRatingKindMovie},
    {"bz-movies", 96, kLMRatingKindMovie},
    {"bj-movies", 92, kLMRatingKindMovie},
    {"bm-movies", 97, kLMRatingKindMovie},
    {"bo-movies", 25, kLMRatingKindMovie},
    {"bw-movies", 101, kLMRatingKindMovie},
    {"br-movies", 26, kLMRatingKindMovie},
    {"vg-movies", 136, kLMRatingKindMovie},
    {"bn-movies", 56, kLMRatingKindMovie},
    {"bg-movies", 27, kLMRatingKindMovie},
    {"bf-movies", 99, kLMRatingKindMovie},
    {"kh-movies", 57, kLMRatingKindMovie},
    {"ca-movies", 6, kLMRatingKindMovie},
    {"cv-movies", 102, kLMRatingKindMovie},
    {"ky-movies", 117, kLMRatingKindMovie},
    {"td-movies", 131, kLMRatingKindMovie},
    {"cl-movies", 28, kLMRatingKindMovie},
    {"cn-movies", 68, kLMRatingKindMovie},
    {"co-movies", 29, kLMRatingKindMovie},
    {"cg-movies", 93, kLMRatingKindMovie},
    {"cr-movies", 30, kLMRatingKindMovie},
    {"cy-movies", 31, kLMRatingKindMovie},
    {"cz-movies", 32, kLMRatingKindMovie},
    {"dk-movies", 20, kLMRatingKindMovie},
    {"dm-movies", 103, kLMRatingKindMovie},
    {"do-movies", 55, kLMRatingKindMovie},
    {"ec-movies", 33, kLMRatingKindMovie},
    {"eg-movies", 104, kLMRatingKindMovie},
    {"sv-movies", 34, kLMRatingKindMovie},
    {"ee-movies", 35, kLMRatingKindMovie},
    {"fj-movies", 105, kLMRatingKindMovie},
    {"fi-movies", 18, kLMRatingKindMovie},
    {"fr-movies", 7, kLMRatingKindMovie},
    {"gm-movies", 109, kLMRatingKindMovie},
    {"ge-movies", 72, kLMRatingKindMovie},
    {"de-movies", 8, kLMRatingKindMovie},
    {"gh-movies", 108, kLMRatingKindMovie},
    {"gr-movies", 23, kLMRatingKindMovie},
    {"gd-movies", 107, kLMRatingKindMovie},
    {"gt-movies", 36, kLMRatingKindMovie},
    {"gw-movies", 110, kLMRatingKindMovie},
    {"gy-movies", 53, kLMRatingKindMovie},
    {"hn-movies", 37, kLMRatingKindMovie},
    {"hk-movies", 58, kLMRatingKindMovie},
    {"hu-movies", 38, kLMRatingKindMovie},
    {"ic-movies", 73, kLMRatingKindMovie},
    {"in-movies", 112, kLMRatingKindMovie},
    {"id-movies", 59, kLMRatingKindMovie},
    {"ie-movies", 3, kLMRatingKindMovie},
    {"il-movies", 111, kLMRatingKindMovie},
    {"it-movies", 13, kLMRatingKindMovie},
    {"jm-movies", 52, kLMRatingKindMovie},
    {"jp-movies", 9, kLMRatingKindMovie},
    {"jo-movies", 113, kLMRatingKindMovie},
    {"kz-movies", 74, kLMRatingKindMovie},
    {"ke-movies", 114, kLMRatingKindMovie},
    {"kw-movies", 94, kLMRatingKindMovie},
    {"kg-movies", 75, kLMRatingKindMovie},
    {"la-movies", 60, kLMRatingKindMovie},
    {"lv-movies", 39, kLMRatingKindMovie},
    {"lb-movies", 118, kLMRatingKindMovie},
    {"lt-movies", 40, kLMRatingKindMovie},
    {"lu-movies", 16, kLMRatingKindMovie},
    {"mo-movies", 61, kLMRatingKindMovie},
    {"mk-movies", 76, kLMRatingKindMovie},
    {"my-movies", 62, kLMRatingKindMovie},
    {"mt-movies", 41, kLMRatingKindMovie},
    {"mr-movies", 95, kLMRatingKindMovie},
    {"mu-movies", 120, kLMRatingKindMovie},
    {"mx-movies", 17, kLMRatingKindMovie},
    {"fm-movies", 106, kLMRatingKindMovie},
    {"md-movies", 77, kLMRatingKindMovie},
    {"mn-movies", 119, kLMRatingKindMovie},
    {"mz-movies", 121, kLMRatingKindMovie},
    {"na-movies", 122, kLMRatingKindMovie},
    {"np-movies", 125, kLMRatingKindMovie},
    {"nl-movies", 15, kLMRatingKindMovie},
    {"nz-movies", 4, kLMRatingKindMovie},
    {"ni-movies", 42, kLMRatingKindMovie},
    {"ne-movies", 123, kLMRatingKindMovie},
    {"ng-movies", 124, kLMRatingKindMovie},
    {"no-movies", 19, kLMRatingKindMovie},
    {"om-movies", 126, kLMRatingKindMovie},
    {"pa-movies", 43, kLMRatingKindMovie},
    {"pg-movies", 127, kLMRatingKindMovie},
    {"py-movies", 44, kLMRatingKindMovie},
    {"pe-movies", 45, kLMRatingKindMovie},
    {"ph-movies", 63, kLMRatingKindMovie},
    {"pl-movies", 46, kLMRatingKindMovie},
    {"pt-movies", 22, kLMRatingKindMovie},
    {"qa-movies", 128, kLMRatingKindMovie},
    {"ro-movies", 47, kLMRatingKindMovie},
    {"ru-movies", 78, kLMRatingKindMovie},
    {"kn-movies", 116, kLMRatingKindMovie},
    {"sa-movies", 129, kLMRatingKindMovie},
    {"sn-movies", 100, kLMRatingKindMovie},
    {"sc-movies", 115, kLMRatingKindMovie},
    {"sg-movies", 64, kLMRatingKindMovie},
    {"sk-movies", 48, kLMRatingKindMovie},
    {"sl-movies", 49, kLMRatingKindMovie},
    {"za-movies", 138, kLMRatingKindMovie},
    {"kr-movies", 69, kLMRatingKindMovie},
    {"es-movies", 12, kLMRatingKindMovie},
    {"lk-movies", 70, kLMRatingKindMovie},
    {"sr-movies", 54, kLMRatingKindMovie},
    {"sz-movies", 130, kLMRatingKindMovie},
    {"se-movies", 21, kLMRatingKindMovie},
    {"ch-movies", 11, kLMRatingKindMovie},
    {"tw-movies", 65, kLMRatingKindMovie},
    {"tj-movies", 79, kLMRatingKindMovie},
    {"tz-movies", 140, kLMRatingKindMovie},
    {"th-movies", 66, kLMRatingKindMovie},
    {"tt-movies", 134, kLMRatingKindMovie},
    {"tn-movies", 133, kLMRatingKindMovie},
    {"tr-movies", 80, kLMRatingKindMovie},
    {"tm-movies", 132, kLMRatingKindMovie},
    {"ug-movies", 135, kLMRatingKindMovie},
    {"ua-movies", 81, kLMRatingKindMovie},
    {"ae-movies", 98, kLMRatingKindMovie},
    {"uk-movies", 2, kLMRatingKindMovie},
    {"mpaa", 1, kLMRatingKindMovie},
    {"uy-movies", 50, kLMRatingKindMovie},
    {"uz-movies", 82, kLMRatingKindMovie},
    {"ve-movies", 51, kLMRatingKindMovie},
    {"vn-movies", 67, kLMRatingKindMovie},
    {"ye-movies", 137, kLMRatingKindMovie},
    {"zw-movies", 139, kLMRatingKindMovie},
    {"au-tv", 5, kLMRatingKindTV},
    {"ca-tv", 6, kLMRatingKindTV},
    {"fr-tv", 7, kLMRatingKindTV},
    {"de-tv", 8, kLMRatingKindTV},
    {"jp-tv", 9, kLMRatingKindTV},
    {"nz-tv", 4, kLMRatingKindTV},
    {"uk-tv", 2, kLMRatingKindTV},
    {"us-tv", 1, kLMRatingKindTV},
};

// Television ratings, each system's rows in ascending rank.
const LMContentRating kTVRatings[] = {
    {5, "Not Rated", 0, 0, 0, {}},
    {5, "P", 100, 1, 0, {}},
    {5, "C", 200, 1, 0, {}},
    {5, "G", 300, 1, 1, {}},
    {5, "PG", 400, 1, 0, {}},
    {5, "M", 500, 1, 0, {}},
    {5, "MA15+", 550, 1, 0, {}},
    {5, "AV15+", 575, 1, 0, {}},
    {5, "R18+", 600, 1, 0, {}},
    {5, "Unrated", 900, 0, 0, {}},
    {6, "Not Rated", 0, 0, 0, {}},
    {6, "C", 100, 1, 0, {}},
    {6, "C8", 200, 1, 0, {}},
    {6, "G", 300, 1, 0, {}},
    {6, "PG", 400, 1, 1, {}},
    {6, "14+", 500, 1, 0, {}},
    {6, "18+", 600, 1, 0, {}},
    {6, "Unrated", 900, 0, 0, {}},
    {7, "Tout public", 100, 1, 0, {}},
    {7, "-10", 150, 1, 0, {}},
    {7, "-12", 200, 1, 1, {}},
    {7, "-16", 500, 1, 0, {}},
    {7, "-18", 600, 1, 0, {}},
    {7, "Unrated", 900, 0, 0, {}},
    {8, "Not Rated", 0, 0, 0, {}},
    {8, "Ab 0 Jahren", 75, 1, 0, {}},
    {8, "Ab 6 Jahren", 100, 1, 0, {}},
    {8, "Ab 12 Jahren", 200, 1, 1, {}},
    {8, "Ab 16 Jahren", 500, 1, 0, {}},
    {8, "Ab 18 Jahren", 600, 1, 0, {}},
    {8, "Unrated", 900, 0, 0, {}},
    {9, "Not Rated", 0, 0, 1, {}},
    {9, "EXPLICIT", 500, 0, 0, {}},
    {9, "Unrated", 900, 0, 0, {}},
    {2, "Not Rated", 0, 0, 1, {}},
    {2, "CAUTION", 500, 0, 0, {}},
    {2, "Unrated", 900, 0, 0, {}},
    {1, "Not Rated", 0, 0, 0, {}},
    {1, "TV-Y", 100, 1, 0, {}},
    {1, "TV-Y7", 200, 1, 0, {}},
    {1, "TV-G", 300, 1, 0, {}},
    {1, "TV-PG", 400, 1, 0, {}},
    {1, "TV-14", 500, 1, 1, {}},
    {1, "TV-MA", 600, 1, 0, {}},
    {1, "Unrated", 900, 0, 0, {}},
};

// Movie ratings of the systems that have rows, in the order of the name table.
const LMContentRating kMovieRatings[] = {
    {5, "E", 0, 0, 0, {}},
    {5, "G", 100, 1, 0, {}},
    {5, "PG", 200, 1, 1, {}},
    {5, "M", 350, 1, 0, {}},
    {5, "MA15+", 375, 1, 0, {}},
    {5, "R18+", 400, 1, 0, {}},
    {5, "Unrated", 900, 0, 0, {}},
    {3, "Not Rated", 0, 0, 0, {}},
    {3, "G", 100, 1, 0, {}},
    {3, "PG", 200, 1, 0, {}},
    {3, "12", 300, 1, 0, {}},
    {3, "15", 350, 1, 1, {}},
    {3, "16", 375, 1, 0, {}},
    {3, "18", 400, 1, 0, {}},
    {3, "Unrated", 900, 0, 0, {}},
    {9, "Not Rated", 0, 0, 0, {}},
    {9, "G", 100, 1, 0, {}},
    {9, "PG12", 200, 1, 1, {}},
    {9, "R15+", 300, 1, 0, {}},
    {9, "R18+", 400, 1, 0, {}},
    {9, "Unrated", 900, 0, 0, {}},
    {140, "U", 0, 1, 1, {}},
    {140, "A", 375, 1, 0, {}},
    {2, "Not Rated", 0, 0, 0, {}},
    {2, "U", 100, 1, 0, {}},
    {2, "Uc", 150, 0, 0, {}},
    {2, "PG", 200, 1, 1, {}},
    {2, "12", 300, 1, 0, {}},
    {2, "12A", 325, 0, 0, {}},
    {2, "15", 350, 1, 0, {}},
    {2, "18", 400, 1, 0, {}},
    {2, "Unrated", 900, 0, 0, {}},
    {1, "Not Rated", 0, 0, 0, {}},
    {1, "G", 100, 1, 0, {}},
    {1, "PG", 200, 1, 0, {}},
    {1, "PG-13", 300, 1, 1, {}},
    {1, "R", 400, 1, 0, {}},
    {1, "NC-17", 500, 0, 0, {}},
    {1, "Unrated", 900, 0, 0, {}},
};

// Limit for one field, counted in UTF-16 units and not in bytes: 255 three-byte characters fit and
// take 765 bytes of the string.
constexpr size_t kMaximumTokenUnits = 255;

// Folds only A to Z and ignores the locale, so the bytes of multi-byte UTF-8 characters must agree
// exactly. "MPAA" equals "mpaa", while "mpa" fails on the size test before a byte is compared.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The result points into the constant table, so it stays valid and must not be freed; null means
// that no row has the name. Building the string_view from a C string measures it, so callers have
// to keep null out, as ratingSystemFromName does.
const LMRatingSystemName* findSystem(std::string_view name) {
    for (const LMRatingSystemName& row : kSystemNames)
        if (equalsIgnoringASCIICase(name, row.name)) return &row;
    return nullptr;
}

// The bytes of the UTF-8 sequence that `lead` starts.
size_t lengthOfSequence(unsigned char lead) {
    // The tests must run from the highest lead byte down, since 0xF0 would pass the lower two as
    // well. A stray continuation byte (0x80 to 0xBF) falls through to 1, so the scan in
    // splitFields still moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The fields of a rating text. A NUL, CR or LF ends the whole text; each field ends at '|' and
// keeps at most 255 UTF-16 units of what it holds.
struct RatingFields {
    // All three stay text here; the rank becomes a number only in rankOfText. A field that the
    // text does not reach stays empty.
    std::string system, label, rank;
};

// Traced: "us-tv|TV-14|500|" gives system "us-tv", label "TV-14" and rank "500"; the third bar
// takes index to 3, which ends the loop, so nothing after it is read. A text without a bar goes
// into system as a whole. The pointer must not be null.
RatingFields splitFields(const char* text) {
    RatingFields fields;
    // In the order of the bars, so index picks the field; the loop's index < 3 test keeps this
    // array in bounds.
    std::string* field[] = {&fields.system, &fields.label, &fields.rank};
    size_t index = 0, units = 0;
    for (const char* p = text; *p && *p != '\r' && *p != '\n' && index < 3;) {
        if (*p == '|') {
            ++index;
            // Each field has its own allowance. Without the reset, a long label would leave no
            // room for the rank.
            units = 0;
            ++p;
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(*p);
        size_t length = lengthOfSequence(lead);
        size_t available = 1;
        // Counts the continuation bytes that are really there and stops at the terminating NUL, so
        // a sequence cut off by the end of the text is not read past it. For E2 82 and then NUL,
        // available ends at 2, short of 3, and E2 is taken as a single byte.
        while (available < length && p[available] && (static_cast<unsigned char>(p[available]) & 0xC0) == 0x80)
            ++available;
        if (available < length) length = 1;  // a broken sequence counts as the one byte it is
        // Characters beyond the basic plane take two UTF-16 units.
        const size_t sequenceUnits = length == 4 ? 2 : 1;
        // A character goes in whole or not at all: at 254 units a four-byte one would make 256 and
        // is left out, so the limit never splits a character.
        if (units + sequenceUnits <= kMaximumTokenUnits) {
            field[index]->append(p, length);
            units += sequenceUnits;
        }
        // Moves on even when nothing was appended, so text over the limit is passed over up to the
        // next bar instead of ending the parse.
        p += length;
    }
    return fields;
}

// Decimal, or hexadecimal after "0x"; what follows the number is ignored, and a number beyond
// the 32-bit range is held at its end.
int32_t rankOfText(const std::string& text) {
    // Traced: "500" gives 500, "0x1F" gives 31, and an empty or non-numeric field gives 0. The
    // prefix has to be the very start of the text: "-0x10" is read as decimal, stops at the x and
    // gives 0.
    const bool hexadecimal = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoll stops at the ends of long long, so even a longer run of digits reaches the two range
    // tests with its sign intact.
    long long value = std::strtoll(text.c_str(), nullptr, hexadecimal ? 16 : 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

}  // namespace

const LMRatingSystemName* LMRatingSystemNames(int32_t* count) {
    if (count) *count = int32_t(std::size(kSystemNames));
    return kSystemNames;
}

void LMLibraryServices::contentRatingParse(const char* text, int32_t* systemID, int32_t* kind, int32_t* rank,
                                           pf::Value* label) {
    // The outputs are set before the null test, so a null text leaves zeros and an empty label.
    // Kind 0 is neither movie nor television, which sets this case apart from an empty text: that
    // one goes through the lookup and gives system 1 and kind movie.
    if (systemID) *systemID = 0;
    if (kind) *kind = 0;
    if (rank) *rank = 0;
    if (label) *label = pf::Value("");
    if (!text) return;
    RatingFields fields = splitFields(text);
    // The rank is read before the label is settled because the Irish test needs both.
    // "ie-movies|15A|350" ends with label "15", the label that kMovieRatings carries for system 3
    // at 350.
    const int32_t parsedRank = rankOfText(fields.rank);
    // Irish certificates: the "A" forms are the advisory variants of 12 and 15, written in the
    // lower-case system names only.
    if ((fields.system == "ie-movie" || fields.system == "ie-movies") &&
        ((parsedRank == 300 && fields.label == "12A") || (parsedRank == 350 && fields.label == "15A")))
        fields.label.pop_back();
    if (systemID || kind) {
        // No name in the table comes near this length, so the cut never changes the outcome of the
        // lookup.
        if (fields.system.size() > kMaximumTokenUnits) fields.system.resize(kMaximumTokenUnits);
        int32_t foundKind = kLMRatingKindMovie;
        int32_t found = ratingSystemFromName(fields.system.c_str(), &foundKind);
        if (systemID) *systemID = found;
        if (kind) *kind = foundKind;
    }
    if (rank) *rank = parsedRank;
    // This empties fields.label, so it has to stay behind the last use of the label.
    if (label) *label = pf::Value(std::move(fields.label));
}

// The rows of all systems stand in one array, and a caller picks its own by systemID. The count
// may be null, but the array has no end marker, so a caller that walks it needs the count.
const LMContentRating* LMLibraryServices::ratingGetMovieRatings(int32_t* count) {
    if (count) *count = int32_t(std::size(kMovieRatings));
    return kMovieRatings;
}

// A default row need not be one that is offered: for systems 9 and 2 the default is "Not Rated",
// whose userVisible is 0.
const LMContentRating* LMLibraryServices::ratingGetTVRatings(int32_t* count) {
    if (count) *count = int32_t(std::size(kTVRatings));
    return kTVRatings;
}

// The ID of "mpaa" and "us-tv". ratingSystemFromName falls back to the same number with a literal
// of its own, so the two have to change together to stay equal.
int32_t LMLibraryServices::ratingGetDefaultSystem() { return 1; }

// There is no failure result: a null or unknown name gives system 1 and kind movie, the same
// answer as "mpaa". A caller that must tell these apart has to search LMRatingSystemNames itself.
int32_t LMLibraryServices::ratingSystemFromName(const char* name, int32_t* kind) {
    const LMRatingSystemName* row = name ? findSystem(name) : nullptr;
    if (kind) *kind = row ? row->kind : kLMRatingKindMovie;
    return row ? row->systemID : 1;
}
