#include "mediacore/library/LMSort.h"

#include <cstring>
#include <utility>

namespace {

constexpr size_t kInsertionSpan = 16;
constexpr int kStackDepth = 64;

// How far ahead of the scans the records are fetched.
constexpr size_t kPrefetchDistance = 16;

struct PointerElements {
    void** base;
    const void* arg(size_t i) const { return base[i]; }
    // The pointers usually lead to records the comparator reads, scattered in memory: asking for
    // their first cache line ahead of the scan hides most of the wait. A prefetch never faults,
    // whatever address it is given.
    void prefetch(size_t i) const { __builtin_prefetch(base[i]); }
    void swap(size_t i, size_t j) const { std::swap(base[i], base[j]); }
    void insertionSort(size_t first, size_t last, LMSortComparator compare, void* user) const {
        for (size_t k = first; k <= last; ++k) prefetch(k);
        for (size_t k = first + 1; k <= last; ++k) {
            void* moving = base[k];
            size_t m = k;
            for (; m > first && compare(base[m - 1], moving, user) > 0; --m) base[m] = base[m - 1];
            base[m] = moving;
        }
    }
};

// Bytes, so that an array of 8-byte records needs no particular alignment.
struct Pair {
    unsigned char bytes[8];
};

struct PairElements {
    Pair* base;
    const void* arg(size_t i) const { return &base[i]; }
    void prefetch(size_t) const {}
    void swap(size_t i, size_t j) const { std::swap(base[i], base[j]); }
    void insertionSort(size_t first, size_t last, LMSortComparator compare, void* user) const {
        for (size_t k = first + 1; k <= last; ++k) {
            Pair moving = base[k];
            size_t m = k;
            for (; m > first && compare(&base[m - 1], &moving, user) > 0; --m) base[m] = base[m - 1];
            base[m] = moving;
        }
    }
};

template <typename Elements>
void quicksort(const Elements& e, size_t count, LMSortComparator compare, void* user) {
    if (count < 2 || !compare) return;
    struct Range {
        size_t first, last;
    };
    Range stack[kStackDepth];
    int depth = 0;
    stack[depth++] = {0, count - 1};
    while (depth > 0) {
        Range r = stack[--depth];
        while (r.first < r.last) {
            if (r.last - r.first < kInsertionSpan) {
                e.insertionSort(r.first, r.last, compare, user);
                break;
            }
            // The pivot stays at the front while the scans run, so the comparator always sees it.
            e.swap(r.first, r.first + (r.last - r.first) / 2);
            size_t i = r.first + 1;
            size_t j = r.last;
            for (;;) {
                while (i <= r.last) {
                    if (i + kPrefetchDistance <= r.last) e.prefetch(i + kPrefetchDistance);
                    if (compare(e.arg(r.first), e.arg(i), user) <= 0) break;
                    ++i;
                }
                while (j > r.first) {
                    if (j >= r.first + kPrefetchDistance) e.prefetch(j - kPrefetchDistance);
                    if (compare(e.arg(j), e.arg(r.first), user) <= 0) break;
                    --j;
                }
                if (i >= j) break;
                e.swap(i, j);
                ++i;
                --j;
            }
            e.swap(r.first, j);
            Range left{r.first, j > r.first ? j - 1 : r.first};
            Range right{j + 1, r.last};
            bool leftEmpty = j == r.first;
            bool rightEmpty = j == r.last;
            // The larger part waits on the stack, which bounds its depth by the log of the count.
            size_t leftSpan = leftEmpty ? 0 : left.last - left.first;
            size_t rightSpan = rightEmpty ? 0 : right.last - right.first;
            if (leftSpan >= rightSpan) {
                if (!leftEmpty) stack[depth++] = left;
                if (rightEmpty) break;
                r = right;
            } else {
                if (!rightEmpty) stack[depth++] = right;
                if (leftEmpty) break;
                r = left;
            }
        }
    }
}

}  // namespace

void LMSortPointers(void** elements, size_t count, LMSortComparator comparator, void* userData) {
    if (!elements) return;
    quicksort(PointerElements{elements}, count, comparator, userData);
}

void LMSortPairs(void* elements, size_t count, LMSortComparator comparator, void* userData) {
    if (!elements) return;
    quicksort(PairElements{static_cast<Pair*>(elements)}, count, comparator, userData);
}

int LMComparePairKeys(const void* a, const void* b, void*) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool LMRecord5Equal(const void* a, const void* b) {
    if (!a || !b) return a == b;
    return std::memcmp(a, b, 5 * sizeof(uint32_t)) == 0;
}
