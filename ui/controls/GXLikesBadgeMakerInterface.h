#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>

class GXControl;

// Makes the likes badge that metadata blocks show beside a title. The photo feature, which owns
// the badge's look, installs its maker at start-up with setShared(); the UI framework below it
// only sees this interface, and shows no badge while none is installed.
class GXLikesBadgeMakerInterface {
public:
    virtual ~GXLikesBadgeMakerInterface() = default;

    // A badge counting these likes and dislikes; it answers sizeThatFits with its size.
    virtual pf::Ref<GXControl> badgeWithLikes(int64_t likes, int64_t dislikes) = 0;
    // The same badge with the counts in these text attributes and its pictures at this alpha
    // (menu rows dim them); by default the plain badge.
    virtual pf::Ref<GXControl> badgeWithLikesTextAttributesImageAlpha(int64_t likes, int64_t dislikes,
                                                                       const pf::Value& attributes, float alpha) {
        (void)attributes;
        (void)alpha;
        return badgeWithLikes(likes, dislikes);
    }

    static GXLikesBadgeMakerInterface* shared() {
        return sharedSlot().load(std::memory_order_acquire);
    }
    static void setShared(GXLikesBadgeMakerInterface* maker) {
        sharedSlot().store(maker, std::memory_order_release);
    }

private:
    static std::atomic<GXLikesBadgeMakerInterface*>& sharedSlot() {
        static std::atomic<GXLikesBadgeMakerInterface*> slot{nullptr};
        return slot;
    }
};
