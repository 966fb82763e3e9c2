/*
 * Orders tracks and their locations by numeric field codes, returning a negative, zero or positive
 * result. A caller takes a zero-terminated field list from LMSortKeyGetFieldList and passes it to
 * LMTrackCompareByFields, which stops at the first field that tells the two tracks apart. Texts
 * take the cheapest route that serves: stored ordinals, then a plain ASCII comparison, then the
 * full collation on decomposed and folded characters. Three kinds of state speed this up:
 * collation options read once per process, a per-thread table of prepared text forms, and verdict
 * bytes kept in each track. Track and location comparisons hand each other the fields that belong
 * to the other record.
 */
#include "mediacore/library/LMTrackCompare.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMFieldText.h"
#include "mediacore/library/LMSortKey.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextSystem.h"

#include "mediacore/runtime/LMUnicodeRepair.h"
#include "platform/base/Strings.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// -1 means not read yet. The 64-bit type leaves room for that mark beside every uint32_t value.
std::atomic<int64_t> collationOptions{-1};
std::atomic<int64_t> artistMatchingFlags{-1};

// The first reader's answer stands for the process.
uint32_t readOnce(std::atomic<int64_t>& cached, uint32_t value) {
    int64_t known = cached.load(std::memory_order_acquire);
    if (known >= 0) return uint32_t(known);
    int64_t expected = -1;
    // When another thread stored first, the failed exchange has put that thread's value into
    // `expected`, so all racing readers return the same answer.
    if (!cached.compare_exchange_strong(expected, value)) return uint32_t(expected);
    return value;
}

constexpr uint32_t kStrictCollation = 29;
constexpr uint32_t kPlainCollation = 25;
constexpr uint32_t kExtrasKind = 0x10000;

// Indexes into LMTrack::fieldCache. They are not slot numbers: the artist is 1 here but slot 2,
// and the album is 2 here but slot 1.
enum : int { kCacheName = 0, kCacheArtist = 1, kCacheAlbum = 2, kCacheGenre = 3 };
enum : uint8_t { kCacheUnknown = 0, kCacheFast = 1, kCacheFull = 2 };
constexpr int kSlotGenre = 6;

template <typename T>
int order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Puts 0 after every other value, negative ones included. For the years 0 and 1999 it gives 1, so
// the track without a year follows the one from 1999.
int zerosLast(int64_t a, int64_t b) {
    if (a == b) return 0;
    if (a == 0) return 1;
    if (b == 0) return -1;
    return order(a, b);
}

// A null record goes after any record; two null records are equal.
bool nullOrder(const void* a, const void* b, int* result) {
    // Leaves `result` untouched when both records exist, so a caller may use it only after a true
    // return.
    if (a && b) return false;
    *result = (a == nullptr) - (b == nullptr);
    return true;
}

struct Text {
    const UniChar* p = nullptr;
    int64_t n = 0;
};

// Holds pool accesses open so that character pointers stay valid.
class PoolAccess {
public:
    PoolAccess() = default;
    PoolAccess(const PoolAccess&) = delete;
    PoolAccess& operator=(const PoolAccess&) = delete;
    ~PoolAccess() {
        // Ends the accesses in the reverse of the order in which they were begun.
        for (int i = count_ - 1; i >= 0; --i) (void)LMStringPoolEndAccess(pools_[i]);
    }
    void open(LMStringPool* pool) {
        // Only an access that really began is recorded, so the destructor never ends one that
        // failed. The caller is not told when a pool could not be opened.
        if (count_ < kMax && LMStringPoolBeginAccess(pool) == kLMNoErr) pools_[count_++] = pool;
    }

private:
    static constexpr int kMax = 8;
    LMStringPool* pools_[kMax]{};
    int count_ = 0;
};

LMStringPool* pool(LMTrack* track, int index) { return &track->database->stringPools[index]; }

// Both pool tables are indexed by slot: name, album, artist, album artist, composer, show name,
// genre. The three person slots share one display pool and one sort pool. The genre has the same
// pool in both tables, which is how openSlotPools knows to open it once.
constexpr int kDisplayPools[7] = {0, 1, 2, 2, 2, 14, 4};
constexpr int kSortPools[7] = {74, 75, 76, 76, 76, 77, 4};
// Has no entry for the genre, slot 6, so a slot must be tested against kLMTrackSortSlotCount
// before it is used as an index here.
constexpr uint32_t LMTrack::*kSortKeys[6] = {&LMTrack::sortName,        &LMTrack::sortAlbum,    &LMTrack::sortArtist,
                                              &LMTrack::sortAlbumArtist, &LMTrack::sortComposer, &LMTrack::sortShowName};
constexpr LMTrackText kSlotTexts[7] = {LMTrackText::name,     LMTrackText::albumName, LMTrackText::artist,
                                       LMTrackText::albumArtist, LMTrackText::composer, LMTrackText::showName,
                                       LMTrackText::genre};

void openSlotPools(PoolAccess& access, LMTrack* track, int slot) {
    access.open(pool(track, kDisplayPools[slot]));
    if (kSortPools[slot] != kDisplayPools[slot]) access.open(pool(track, kSortPools[slot]));
}

// Derives a missing sort text on demand. Deriving can write to a string pool, so it has to be done
// for both tracks before a character pointer is taken from either. The genre is passed over
// because sortResolved has only six entries.
void resolve(LMTrack* track, int slot) {
    if (slot < kLMTrackSortSlotCount && track->sortResolved[slot] == kLMSortStateUnset) LMTrackDeriveSortText(track, slot);
}

uint32_t displayKey(const LMTrack* track, int slot) {
    switch (slot) {
    case 0: return track->name;
    case 1: return track->albumName;
    case 2: return track->artist;
    case 3: return track->albumArtist;
    case 4: return track->composer;
    // Needs no null test: a track without show information of its own points at the shared
    // all-zero record, which gives key 0, the empty text.
    case 5: return track->showInfo->showName;
    default: return track->genre;
    }
}

Text keyText(LMTrack* track, int poolIndex, uint32_t key) {
    Text text;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    // Key 0 and a failed lookup both leave the text null with length 0. The pool counts bytes and
    // Text counts 16-bit units, so 10 bytes become 5.
    if (key && LMStringPoolPeekBytes(pool(track, poolIndex), key, &bytes, &length) == kLMNoErr) {
        text.p = reinterpret_cast<const UniChar*>(bytes);
        text.n = length / 2;
    }
    return text;
}

// The sort text when there is one, else the display text; the genre has no sort text. Read
// without an access: nothing changes a pool while two tracks are compared, and the pointers
// are used only until then.
Text slotText(LMTrack* track, int slot, bool display) {
    if (!display && slot < kLMTrackSortSlotCount) {
        Text sort = keyText(track, kSortPools[slot], track->*kSortKeys[slot]);
        // An empty or unreadable sort text does not count, and the display text below stands in
        // for it.
        if (sort.n > 0) return sort;
    }
    return keyText(track, kDisplayPools[slot], displayKey(track, slot));
}

// The full text comparison, with what it works out of each text kept between calls: a sort
// compares every text with many others, and working out the characters' decomposed and folded
// forms is most of the cost. The forms are those the runtime's comparison derives: each code
// point of the repaired text decomposed on its own, then case-folded when the options ask.
struct CollationForm {
    // The options the form was built under; collationForm rebuilds the form when they differ from
    // those asked for.
    uint32_t options = 0;
    bool empty = false;  // nothing left after the leading marks
    bool digit = false;  // starts with a decimal digit after them
    std::vector<uint32_t> codePoints;
};

// The transparent hash and equality let the table be searched with a string view, so a lookup that
// hits does not allocate a string. A view and a string with the same characters hash alike, which
// this relies on.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
};

// Enough for the artists and albums of a large library; beyond it the forms start afresh.
constexpr size_t kCollationFormsKept = 1 << 14;

// The runtime's full comparison reads these options as case folding on decomposed characters and
// nothing else (its numeric bit asks for decomposition there); other options take the comparison
// itself.
bool formsServe(uint32_t collation) {
    constexpr uint32_t kUnderstood = kLMCompareFlagCaseInsensitive | kLMCompareFlagNoFastPath |
                                     kLMCompareFlagDiacriticInsensitive | kLMCompareFlagNumeric;
    // One option bit outside the understood set, or a missing numeric bit, is enough to send the
    // texts to LMTrackCompareStrings instead.
    return (collation & ~kUnderstood) == 0 && (collation & kLMCompareFlagNumeric);
}

bool isLeadingMark(UniChar c) {
    int cls = LMUniCharGetCachedClass(c);
    return cls == kLMCharClassControl || cls == kLMCharClassWhitespace || cls == kLMCharClassPunctuation;
}

// Skips the leading marks, notes whether the rest is empty or starts with a digit, and then stores
// the rest as decomposed and, if asked, folded code points. The skipping and both notes must match
// LMCompareTextsForSort, or the order of two texts would depend on which route compared them.
void buildForm(CollationForm& form, const UniChar* p, int64_t n, uint32_t collation) {
    // A form may be refilled in place for other options, so every member is set again. The options
    // are stored before the early return below, so that an empty form is also recognised as
    // current next time.
    form.options = collation;
    form.codePoints.clear();
    while (n > 0 && isLeadingMark(*p)) ++p, --n;
    form.empty = n == 0;
    form.digit = n > 0 && LMUniCharGetCachedClass(*p) == kLMCharClassDigit;
    if (form.empty) return;
    const std::u16string units = pf::utf16FromUTF8(LMUniToUTF8Repaired(p, n));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const bool fold = collation & kLMCompareFlagCaseInsensitive;
    for (int32_t i = 0; i < int32_t(units.size());) {
        UChar32 c;
        U16_NEXT(units.data(), i, int32_t(units.size()), c);
        icu::UnicodeString mapped;
        UErrorCode error = U_ZERO_ERROR;
        // For example U+00C9 becomes U+0045 U+0301 here and folds to U+0065 U+0301 below, the same
        // sequence that U+00E9 gives, so the two letters compare equal when case is folded.
        if (nfd) nfd->normalize(icu::UnicodeString(c), mapped, error);
        // Without a normalizer, or when it fails, the code point is kept undecomposed rather than
        // dropped.
        if (!nfd || U_FAILURE(error)) mapped = icu::UnicodeString(c);
        for (int32_t k = 0; k < mapped.length();) {
            UChar32 d = mapped.char32At(k);
            k += U16_LENGTH(d);
            // This is the simple, one-to-one folding: U+00DF stays a single code point and does
            // not turn into "ss".
            form.codePoints.push_back(uint32_t(fold ? u_foldCase(d, U_FOLD_CASE_DEFAULT) : d));
        }
    }
}

using CollationForms = std::unordered_map<std::u16string, CollationForm, TextHash, TextEqual>;

// Each thread has its own table, so no lock is needed, and clearing it affects the calling thread
// alone.
CollationForms& keptForms() {
    thread_local CollationForms forms;
    return forms;
}

// The returned reference survives later insertions, because an unordered_map keeps its elements in
// place even when it rehashes. Clearing the table ends it, so no clear may come between two forms
// that are compared with each other.
const CollationForm& collationForm(const UniChar* p, int64_t n, uint32_t collation) {
    CollationForms& forms = keptForms();
    std::u16string_view text(reinterpret_cast<const char16_t*>(p), size_t(std::max<int64_t>(n, 0)));
    auto found = forms.find(text);
    if (found == forms.end()) {
        found = forms.emplace(std::u16string(text), CollationForm{}).first;
        buildForm(found->second, p, n, collation);
    } else if (found->second.options != collation) {
        buildForm(found->second, p, n, collation);
    }
    return found->second;
}

// LMTrackCompareStrings, for texts of tracks.
int compareTexts(const AppContext* context, Text a, Text b) {
    if (!a.p) a.n = 0;
    if (!b.p) b.n = 0;
    // Two texts at the same address with the same length are equal without a look at their
    // characters; this also covers two empty ones.
    if (a.p == b.p && a.n == b.n) return 0;
    const uint32_t collation = LMSortCollationOptions(context);
    if (!formsServe(collation)) return LMTrackCompareStrings(context, a.p, a.n, b.p, b.n);
    // Room for both texts first: the first form must outlive the second lookup.
    if (keptForms().size() + 2 > kCollationFormsKept) keptForms().clear();
    const CollationForm& x = collationForm(a.p, a.n, collation);
    const CollationForm& y = collationForm(b.p, b.n, collation);
    // A text with nothing left after its leading marks goes after one that has something; two such
    // texts are equal.
    if (x.empty || y.empty) return x.empty - y.empty;
    // Texts that start with a digit follow those that do not, so "99 Songs" comes after "Zebra".
    if (x.digit != y.digit) return x.digit ? 1 : -1;
    const size_t common = std::min(x.codePoints.size(), y.codePoints.size());
    for (size_t i = 0; i < common; ++i)
        if (x.codePoints[i] != y.codePoints[i]) return x.codePoints[i] < y.codePoints[i] ? -1 : 1;
    // With all shared positions equal, the shorter text goes first: "Love" before "Lovers".
    return order(x.codePoints.size(), y.codePoints.size());
}

// Meant only for texts that fastComparable has accepted. It skips leading spaces and control
// characters (codes up to 32), puts an empty text last, and takes nothing but the case bit from
// the options.
int fastCompare(Text a, Text b, uint32_t collation) {
    while (a.n > 0 && *a.p <= 32) ++a.p, --a.n;
    while (b.n > 0 && *b.p <= 32) ++b.p, --b.n;
    if (a.n == 0 || b.n == 0) return (a.n == 0) - (b.n == 0);
    return LMUniCompareASCII(a.p, a.n, b.p, b.n, collation & kLMCompareFlagCaseInsensitive);
}

// Tells whether a track's text can go through fastCompare, and keeps the answer in the track's
// fieldCache byte. Once stored, the answer is returned without looking at the text again until the
// byte is back at 0. An invalid track gets false and nothing is stored.
bool fastComparable(LMTrack* track, int slot, int cacheIndex) {
    if (!LMTrackIsValid(track)) return false;
    uint8_t& cache = track->fieldCache[cacheIndex];
    if (cache != kCacheUnknown) return cache == kCacheFast;
    // Derivation comes first, so that the sort text judged below is the one later comparisons will
    // read.
    resolve(track, slot);
    const uint32_t collation = LMSortCollationOptions(LMTrackGetContext(track));
    PoolAccess access;
    openSlotPools(access, track, slot);
    Text display = slotText(track, slot, true);
    Text sort = slotText(track, slot, false);
    // Both the display and the sort text must pass, because the one stored byte answers for
    // comparisons of either form.
    bool fast = LMUniIsASCIIComparable(display.p, display.n, collation) && LMUniIsASCIIComparable(sort.p, sort.n, collation);
    cache = fast ? kCacheFast : kCacheFull;
    return fast;
}

int compareSlots(AppContext* context, LMTrack* a, LMTrack* b, int slot, bool display, bool fast) {
    // Both tracks are resolved before either text is read: the pointers in `x` and `y` are held
    // without a pool access, and a derivation after that could change the pool under them.
    resolve(a, slot);
    resolve(b, slot);
    Text x = slotText(a, slot, display);
    Text y = slotText(b, slot, display);
    if (fast) return fastCompare(x, y, LMSortCollationOptions(context));
    return compareTexts(context, x, y);
}

// An album artist key of 0 means that none is set, and the artist's slot is used instead.
int groupingSlot(const LMTrack* track) { return track->albumArtist ? 3 : 2; }

int compareGroupingArtists(AppContext* context, LMTrack* a, LMTrack* b, bool display) {
    const int slotA = groupingSlot(a), slotB = groupingSlot(b);
    // The fast route needs both tracks to fall back to the artist, since fieldCache holds no
    // verdict for album artists.
    const bool fast = slotA == 2 && slotB == 2 && LMTrackArtistIsFastComparable(a) && LMTrackArtistIsFastComparable(b);
    resolve(a, slotA);
    resolve(b, slotB);
    // The two slots may differ: one track's album artist is then compared with the other track's
    // artist, which brings them together when the names match.
    Text x = slotText(a, slotA, display);
    Text y = slotText(b, slotB, display);
    if (fast) return fastCompare(x, y, LMSortCollationOptions(context));
    return compareTexts(context, x, y);
}

int compareUStrs(AppContext* context, const UniChar* a, const UniChar* b) {
    // Element 0 of a UStr255 holds the length and the characters start at element 1.
    return LMTrackCompareStrings(context, a + 1, a[0], b + 1, b[0]);
}

int compareFieldTexts(AppContext* context, LMTrack* a, LMTrack* b, uint32_t field) {
    LMFieldDescriptor descriptor;
    LMFieldGetDescriptor(field, &descriptor);
    if (!descriptor.text) return 0;
    UStr255 x, y;
    // Emptied first, so that a getter that fails without writing leaves an empty text to compare,
    // not stack contents.
    x[0] = y[0] = 0;
    (void)descriptor.text(a, x);
    (void)descriptor.text(b, y);
    return compareUStrs(context, x, y);
}

void compilationText(LMTrack* track, UniChar* out) {
    out[0] = 0;
    // A compilation is placed by one fixed text, so the artists of its tracks have no influence on
    // this field.
    if (track->flags & kLMTrackCompilation) LMUStrSetUnknown(out);
    else (void)LMTrackGetEffectiveSortText(track, LMTrackSortSlot::artist, out);
}

int comparePodcastURLs(LMTrack* a, LMTrack* b) {
    PoolAccess access;
    access.open(pool(a, 13));
    // Tracks of the same database share pool 13, for which the access above is enough. Both
    // accesses last until the function returns, which keeps the two byte pointers usable for the
    // comparison.
    if (b->database != a->database) access.open(pool(b, 13));
    const uint8_t *x = nullptr, *y = nullptr;
    int32_t n = 0, m = 0;
    if (LMStringPoolGetBytesPtr(pool(a, 13), a->extraInfo->podcastURL, &x, &n) != kLMNoErr) n = 0;
    if (LMStringPoolGetBytesPtr(pool(b, 13), b->extraInfo->podcastURL, &y, &m) != kLMNoErr) m = 0;
    return LMTextCompare(x, n, y, m, 0);
}

int compareTextLists(AppContext* context, LMTrack* a, LMTrack* b) {
    const LMTrackTextNode* x = a->textList;
    const LMTrackTextNode* y = b->textList;
    // A track without a list goes after one that has a list.
    if (!x || !y) return (x == nullptr) - (y == nullptr);
    for (; x && y; x = x->next, y = y->next) {
        UStr255 s, t;
        if (LMStringPoolGetUStr(pool(a, 23), x->key, s) != kLMNoErr) s[0] = 0;
        if (LMStringPoolGetUStr(pool(b, 23), y->key, t) != kLMNoErr) t[0] = 0;
        if (int r = compareUStrs(context, s, t)) return r;
    }
    // Here the longer list goes last. So the list "a" precedes "a", "b", while an empty list,
    // handled above, follows both.
    return (x != nullptr) - (y != nullptr);
}

// Text fields by their sortable slot, ordinal index and fast-comparison cache.
struct SlotField {
    int slot;  // 7: album artist, or artist without one
    int ordinal;  // -1: none
    int cache;  // -1: none
};

// Leaves `out` alone when it returns false. Slots and ordinals are numbered differently: the album
// artist is slot 3 with ordinal 5, the genre slot 6 with ordinal 3. The ordinals must agree with
// LMTrackOrdinalSlot, which LMTrackCompareByFields uses for the same fields.
bool slotFieldOf(uint32_t field, SlotField* out) {
    switch (field) {
    case 2: case 78: *out = {0, 0, kCacheName}; return true;
    case 3: case 79: *out = {1, 1, kCacheAlbum}; return true;
    case 4: case 80: *out = {2, 2, kCacheArtist}; return true;
    case 18: case 82: *out = {4, 4, -1}; return true;
    case 71: case 81: *out = {3, 5, -1}; return true;
    case 147: case 148: *out = {7, 6, -1}; return true;
    case 8: *out = {kSlotGenre, 3, kCacheGenre}; return true;
    case 62: case 83: *out = {5, -1, -1}; return true;
    default: return false;
    }
}

bool isLocationField(uint32_t field) {
    switch (field) {
    case 5: case 6: case 10: case 12: case 13: case 16: case 20: case 32: case 34: case 58: case 119:
    case 129: case 132: case 136: case 137: case 138: case 139:
        return true;
    default: return false;
    }
}

bool isPlainTextField(uint32_t field) {
    switch (field) {
    case 9: case 14: case 17: case 21: case 39: case 54: case 55: case 64: case 89: case 104: case 124: case 156:
        return true;
    default: return false;
    }
}

int compareTextField(AppContext* context, LMTrack* a, LMTrack* b, const SlotField& f, uint32_t options) {
    const bool display = options & kLMCompareDisplayTexts;
    // Ordinals are compared only within one database and only for sort texts, so display
    // comparisons and tracks of two databases read the characters. An ordinal of 0 on either side
    // means there is none, and the texts decide as well. With ordinals 5 and 9 the result is -1
    // and no text is touched.
    if (f.ordinal >= 0 && !(options & (kLMCompareDisplayTexts | kLMCompareNoOrdinals)) && a->database == b->database) {
        uint32_t x = a->sortOrdinals[f.ordinal], y = b->sortOrdinals[f.ordinal];
        if (x && y) return order(x, y);
    }
    if (f.slot == 7) return compareGroupingArtists(context, a, b, display);
    bool fast = false;
    switch (f.cache) {
    case kCacheName: fast = LMTrackNameIsFastComparable(a) && LMTrackNameIsFastComparable(b); break;
    case kCacheArtist: fast = LMTrackArtistIsFastComparable(a) && LMTrackArtistIsFastComparable(b); break;
    case kCacheAlbum: fast = LMTrackAlbumIsFastComparable(a) && LMTrackAlbumIsFastComparable(b); break;
    case kCacheGenre: fast = LMTrackGenreIsFastComparable(a) && LMTrackGenreIsFastComparable(b); break;
    default: break;
    }
    return compareSlots(context, a, b, f.slot, display, fast);
}

uint32_t extraInfoWord(const LMTrack* track) { return track->extraInfo->mediaWord; }

// LMTrackIsValid, read in place.
bool inDatabase(const LMTrack* track) { return track->database && track->database->tag == kLMDatabaseTag; }

// LMTrackGetMediaKind of a valid track, without the call once the kind is known.
uint32_t kindOf(LMTrack* track) {
    // The tests run in order of precedence: an unlinked track has kind 0, a stored kind overrides
    // the derived one, and only a derived kind that is still 0 costs the call.
    if (!(track->flags & kLMTrackLinked)) return 0;
    if (uint32_t stored = track->extraInfo->storedMediaKind) return stored;
    return track->mediaKind ? track->mediaKind : LMTrackGetMediaKind(track, 0);
}

}  // namespace

// The context counts only for the first call in the process. Later calls get that first answer
// whatever context they pass, until LMSortForgetCollationOptions resets it.
uint32_t LMSortCollationOptions(const AppContext* context) {
    if (int64_t known = collationOptions.load(std::memory_order_acquire); known >= 0) return uint32_t(known);
    return readOnce(collationOptions, context && context->stringCollationOption ? kStrictCollation : kPlainCollation);
}

uint32_t LMArtistMatchingFlags(const AppContext* context) {
    if (int64_t known = artistMatchingFlags.load(std::memory_order_acquire); known >= 0) return uint32_t(known);
    return readOnce(artistMatchingFlags, context && context->artistCollationStrict ? 15u : 11u);
}

void LMTrackForgetCollationForms() { keptForms().clear(); }

// The next reader of each value takes it from its own context again. The prepared text forms can
// stay, since each one records its options and is rebuilt when they no longer match.
void LMSortForgetCollationOptions() {
    collationOptions.store(-1, std::memory_order_release);
    artistMatchingFlags.store(-1, std::memory_order_release);
}

// Compares two texts under explicit options, with lengths in 16-bit units and a null pointer read
// as empty. Leading control, whitespace and punctuation characters are ignored, so a text made
// only of them counts as empty and goes last. Texts starting with a digit follow the others; what
// remains is left to LMUniCompare. compareTexts repeats these rules on prepared forms, so a change
// here has to be made there and in buildForm too.
int LMCompareTextsForSort(const UniChar* a, int64_t aLength, const UniChar* b, int64_t bLength, uint32_t options) {
    if (!a) aLength = 0;
    if (!b) bLength = 0;
    if (a == b && aLength == bLength) return 0;
    auto skip = [](const UniChar*& p, int64_t& n) {
        while (n > 0) {
            int cls = LMUniCharGetCachedClass(*p);
            if (cls != kLMCharClassControl && cls != kLMCharClassWhitespace && cls != kLMCharClassPunctuation) break;
            ++p;
            --n;
        }
    };
    skip(a, aLength);
    skip(b, bLength);
    if (aLength == 0 || bLength == 0) return (aLength == 0) - (bLength == 0);
    const bool aDigit = LMUniCharGetCachedClass(*a) == kLMCharClassDigit;
    const bool bDigit = LMUniCharGetCachedClass(*b) == kLMCharClassDigit;
    if (aDigit != bDigit) return aDigit ? 1 : -1;
    return LMUniCompare(a, aLength, b, bLength, options);
}

int LMTrackCompareStrings(const AppContext* context, const UniChar* a, int64_t aLength, const UniChar* b,
                          int64_t bLength) {
    return LMCompareTextsForSort(a, aLength, b, bLength, LMSortCollationOptions(context));
}

// Turns each kind into a rank and compares the ranks. A kind may have several bits, and the first
// test that matches wins, so the order of the tests matters: 0x42 ranks 4 through 0x40, not 3
// through 0x2. Kind 0 ranks with 0x1, and kLMComparePDFAsBook makes 0x800000 tie with 0x400000.
int LMCompareMediaKinds(uint32_t a, uint32_t b, uint32_t options) {
    auto rank = [options](uint32_t kind) -> uint32_t {
        if (kind == 0) return 1;
        if (kind & 0x4) return 8;
        if (kind & 0x200000) return 9;
        if (kind & 0x8) return 7;
        if (kind & 0x400000) return 5;
        if (kind & 0x800000) return (options & kLMComparePDFAsBook) ? 5 : 6;
        if (kind & 0x10) return 10;
        if (kind & 0x40) return 4;
        if (kind & 0x2) return 3;
        if (kind & 0x1) return 1;
        if (kind & 0x20) return 2;
        if (kind & 0x20000) return 11;
        if (kind & 0x40000) return 12;
        return 13;
    };
    return order(rank(a), rank(b));
}

// Gives the index into LMTrack::sortOrdinals, or -1 for a field without an ordinal.
int LMTrackOrdinalSlot(uint32_t field) {
    switch (field) {
    case 2: case 78: return 0;
    case 3: case 79: return 1;
    case 4: case 80: return 2;
    case 8: return 3;
    case 18: case 82: return 4;
    case 71: case 81: return 5;
    case 147: case 148: return 6;
    default: return -1;
    }
}

bool LMTrackNameIsFastComparable(LMTrack* track) { return fastComparable(track, 0, kCacheName); }
bool LMTrackArtistIsFastComparable(LMTrack* track) { return fastComparable(track, 2, kCacheArtist); }
bool LMTrackAlbumIsFastComparable(LMTrack* track) { return fastComparable(track, 1, kCacheAlbum); }
bool LMTrackGenreIsFastComparable(LMTrack* track) { return fastComparable(track, kSlotGenre, kCacheGenre); }

// Compares two tracks by a single field. Null tracks go last and invalid ones after valid ones.
// The field then goes to the sortable texts, the plain texts read through the field's descriptor,
// the locations, or the numbers below. A null context is replaced by that of the first track.
int LMTrackCompareByField(AppContext* context, LMTrack* a, LMTrack* b, uint32_t field, uint32_t options) {
    int result = 0;
    if (nullOrder(a, b, &result)) return result;
    // With only `a` valid this is 0 - 1, so the valid track goes first; two invalid tracks are
    // equal.
    if (!LMTrackIsValid(a) || !LMTrackIsValid(b)) return LMTrackIsValid(b) - LMTrackIsValid(a);
    if (!context) context = LMTrackGetContext(a);
    if (SlotField f; slotFieldOf(field, &f)) return compareTextField(context, a, b, f, options);
    if (isPlainTextField(field)) return compareFieldTexts(context, a, b, field);
    // Only the first location of each track takes part, and a track without locations goes after
    // one that has some.
    if (isLocationField(field)) return LMTrackLocationCompareByField(context, a->locations, b->locations, field, options);
    const bool zeroLast = options & kLMCompareZerosLast;
    switch (field) {
    case 7: return zeroLast ? zerosLast(a->year, b->year) : order(a->year, b->year);
    case 11: return order(a->trackNumber, b->trackNumber);
    case 35: return order(a->beatsPerMinute, b->beatsPerMinute);
    case 22: return order(a->playCount, b->playCount);
    case 23: return order(a->datePlayed, b->datePlayed);
    case 68: return order(a->skipCount, b->skipCount);
    case 69: return order(a->lastSkipDate, b->lastSkipDate);
    case 26: return order(extraInfoWord(a), extraInfoWord(b));
    case 63: return order(a->showInfo->seasonNumber, b->showInfo->seasonNumber);
    case 65: return order(a->showInfo->episodeSort, b->showInfo->episodeSort);
    case 27: case 73: return order(a->trackID, b->trackID);
    // A disc number of 0 counts as disc 1, so the two tie here. LMTrackCompareByFields handles
    // this field itself for valid tracks and puts 0 last instead.
    case 24: return order(std::max<uint16_t>(a->discNumber, 1), std::max<uint16_t>(b->discNumber, 1));
    case 25: {
        int32_t x = LMTrackGetRatingField(a), y = LMTrackGetRatingField(b);
        return zeroLast ? zerosLast(x, y) : order(x, y);
    }
    case 90: return 0;
    case 31: {
        UStr255 x, y;
        compilationText(a, x);
        compilationText(b, y);
        return compareUStrs(context, x, y);
    }
    case 33: return order(a->extraInfo->floats[0], b->extraInfo->floats[0]);
    case 38: return order(a->extraInfo->floats[1], b->extraInfo->floats[1]);
    case 60: return LMCompareMediaKinds(LMTrackGetMediaKind(a, 0), LMTrackGetMediaKind(b, 0), options);
    case 85: return comparePodcastURLs(a, b);
    case 91: return order(LMTrackGetField91Date(a), LMTrackGetField91Date(b));
    case 114: return order(a->storePersistentID, b->storePersistentID);
    // The masked flag is reduced to false or true, and false is less, so enabled tracks precede
    // disabled ones.
    case 125: return order(bool(a->flags & kLMTrackDisabled), bool(b->flags & kLMTrackDisabled));
    case 135: return compareTextLists(context, a, b);
    // A field that has no comparison counts as equal, which leaves the decision to the next field
    // of a list.
    default: return 0;
    }
}

namespace {

// A location without a valid track, or whose text cannot be copied, is compared as an empty
// version. The copies belong to this function and are freed before it returns.
int compareVersions(LMTrackLocation* a, LMTrackLocation* b) {
    auto copy = [](LMTrackLocation* location) -> char* {
        char* text = nullptr;
        if (!location->track || !LMTrackIsValid(location->track)) return nullptr;
        if (LMStringPoolCopyCString(&location->track->database->stringPools[20], location->storeInfo->versionText, &text) != kLMNoErr)
            return nullptr;
        return text;
    };
    char* x = copy(a);
    char* y = copy(b);
    int result = LMStrCompareNumerically(x ? x : "", y ? y : "");
    LMMemFree(x);
    LMMemFree(y);
    return result;
}

uint64_t displayedDuration(const LMTrackLocation* location) {
    // The factor is applied in 64 bits: a displayDuration of 5,000,000 gives 5,000,000,000, which
    // 32 bits could not hold. A displayDuration of 0 means none is set, and the measured duration
    // is used.
    return location->displayDuration ? uint64_t(location->displayDuration) * 1000 : location->duration;
}

}  // namespace

// Compares two locations by one field, null ones last. Fields that describe the track rather than
// the location are passed on to LMTrackCompareByField with the owning tracks.
int LMTrackLocationCompareByField(AppContext* context, LMTrackLocation* a, LMTrackLocation* b, uint32_t field,
                                  uint32_t options) {
    int result = 0;
    if (nullOrder(a, b, &result)) return result;
    switch (field) {
    case 5: return order(a->bitRate, b->bitRate);
    case 6: return order(a->sampleRate, b->sampleRate);
    case 10: return order(a->dateModified, b->dateModified);
    case 16: return order(a->dateAdded, b->dateAdded);
    case 12: return order(a->size, b->size);
    case 13: return order(displayedDuration(a), displayedDuration(b));
    case 20: return order(a->normalization, b->normalization);
    case 32: return order(a->storeInfo->datePurchased, b->storeInfo->datePurchased);
    case 34: return order(a->storeInfo->dateReleased, b->storeInfo->dateReleased);
    case 58: case 119: {
        UStr255 x, y;
        LMTrackLocationGetFieldText(a, field, 0, x);
        LMTrackLocationGetFieldText(b, field, 0, y);
        return compareUStrs(context, x, y);
    }
    case 123: return compareVersions(a, b);
    case 129: return order(a->cloudInfo->cloudID, b->cloudInfo->cloudID);
    case 137: return order(a->cloudInfo->cloudFlavorID, b->cloudInfo->cloudFlavorID);
    case 132: return order(a->cloudInfo->cloudUserID, b->cloudInfo->cloudUserID);
    case 136: return order(a->auxiliaryCount, b->auxiliaryCount);
    case 138: return order(int32_t(a->cloudInfo->remoteKind), int32_t(b->cloudInfo->remoteKind));
    default:
        // A track field that points back here must not bounce between the two.
        if (isLocationField(field)) return 0;
        return LMTrackCompareByField(context, a->track, b->track, field, options);
    }
}

// Sorts of long lists spend their time here: the numbers, the track IDs and the ordinals are read
// in place, and the rest goes through the field comparison.
int LMTrackCompareByFields(LMTrack* a, LMTrack* b, const uint32_t* fields, uint32_t options) {
    int result = 0;
    if (nullOrder(a, b, &result)) return result;
    if (!fields) return 0;
    // The field comparison finds the context itself when it needs one.
    AppContext* const context = nullptr;
    // Worked out once for the whole list. If either track is invalid, nothing is read in place and
    // LMTrackCompareByField settles the order: one invalid track goes last at the first field, and
    // two compare equal throughout.
    const bool valid = inDatabase(a) && inDatabase(b);
    // These are the conditions compareTextField sets for ordinals, and the two must stay the same
    // for both routes to give one order.
    const bool ordinals = valid && a->database == b->database && !(options & (kLMCompareDisplayTexts | kLMCompareNoOrdinals));
    for (; *fields; ++fields) {
        const uint32_t field = *fields;
        if (!valid) {
            result = LMTrackCompareByField(context, a, b, field, options);
        } else if (field == 24 || field == 11) {
            const bool x = kindOf(a) & kExtrasKind, y = kindOf(b) & kExtrasKind;
            // On disc and track number, a track of the extras kind goes before one that is not,
            // whatever their numbers are.
            if (x != y) return x ? -1 : 1;
            uint32_t p = field == 24 ? a->discNumber : a->trackNumber;
            uint32_t q = field == 24 ? b->discNumber : b->trackNumber;
            // Track numbers 0 and 3 give -1 between two extras, but 1 between two other tracks,
            // where an unnumbered track goes last. kLMCompareZerosLast plays no part in this.
            result = x ? order(p, q) : zerosLast(p, q);
        } else if (field == 27 || field == 73) {
            result = order(a->trackID, b->trackID);
        } else {
            const int ordinal = ordinals ? LMTrackOrdinalSlot(field) : -1;
            // Both ordinals must be set. Otherwise the field comparison falls back to the texts.
            if (ordinal >= 0 && a->sortOrdinals[ordinal] && b->sortOrdinals[ordinal])
                result = order(a->sortOrdinals[ordinal], b->sortOrdinals[ordinal]);
            else
                result = LMTrackCompareByField(context, a, b, field, options);
        }
        // The first field that differs decides, and the later ones are not looked at.
        if (result) return result;
    }
    return 0;
}

// Returns the fields of a sort key in order of weight, ended by 0, or null for a key without an
// entry. The table is built once, on the first call, and never changed afterwards, so the pointer
// stays good for the rest of the process and must not be freed.
const uint32_t* LMSortKeyGetFieldList(uint32_t key) {
    static const std::map<uint32_t, std::vector<uint32_t>> lists = [] {
        std::map<uint32_t, std::vector<uint32_t>> all;
        auto fieldsOf = [](uint32_t k) {
            std::vector<uint32_t> fields;
            LMSortKey record;
            LMSortKeyGet(k, &record);
            if (record.primary == 0) return fields;
            fields.push_back(record.primary);
            if (record.secondary == 0) return fields;
            // Only option 1 makes the secondary the number of another key; otherwise it is a field
            // itself.
            if (record.option != 1) {
                fields.push_back(record.secondary);
                return fields;
            }
            // The secondary names another key, whose own fields follow.
            LMSortKey next;
            LMSortKeyGet(record.secondary, &next);
            if (next.primary) fields.push_back(next.primary);
            // Only one level is followed. A primary P whose secondary names a key with fields Q
            // and R gives P, Q, R, but if that key's secondary is again a key, the list ends at Q.
            if (next.primary && next.secondary && next.option != 1) fields.push_back(next.secondary);
            return fields;
        };
        // Keys without fields are left out here, so looking them up gives null. The next range is
        // entered even when empty, which gives a list holding only the ending 0, under which all
        // valid tracks compare equal.
        for (uint32_t k = 1; k <= 96; ++k)
            if (auto f = fieldsOf(k); !f.empty()) all[k] = f;
        for (uint32_t k = 10001; k <= 10037; ++k) all[k] = fieldsOf(k);
        // Album artist (or artist without one), album, disc number, year.
        for (uint32_t k = 11001; k <= 11003; ++k) all[k] = {147, 3, 24, 7};
        // The ending 0 stops the loop in LMTrackCompareByFields, so every list needs it, and it
        // can only be added once the lists are complete.
        for (auto& [k, f] : all) f.push_back(0);
        return all;
    }();
    auto found = lists.find(key);
    return found == lists.end() ? nullptr : found->second.data();
}
