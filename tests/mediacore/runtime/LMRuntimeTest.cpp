#include "mediacore/runtime/LMRuntime.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMSharedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<intptr_t> calls;

void recordCall(void* slot, void*, void*) { calls.push_back(reinterpret_cast<intptr_t>(slot)); }

}  // namespace

TEST(LMRuntime, CleanupTableEndsModulesNewestFirstOnce) {
    calls.clear();
    ASSERT_EQ(LMRuntimeInitialize(), 0);
    ASSERT_EQ(LMRuntimeInitialize(), 0);
    for (intptr_t i = 1; i <= kLMCleanupSlotCount; ++i) {
        int32_t slot = 0;
        ASSERT_EQ(LMRegisterCleanup(recordCall, reinterpret_cast<void*>(i), nullptr, nullptr, &slot), 0);
        EXPECT_EQ(slot, i);
    }
    EXPECT_EQ(LMRegisterCleanup(recordCall, nullptr, nullptr, nullptr), kLMMemFullErr);
    EXPECT_EQ(LMRegisterCleanup(nullptr, nullptr, nullptr, nullptr), kLMParamErr);

    EXPECT_EQ(LMRuntimeTerminate(), 1);  // still started
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(LMRuntimeTerminate(), 0);
    ASSERT_EQ(calls.size(), size_t(kLMCleanupSlotCount));
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], intptr_t(kLMCleanupSlotCount - i));

    EXPECT_EQ(LMRuntimeTerminate(), 0);  // not started: nothing runs
    EXPECT_EQ(calls.size(), size_t(kLMCleanupSlotCount));

    // A restarted runtime has an empty table.
    ASSERT_EQ(LMRuntimeInitialize(), 0);
    EXPECT_EQ(LMRuntimeTerminate(), 0);
    EXPECT_EQ(calls.size(), size_t(kLMCleanupSlotCount));
}

TEST(LMRuntime, ListsLinkThroughTheirElements) {
    struct Element { LMListLink link; int value; };
    Element a{{nullptr}, 1}, b{{nullptr}, 2}, c{{nullptr}, 3};
    LMListLink* head;
    LMListInit(&head);
    LMListAppend(&head, &b);
    LMListPushFront(&head, &a);
    LMListAppend(&head, &c);
    LMListRemove(&head, &b);
    LMListRemove(&head, &b);  // not there any more: nothing happens
    EXPECT_EQ(b.link.next, nullptr);
    EXPECT_EQ(static_cast<Element*>(LMListPopFront(&head))->value, 1);
    EXPECT_EQ(static_cast<Element*>(LMListPopFront(&head))->value, 3);
    EXPECT_EQ(LMListPopFront(&head), nullptr);

    struct Node { LMDListNode link; int value; };
    Node x{{}, 1}, y{{}, 2}, z{{}, 3};
    LMDListHead list;
    LMDListInit(&list);
    for (Node* n : {&x, &y, &z}) LMDListAppend(&list, n);
    LMDListRemove(&list, &z);
    EXPECT_EQ(list.last, &y.link);
    LMDListRemove(&list, &x);
    EXPECT_EQ(list.first, &y.link);
    EXPECT_EQ(y.link.previous, nullptr);
    EXPECT_EQ(x.link.next, nullptr);

    EXPECT_FALSE(LMMemEqual(nullptr, nullptr, 0));
    char text[] = "abcdef";
    LMMemMove(text, text + 2, 3);  // overlapping, source first
    EXPECT_STREQ(text, "ababcf");
}

namespace {
class FailingLibrary : public LMLibraryServices {
public:
    OSStatus stringPoolInit(LMStringPool*, int32_t) override { return -108; }
};
}  // namespace

TEST(LMRuntime, CriteriaListsStartWithOneReferenceAndAnEmptyPool) {
    SearchCriteriaList* list = nullptr;
    ASSERT_EQ(LMSharedListCreate(kSearchCriteriaMatchAny, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->flags, kSearchCriteriaMatchAny);
    EXPECT_EQ(list->referenceCount.load(), 1);
    EXPECT_EQ(list->strings.tag, kLMStringPoolTag);
    EXPECT_EQ(list->strings.options, 0u);
    EXPECT_EQ(LMSharedListRetain(list), 0);
    EXPECT_EQ(list->referenceCount.load(), 2);
    list->tag = 0;
    EXPECT_EQ(LMSharedListRetain(list), kLMParamErr);
    LMMemFree(list);
    EXPECT_EQ(LMSharedListCreate(0, nullptr), kLMParamErr);

    FailingLibrary failing;
    LMSetLibraryServices(&failing);
    list = reinterpret_cast<SearchCriteriaList*>(1);
    EXPECT_EQ(LMSharedListCreate(0, &list), -108);
    EXPECT_EQ(list, nullptr);
    LMSetLibraryServices(nullptr);
}
