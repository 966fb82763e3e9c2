#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

#include <cstddef>
#include <string>

// Counts the notifications of one name that one sender posts. Objects of earlier tests may still
// be alive (a pending timer holds them, a player keeps them) and post the same names; their
// notices are not this test's.
class PostsOf {
public:
    PostsOf(const std::string& name, pf::Object* sender) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, sender, nullptr, [this](pf::Notification*) { ++_count; });
    }
    ~PostsOf() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    PostsOf(const PostsOf&) = delete;
    PostsOf& operator=(const PostsOf&) = delete;
    size_t count() const { return _count; }
    void reset() { _count = 0; }

private:
    size_t _count = 0;
    pf::Ref<pf::Object> _token;
};
