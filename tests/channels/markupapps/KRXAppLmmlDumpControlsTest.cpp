#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct DumpRun {
    int status = -1;
    std::string output;
};

// Standard output only: the headless screen writes its font notices to the error stream.
DumpRun lmmldump(const std::string& arguments) {
    DumpRun run;
    const std::string command = VIMMERA_LMMLDUMP " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lmmldump-XXXXXX").string();
        _path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    std::string pathFor(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

TEST(KRXAppLmmlDumpControls, PrintsTheControlsAndEachLockupsConfiguration) {
    TemporaryFolder folder;
    const std::string shelf = folder.pathFor("shelf.xml");
    std::ofstream(shelf) << "<document><stackTemplate><collectionList><shelf rowHeight=\"rh3\"><section>"
                            "<lockup id=\"a\"><title maxLines=\"2\">One</title><subtitle>First</subtitle></lockup>"
                            "</section></shelf></collectionList></stackTemplate></document>";
    struct Case {
        const char* height;
        const char* boundingBox;
    } cases[] = {{"1080", "boundingBox=348 "}, {"720", "boundingBox=232 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        DumpRun run = lmmldump(std::string("--controls --height ") + c.height + " " + shelf);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("GXPosterControl"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("text=\"First\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string("lockup id=a layout=KRXAppLockupLayoutPoster ") + c.boundingBox),
                  std::string::npos)
            << run.output;
    }

    EXPECT_EQ(lmmldump("--controls --height 900 " + shelf).status, 2);
    DumpRun missing = lmmldump("--controls " + folder.pathFor("missing.xml"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output.rfind("error cannot read", 0), 0u) << missing.output;
}

}  // namespace
