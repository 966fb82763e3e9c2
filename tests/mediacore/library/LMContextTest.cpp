#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"

#include "tests/mediacore/library/LibraryTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(LMContext, AllocMakesTheContextCurrentAndFreeClearsIt) {
    AppContext* first = LMContextAlloc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LMContextGetCurrent(), first);
    EXPECT_EQ(first->allocated, 1);
    EXPECT_EQ(first->valid, 1);
    EXPECT_EQ(first->initialised, 0);
    EXPECT_EQ(LMLockedQueueGetHead(&first->pendingEvents), nullptr);

    AppContext* second = LMContextAlloc();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LMContextGetCurrent(), second);
    LMContextFree(first);
    EXPECT_EQ(LMContextGetCurrent(), second);  // the replaced one does not take its successor along
    LMContextFree(second);
    EXPECT_EQ(LMContextGetCurrent(), nullptr);
    LMContextFree(nullptr);
}

TEST(LMContext, FreeSaysDiedOnlyThroughAValidSender) {
    mctest::MessageLog log;
    AppContext* context = LMContextAlloc();
    ASSERT_NE(context, nullptr);
    log.listen(&context->sender);
    LMMessageSenderDispose(&context->sender);  // as when its set-up had failed
    ASSERT_EQ(log.codes(), std::vector<std::string>{"died"});
    LMContextFree(context);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"died"});

    mctest::MessageLog second;
    context = LMContextAlloc();
    second.listen(&context->sender);
    context->userAgent = "Agent/1.0";
    context->sortPrefixes = new LMSortPrefix[2]();
    context->sortPrefixCount = 2;
    LMContextFree(context);
    EXPECT_EQ(second.codes(), std::vector<std::string>{"died"});
}

TEST(LMContext, MediaFolderAndDisabledTracks) {
    AppContext* context = LMContextAlloc();
    ASSERT_EQ(LMFileRefFromPath("/tmp", &context->mediaFolder), 0);
    LMFileRef copy{};
    ASSERT_EQ(LMContextGetMediaFolderRef(context, &copy), 0);
    EXPECT_STREQ(copy.path, "/tmp");
    EXPECT_EQ(LMContextHonoursDisabledTracks(context), 1);
    context->disabledTracksCountAsEnabled = 1;
    EXPECT_EQ(LMContextHonoursDisabledTracks(context), 0);
    LMContextFree(context);
}

}  // namespace
