#include "tests/mediacore/support/FailingNew.h"

#include <cstdlib>
#include <new>

namespace {
// How many allocations may still succeed; -1 while no FailingNew is alive.
thread_local int allowance = -1;
// With a size, only the nothrow allocations of that size count, and only the one at failingIndex fails.
thread_local std::size_t onlySize = 0;
thread_local int failingIndex = -1;
thread_local int sizedSeen = 0;

bool newFails(std::size_t size, bool nothrow) {
    if (onlySize != 0) return nothrow && size == onlySize && sizedSeen++ == failingIndex;
    if (allowance < 0) return false;
    if (allowance == 0) return true;
    --allowance;
    return false;
}
}  // namespace

mctest::FailingNew::FailingNew(int allowed) { allowance = allowed < 0 ? 0 : allowed; }
mctest::FailingNew::FailingNew(std::size_t size, int index) {
    onlySize = size;
    failingIndex = index;
    sizedSeen = 0;
}
mctest::FailingNew::~FailingNew() {
    allowance = -1;
    onlySize = 0;
    failingIndex = -1;
}

// Every plain form is replaced, so that whatever one form allocates another frees with the same
// allocator (the address sanitizer reports a block from its own new freed by our delete).
// Optimised builds inline these into the library's callers, where GCC no longer sees that new
// and delete pair up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (newFails(size, false)) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (newFails(size, true)) return nullptr;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop
