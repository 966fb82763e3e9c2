/*
 * Follows log files from the box's log folder into the spool and on to submission, checking what
 * is let in and what is recorded. Paths handed to the service are box paths, while the test
 * creates the files behind them under its own root. The service is shared by the process, so each
 * test sets up its root before using it.
 */
#include "platform/services/DiagnosticSubmissionService.h"

#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(DiagnosticSubmission, LogsAreCopiedIntoAPrivateSpoolThenSubmitted) {
    vtest::TestRoot root;
    writeFile(root.pathFor("var/mobile/Library/Logs/a.log"), "alpha");
    // Placed next to the root, not in it, so that the link made below leads out of the box.
    fs::path outside = fs::path(root.path()).parent_path() / "diagnostic-outside.log";
    writeFile(outside.string(), "secret");
    fs::create_symlink(outside, root.pathFor("var/mobile/Library/Logs/link.log"));
    fs::create_directories(root.pathFor("var/mobile/Library/Logs/folder"));

    auto& service = pf::DiagnosticSubmissionService::shared();
    // Of the five paths only the first may be spooled. The others are a link, a folder, a path
    // that climbs with "..", and a file that doesn't exist.
    size_t spooled = service.addLogsWithIdentifierKind(
        {"/var/mobile/Library/Logs/a.log", "/var/mobile/Library/Logs/link.log", "/var/mobile/Library/Logs/folder",
         "/var/../../etc/passwd", "/var/mobile/Library/Logs/missing.log"},
        "push-1", 4);
    EXPECT_EQ(spooled, 1u);
    std::string spool = pf::boxPath(pf::DiagnosticSubmissionService::kSpoolPath);
    struct stat info {};
    // lstat doesn't follow links, so a link in the spool's place would be seen as itself and not
    // as the folder it points to.
    ASSERT_EQ(lstat(spool.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto entries = service.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "/var/mobile/Library/Logs/a.log");
    EXPECT_EQ(entries[0].identifier, "push-1");
    EXPECT_EQ(entries[0].state, "pending");
    EXPECT_EQ(pf::readTextFile(spool + "/" + entries[0].file).value_or(""), "alpha");

    EXPECT_EQ(service.submitLogs(), 1u);
    EXPECT_EQ(service.entries()[0].state, "submitted");
    // Nothing is pending any more, so a second submission handles no entry.
    EXPECT_EQ(service.submitLogs(), 0u);
    // This file lies beyond the test root, so the test removes it itself.
    fs::remove(outside);
}

TEST(DiagnosticSubmission, AFileAlreadyInTheSpoolIsNeverOverwritten) {
    vtest::TestRoot root;
    writeFile(root.pathFor("var/mobile/Library/Logs/a.log"), "alpha");
    auto& service = pf::DiagnosticSubmissionService::shared();
    std::string spool = pf::boxPath(pf::DiagnosticSubmissionService::kSpoolPath);
    ASSERT_TRUE(pf::createPrivateDirectory(spool));
    // This must be the very name the service would pick for the first log: 0, a dash and the
    // file's base name. If that naming changes, the names no longer clash and the count below
    // becomes 1.
    writeFile(spool + "/0-a.log", "planted");
    EXPECT_EQ(service.addLogsWithIdentifierKind({"/var/mobile/Library/Logs/a.log"}, "push", 4), 0u);
    EXPECT_EQ(pf::readTextFile(spool + "/0-a.log").value_or(""), "planted");
    // A copy that failed must not leave an entry behind, or a later submission would take the
    // planted file for the log.
    EXPECT_TRUE(service.entries().empty());
}

}  // namespace
