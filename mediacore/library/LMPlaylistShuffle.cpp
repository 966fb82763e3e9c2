/*
 * Gives a playlist's entries a new shuffle order. LMPlaylistReshuffle cuts a private base list
 * into groups of entries that stay together, permutes the groups, moves the current entry's group
 * to the front and numbers the entries through. WeightedShuffle does the permuting when genre,
 * artist or album criteria are switched on; otherwise a plain random shuffle does. Positions are
 * written only once the order of the groups is settled, and the cached shuffle order is dropped
 * after that.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMRandomIndex.h"
#include "mediacore/library/LMTrack.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kGroupByGrouping = 0x2;
// The order matches the bits of criteriaMask and the indexes of ShuffleGroup::keys.
constexpr int kCriteria = 3;  // genre, artist, album

// A run of the base list that moves as one.
struct ShuffleGroup {
    uint32_t first;
    uint32_t last;
    int keys[kCriteria];  // dense labels of the last entry's genre, artist and album
    bool holdsCurrent;
};

// Uniform in [0, 1).
double r() { return double(LMRandomIndexNextRandom() & 0x7FFFFFFF) * (1.0 / 2147483648.0); }

// Uniform in 0 to n - 1: with n = 5 and r() = 0.7 the result is 3.
uint32_t below(uint32_t n) { return uint32_t(std::floor(r() * n)); }

// Labels values 0, 1, 2 ... in the order they are first seen. Texts are labelled by their keys:
// the pools of artists, genres and groupings keep one key for each distinct text.
template <typename Value>
struct Labels {
    std::unordered_map<Value, int> seen;
    int of(const Value& value) { return seen.emplace(value, int(seen.size())).first->second; }
};

// Works through the criteria in order, one per depth. A weight of 0 aims to keep equal keys
// adjacent, 0.5 leaves them to chance and 1 sets them apart as far as the mix allows.
class WeightedShuffle {
public:
    WeightedShuffle(std::vector<ShuffleGroup>& groups, std::vector<int> criteria, std::vector<double> weights)
        : _groups(groups), _criteria(std::move(criteria)), _weights(std::move(weights)) {}

    void run() { shuffle(0, uint32_t(_groups.size()), 0); }

private:
    int keyAt(uint32_t i, size_t depth) const { return _groups[i].keys[_criteria[depth]]; }

    void shuffle(uint32_t from, uint32_t to, size_t depth) {
        const uint32_t n = to - from;
        if (n < 2 || depth == _criteria.size()) return;
        // Only the outermost call mixes the whole range; deeper calls get a range that is already
        // mixed.
        if (depth == 0)
            for (uint32_t i = 0; i < n; ++i) std::swap(_groups[from + i], _groups[from + i + below(n - i)]);
        const double weight = _weights[depth];
        const bool deeper = depth + 1 < _criteria.size();
        if (weight <= 0.5) {
            keepTogether(from, to, depth);
            if (deeper) {
                // Each run of one key is arranged by the next criterion on its own, which leaves
                // the run in its place.
                for (uint32_t start = from; start < to;) {
                    uint32_t end = start + 1;
                    while (end < to && keyAt(end, depth) == keyAt(start, depth)) ++end;
                    shuffle(start, end, depth + 1);
                    start = end;
                }
            }
            // Loosens the runs again: at 0.25 about half the positions are swapped with a random
            // one at or after them, at 0.5 every position but the last, which amounts to a full
            // shuffle.
            if (weight > 0)
                for (uint32_t q = from; q + 1 < to; ++q)
                    if (r() < 2 * weight) std::swap(_groups[q], _groups[q + below(to - q)]);
            return;
        }
        // The spreading comes last because a later pass over the range would undo it.
        if (deeper) shuffle(from, to, depth + 1);
        spreadApart(from, to, depth, weight);
    }

    // Equal keys end adjacent, the keys themselves in a random order.
    void keepTogether(uint32_t from, uint32_t to, size_t depth) {
        int maximum = 0;
        for (uint32_t i = from; i < to; ++i) maximum = std::max(maximum, keyAt(i, depth));
        // Relabelling makes the order of the keys random: keys 0, 1, 0, 2 under relabel {2, 0, 1}
        // sort as 1, 2, 0, 0.
        std::vector<int> relabel(size_t(maximum) + 1);
        for (int i = 0; i <= maximum; ++i) relabel[size_t(i)] = i;
        for (int i = maximum; i >= 1; --i) std::swap(relabel[size_t(i)], relabel[below(uint32_t(i) + 1)]);
        const int criterion = _criteria[depth];
        auto less = [&](const ShuffleGroup& a, const ShuffleGroup& b) {
            return relabel[size_t(a.keys[criterion])] < relabel[size_t(b.keys[criterion])];
        };
        std::make_heap(_groups.begin() + from, _groups.begin() + to, less);
        std::sort_heap(_groups.begin() + from, _groups.begin() + to, less);
    }

    // Neighbours share a key only as often as the weight allows.
    void spreadApart(uint32_t from, uint32_t to, size_t depth, double weight) {
        const uint32_t n = to - from;
        std::map<int, uint32_t> remaining;
        for (uint32_t i = from; i < to; ++i) ++remaining[keyAt(i, depth)];
        if (remaining.size() < 2) return;
        for (uint32_t l = 0; l < n; ++l) {
            uint32_t b = l + below(n - l);
            if (l > 0) {
                const int previous = keyAt(from + l - 1, depth);
                const uint32_t c = remaining[previous];
                // There is a choice only while both the previous key and some other key remain;
                // this also guarantees that the walk below finds a match.
                if (c > 0 && c < n - l) {
                    // At weight 0.75, with 4 of the 10 groups left sharing the previous key, a
                    // repeat is allowed when 10 * r() < 2: a 20% chance instead of the natural
                    // 40%.
                    const bool allowSame = weight < 1 && (n - l) * r() < (1 - weight) * 2 * c;
                    for (uint32_t step = 0; step < n - l; ++step) {
                        const bool same = keyAt(from + b, depth) == previous;
                        if (same == allowSame) break;
                        // Wraps to l, not to 0, because the positions before l are settled.
                        b = b + 1 < n ? b + 1 : l;
                    }
                }
            }
            std::swap(_groups[from + l], _groups[from + b]);
            --remaining[keyAt(from + l, depth)];
        }
        // The last place has no choice left, so a repeat there is traded with a random earlier
        // place.
        if (keyAt(to - 1, depth) == keyAt(to - 2, depth)) std::swap(_groups[to - 1], _groups[from + below(n - 1)]);
    }

    std::vector<ShuffleGroup>& _groups;
    std::vector<int> _criteria;
    std::vector<double> _weights;
};

}  // namespace

int LMPlaylistReshuffle(LMPlaylist* playlist, LMPlaylistEntry* current) {
    if (!LMPlaylistIsValid(playlist) || (playlist->flags & kLMPlaylistNeverShuffled)) return 0;
    if (LMPlaylistGetTrackCount(playlist) == 0) return 0;
    AppContext* context = playlist->context;
    const bool byAlbum = context && context->shuffleByAlbum;
    const LMSmartShuffleOptions options = context ? context->smartShuffle : LMSmartShuffleOptions{};
    const bool byGrouping = !byAlbum && (options.flags & kGroupByGrouping);
    // Held until the positions are written, because `entries` points into its block.
    LMItemList* base = LMPlaylistCopyItems(playlist, byAlbum ? 10001 : 6, kLMOrderPrivateCopy);
    // A playlist with entries always has this list; only memory can keep it from being made.
    if (!base) return kLMMemFullErr;
    LMPlaylistEntry** entries = LMItemListItems(base);
    const uint32_t count = base->count;

    std::vector<ShuffleGroup> groups;
    // No entry is changed in here, so running out of memory leaves the old order whole.
    try {
        Labels<uint32_t> genres, artists;
        Labels<const void*> albums;
        uint32_t grouping = 0;
        for (uint32_t i = 0; i < count; ++i) {
            LMTrack* track = LMTrackIsValid(entries[i]->track) ? entries[i]->track : nullptr;
            const void* album = track ? track->album : nullptr;
            bool starts = i == 0 || (!byAlbum && !byGrouping);
            if (i > 0 && (byAlbum || byGrouping)) {
                LMTrack* before = entries[i - 1]->track;
                starts = album != (LMTrackIsValid(before) ? before->album : nullptr);
            }
            if (byGrouping) {
                const uint32_t text = track ? track->grouping : 0;
                // With groupings 7, 7, 0, 0 on one album the groups are {0, 1}, {2} and {3}:
                // entries without a grouping never join.
                if (text == 0 || text != grouping) starts = true;
                grouping = text;
            }
            if (starts) groups.push_back(ShuffleGroup{i, i, {}, false});
            ShuffleGroup& group = groups.back();
            group.last = i;
            group.keys[0] = genres.of(track ? track->genre : 0);
            group.keys[1] = artists.of(track ? track->artist : 0);
            group.keys[2] = albums.of(album);
            if (entries[i] == current) group.holdsCurrent = true;
        }
        if (groups.size() > 1) {
            if (options.criteriaMask & 0x7) {
                std::vector<int> criteria;
                std::vector<double> weights;
                const double all[kCriteria] = {options.genreWeight, options.artistWeight, options.albumWeight};
                for (int c = 0; c < kCriteria; ++c) {
                    if (!(options.criteriaMask & (1u << c))) continue;
                    criteria.push_back(c);
                    weights.push_back(all[c]);
                }
                WeightedShuffle(groups, std::move(criteria), std::move(weights)).run();
            } else {
                for (uint32_t n = uint32_t(groups.size()); n >= 2; --n) std::swap(groups[n - 1], groups[LMRandomIndex(n)]);
            }
        }
    } catch (const std::bad_alloc&) {
        LMItemListRelease(base);
        return kLMMemFullErr;
    }
    for (ShuffleGroup& group : groups) {
        if (!group.holdsCurrent) continue;
        // The whole group moves, so the current entry gets position 0 only if it is the first of
        // its group.
        std::swap(group, groups.front());
        break;
    }
    uint32_t position = 0;
    // Groups {2}, {0, 1}, {3} give entries 2, 0, 1, 3 the positions 0 to 3.
    for (const ShuffleGroup& group : groups)
        for (uint32_t i = group.first; i <= group.last; ++i) entries[i]->shufflePosition = position++;
    LMItemListRelease(base);
    // The cached list follows the old positions, so it goes once the new ones are in place and
    // before listeners are told.
    LMPlaylistDropOrder(playlist, kLMSortKeyShufflePosition);
    ++playlist->shuffleGeneration;
    LMMessageBroadcast(&playlist->sender, LMFourCC("cshf"), reinterpret_cast<uintptr_t>(playlist),
                       reinterpret_cast<uintptr_t>(current));
    return 1;
}

void LMPlaylistShuffle(LMPlaylist* playlist) {
    if (!LMPlaylistIsValid(playlist)) return;
    (void)LMPlaylistReshuffle(playlist, nullptr);
    // Noted whatever the reshuffle returned.
    LMPlaylistNoteContentChanged(playlist);
}
