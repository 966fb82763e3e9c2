#pragma once

#include <cstddef>

namespace mctest {

// While one is alive, allocations through new on this thread fail (the throwing forms throw
// std::bad_alloc, the nothrow forms answer null), after the first `allowed` of them. The test
// program replaces the plain forms of new and delete once, in FailingNew.cpp.
class FailingNew {
public:
    explicit FailingNew(int allowed = 0);
    // Only one nothrow allocation fails: the one at `index` (from 0) of those of exactly `size`
    // bytes. A structure the code makes with new (std::nothrow) is picked out by its size, so one
    // record of a list can go missing while everything around it allocates as usual.
    static FailingNew nothrowOfSize(std::size_t size, int index = 0) { return FailingNew(size, index); }
    ~FailingNew();
    FailingNew(const FailingNew&) = delete;
    FailingNew& operator=(const FailingNew&) = delete;

private:
    FailingNew(std::size_t size, int index);
};

}  // namespace mctest
