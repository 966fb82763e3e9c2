#include "vaz/vurozu-core/src/Logging/LogFileSink.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"

#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

using namespace duzuraz::DURAdiroz;

namespace {

class LogFileSinkTest : public vaztest::LibraryFixture {
protected:
    std::string path() const { return root.pathFor("zud.log"); }
};

using UserTransactionTest = LogFileSinkTest;

}  // namespace

TEST_F(LogFileSinkTest, WritesStampedLinesToAFileOnlyTheOwnerReads) {
    {
        Log::LogFileSink sink(path());
        ASSERT_TRUE(sink.isOpen());
        Log::Message plain(TRACE_ZADO, Log::Error, "text");
        sink.receive(plain);
        Log::Message typed(TRACE_MEDIACONTROL, Log::Info, Log::Message::StartPlay);
        typed.setTag("b", "2");
        typed.setTag("a", "1");
        sink.receive(typed);
    }
    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string content = readFile(path());
    const std::regex plainLine(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} 0x[0-9a-f]+ ZADO: text$)");
    const size_t end = content.find('\n');
    EXPECT_TRUE(std::regex_match(content.substr(0, end), plainLine)) << content;
    EXPECT_NE(content.find(" MEDIACONTROL: startplay\n    a: 1\n    b: 2\n\n"), std::string::npos) << content;
}

TEST_F(LogFileSinkTest, NeverFollowsALinkAndReportsWhatItCouldNotOpen) {
    const std::string target = root.pathFor("elsewhere");
    writeFile(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), path().c_str()), 0);
    vaztest::RecordingSink errors;
    Log::LogFileSink sink(path());
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(readFile(target), "keep");
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Can't open " + path() + " for writing"}));
}

TEST_F(UserTransactionTest, NestedTransactionsKeepOneIdToTheOuterEnd) {
    startSystemData();
    UserTransaction::End();  // without a Begin: nothing
    EXPECT_EQ(systemData().xid(), 0u);
    uint64_t outer = 0;
    {
        UserTransactionScoped first;
        outer = systemData().xid();
        EXPECT_NE(outer, 0u);
        {
            UserTransactionScoped second;
            EXPECT_EQ(systemData().xid(), outer);
        }
        EXPECT_EQ(systemData().xid(), outer) << "the id lasts to the outer End";
        EXPECT_EQ(UserTransaction::depth(), 1);
    }
    EXPECT_EQ(systemData().xid(), 0u);
    EXPECT_EQ(UserTransaction::depth(), 0);
}
