/*
 * Exercises reference-counted objects through strong, weak and interface references: when the last
 * release destroys an object, and what a weak reference answers before, during and after that.
 * Small helper classes count their destruction in an int owned by the test, or take references to
 * themselves inside their own constructor or destructor. That int must outlive the object, so the
 * tests declare it before making the first reference.
 */
#include "platform/base/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Counted : public pf::Object {
public:
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    int value = 7;

protected:
    // Being protected, it keeps a test from deleting an instance or putting one on the stack; its
    // life ends by way of its references.
    ~Counted() override { ++*_destroyed; }

private:
    int* _destroyed;
};

class SelfReferencing : public pf::Object {
public:
    // The local reference is dropped while construction is still running. If that took the count
    // to zero, the object would be destroyed before make could return it.
    SelfReferencing() { pf::Ref<SelfReferencing> self(this); }

protected:
    ~SelfReferencing() override = default;
};

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual int speak() = 0;
};

// Speaker does not derive from pf::Object, so an interface reference to a Loud must reach the
// count through the other base.
class Loud : public pf::Object, public Speaker {
public:
    int speak() override { return 42; }

protected:
    ~Loud() override = default;
};

}  // namespace

TEST(Object, LastReferenceDestroysOnceAndCountsLiveObjects) {
    int destroyed = 0;
    // Other objects may already be alive in the process, so the test compares differences and not
    // absolute counts.
    int64_t before = pf::Object::liveObjectCount();
    {
        auto a = pf::make<Counted>(&destroyed);
        EXPECT_EQ(a->refCount(), 1u);
        pf::Ref<Counted> b = a;
        EXPECT_EQ(a->refCount(), 2u);
        EXPECT_EQ(pf::Object::liveObjectCount(), before + 1);
        // The count falls from 2 to 1 because b still holds the object; the end of the block
        // releases it.
        a = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(pf::Object::liveObjectCount(), before);
}

TEST(Object, RefToThisInsideConstructorIsSafe) {
    auto object = pf::make<SelfReferencing>();
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(Object, WeakTurnsNullWhenObjectGoes) {
    int destroyed = 0;
    auto strong = pf::make<Counted>(&destroyed);
    pf::Weak<Counted> weak = strong;
    ASSERT_TRUE(weak.strongRef());
    EXPECT_EQ(weak.strongRef()->value, 7);
    pf::Weak<Counted> copy = weak;
    strong = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(weak.strongRef());
    EXPECT_TRUE(copy.isNull());
}

TEST(Object, WeakPromotionRacesWithLastReleaseWithoutHarm) {
    for (int round = 0; round < 200; ++round) {
        int destroyed = 0;
        auto strong = pf::make<Counted>(&destroyed);
        pf::Weak<Counted> weak = strong;
        std::atomic<bool> go{false};
        std::vector<std::thread> promoters;
        for (int t = 0; t < 4; ++t) {
            promoters.emplace_back([&] {
                while (!go) {
                }
                for (int i = 0; i < 200; ++i) {
                    // A promotion that succeeds holds the object during the read; one that comes
                    // too late gets null and is skipped.
                    if (auto r = weak.strongRef()) {
                        EXPECT_EQ(r->value, 7);
                    }
                }
            });
        }
        go = true;
        strong = nullptr;
        for (auto& t : promoters) t.join();
        // A promoter may hold the last reference, so the destructor can run on its thread. Joining
        // first makes sure that write has happened before this read.
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(weak.strongRef());
    }
}

TEST(Object, InterfaceReferencesKeepAndWatchTheObject) {
    auto loud = pf::make<Loud>();
    pf::IRef<Speaker> speaker = loud;
    pf::IWeak<Speaker> watcher = speaker;
    EXPECT_EQ(speaker->speak(), 42);
    loud = nullptr;
    ASSERT_TRUE(watcher.strongRef());
    EXPECT_EQ(watcher.strongRef()->speak(), 42);
    speaker.reset();
    EXPECT_FALSE(watcher.strongRef());
}

TEST(Object, CheckedCastsAnswerNullForOtherClasses) {
    int destroyed = 0;
    pf::Ref<pf::Object> object = pf::make<Counted>(&destroyed);
    EXPECT_TRUE(pf::dynamicCast<Counted>(object));
    EXPECT_FALSE(pf::dynamicCast<Loud>(object));
}

namespace {

// Its destructor hands out a weak reference to itself, as an observer that unregisters by
// identity does.
class LeavesWeakBehind : public pf::Object {
public:
    explicit LeavesWeakBehind(pf::Weak<LeavesWeakBehind>* escaped) : _escaped(escaped) {}

protected:
    ~LeavesWeakBehind() override {
        *_escaped = pf::Weak<LeavesWeakBehind>(this);
        // The count has already run out here, so a strong reference handed out now would outlast
        // the object.
        EXPECT_FALSE(_escaped->strongRef());
    }

private:
    pf::Weak<LeavesWeakBehind>* _escaped;
};

}  // namespace

TEST(Object, WeakMadeDuringDestructionIsRevokedWhenTheObjectGoes) {
    pf::Weak<LeavesWeakBehind> escaped;
    pf::Weak<LeavesWeakBehind> early;
    {
        auto object = pf::make<LeavesWeakBehind>(&escaped);
        early = object;
    }
    EXPECT_TRUE(early.isNull());
    EXPECT_TRUE(escaped.isNull());
    EXPECT_FALSE(escaped.strongRef());
    // The same without any weak reference before destruction began.
    pf::Weak<LeavesWeakBehind> late;
    // The returned reference is a temporary, so the object is gone by the end of this statement.
    pf::make<LeavesWeakBehind>(&late);
    EXPECT_FALSE(late.strongRef());
}
