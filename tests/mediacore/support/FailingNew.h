#pragma once

namespace mctest {

// While one is alive, allocations through new on this thread fail (the throwing forms throw
// std::bad_alloc, the nothrow forms answer null), after the first `allowed` of them. The test
// program replaces the plain forms of new and delete once, in FailingNew.cpp.
class FailingNew {
public:
    explicit FailingNew(int allowed = 0);
    ~FailingNew();
    FailingNew(const FailingNew&) = delete;
    FailingNew& operator=(const FailingNew&) = delete;
};

}  // namespace mctest
