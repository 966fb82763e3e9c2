#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/launch/LaunchEvents.h"
#include "platform/launch/LaunchOnDemand.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kStream = "com.zelto.notifyd.matching";

// Runs the current loop until `done` holds, a pass at a time (bounded, so a fault fails the test
// instead of hanging it).
template <typename Predicate> bool runUntil(Predicate done, int passes = 400) {
    for (int pass = 0; pass < passes && !done(); ++pass) pf::RunLoop::current()->runOnce(0.05);
    return done();
}

std::string eventLine(const std::string& name) {
    return "{\"Name\":\"" + name + "\",\"Stream\":\"" + kStream + "\"}\n";
}

TEST(LaunchEvents, DropsLinesThatAreNoDictionaryOrTooLongAndDeliversTheNext) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> names;
    auto reader = pf::make<pf::LaunchEvents>(fds[0], kStream, pf::DispatchQueue::main(),
                                             [&](const pf::Value& event) {
                                                 names.push_back(event[pf::kLaunchEventNameKey].stringValue());
                                             });
    std::string tooLong = "{\"Name\":\"" + std::string(5000, 'y') + "\",\"Stream\":\"" + kStream + "\"}\n";
    std::string input = "not json\n" + eventLine("first") + "[1,2]\n" + tooLong + eventLine("second") +
                        "{\"Name\":\"other stream\",\"Stream\":\"elsewhere\"}\n" + eventLine("third");
    // Written in small pieces, so that lines are split across reads.
    for (size_t offset = 0; offset < input.size(); offset += 700)
        ASSERT_GT(write(fds[1], input.data() + offset, std::min<size_t>(700, input.size() - offset)), 0);
    EXPECT_TRUE(runUntil([&] { return names.size() == 3; }));
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    close(fds[1]);
}

TEST(LaunchEvents, LinesAreBoundedDictionaries) {
    EXPECT_TRUE(pf::LaunchEvents::eventFromLine("{\"Name\":\"a\"}").isDictionary());
    EXPECT_TRUE(pf::LaunchEvents::eventFromLine("\"a\"").isNull());
    EXPECT_TRUE(pf::LaunchEvents::eventFromLine("{").isNull());
    EXPECT_EQ(pf::LaunchEvents::lineForEvent(pf::Value::dictionary({{"Name", "a"}})), "{\"Name\":\"a\"}\n");
    EXPECT_EQ(pf::LaunchEvents::lineForEvent(pf::Value::dictionary({{"Name", std::string(5000, 'z')}})), "");
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// The launcher starts one instance per label, hands a running instance later events, and starts
// a new one once the last has ended.
TEST(LaunchOnDemand, OneInstanceAtATimeGetsEveryEvent) {
    signal(SIGPIPE, SIG_IGN);
    vtest::TestRoot root;
    // The program notes each start and takes two events before it ends.
    std::string program = root.pathFor("instance.sh");
    {
        std::ofstream script(program);
        script << "#!/bin/sh\n"
               << "echo \"$1 $2\" >> \"$2/starts\"\n"
               << "head -n 2 <&\"$VIMMERA_LAUNCH_EVENTS_FD\" >> \"$2/events\"\n";
    }
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    pf::LaunchOnDemand::Entry entry{"test.instance", program, {{kStream, "go", "test.launch.go"}}};
    auto launcher = pf::LaunchOnDemand::create({entry}, nullptr);
    ASSERT_TRUE(launcher);

    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("test.launch.go"));
    ASSERT_TRUE(runUntil([&] { return launcher->launchCount("test.instance") == 1; }));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("test.launch.go"));
    ASSERT_TRUE(runUntil([&] { return !launcher->isRunning("test.instance"); }));
    EXPECT_EQ(launcher->launchCount("test.instance"), 1u);
    EXPECT_EQ(readFile(root.pathFor("starts")), "--root " + root.path() + "\n");
    EXPECT_EQ(readFile(root.pathFor("events")), eventLine("go") + eventLine("go"));

    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("test.launch.go"));
    ASSERT_TRUE(runUntil([&] { return launcher->launchCount("test.instance") == 2; }));
    EXPECT_TRUE(runUntil([&] { return lineCount(readFile(root.pathFor("starts"))) == 2; }));
    ASSERT_TRUE(pf::SystemNotifications::postNotificationName("test.launch.go"));
    EXPECT_TRUE(runUntil([&] { return !launcher->isRunning("test.instance"); }));
    EXPECT_EQ(lineCount(readFile(root.pathFor("events"))), 4u);
}

TEST(LaunchOnDemand, ReadsEntriesAndSkipsBrokenOnes) {
    vtest::TestRoot root;
    std::string folder = root.pathFor("entries");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::ofstream(folder + "/a.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>a</string>"
           "<key>Program</key><string>prog</string><key>LaunchEvents</key><dict><key>s</key><dict>"
           "<key>e</key><dict><key>Notification</key><string>n</string></dict></dict></dict></dict></plist>";
    std::ofstream(folder + "/b.plist") << "<plist version=\"1.0\"><dict><key>Label</key><string>b</string></dict></plist>";
    std::ofstream(folder + "/c.txt") << "ignored";
    auto entries = pf::LaunchOnDemand::readEntries(folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "a");
    EXPECT_EQ(entries[0].program, "prog");
    ASSERT_EQ(entries[0].events.size(), 1u);
    EXPECT_EQ(entries[0].events[0].stream, "s");
    EXPECT_EQ(entries[0].events[0].name, "e");
    EXPECT_EQ(entries[0].events[0].notification, "n");
}

}  // namespace
