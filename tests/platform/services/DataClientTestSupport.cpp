/*
 * Helpers for tests that wait on the main loop: a recorder that keeps the user info of each
 * matching notification, two ways to run the loop for a bounded time, and a decoder that hands
 * DMAP bytes to a perl script and returns its text. The decoder gives an independent reading of
 * the bytes, through temporary files and a pipe.
 */
#include "tests/platform/services/DataClientTestSupport.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace krxtest {

// The block holds a pointer to this recorder, so it must not move while registered; the destructor
// ends the registration.
NotificationRecorder::NotificationRecorder(std::string name, const pf::Object* sender) {
    _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        std::move(name), sender, nullptr, [this](pf::Notification* notification) {
            _allOnMain = _allOnMain && pf::RunLoop::main()->isCurrent();
            _userInfos.push_back(notification->userInfo());
        });
}

NotificationRecorder::~NotificationRecorder() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
}

std::vector<int64_t> NotificationRecorder::values(const std::string& key) const {
    std::vector<int64_t> found;
    for (const auto& info : _userInfos) found.push_back(info[key].intValue());
    return found;
}

namespace {

// Clearing the record separator makes one read take the whole file. A reference is a container and
// is shown recursively, as in "a[b=1, c=2]". The script must not contain a closing parenthesis
// directly followed by a double quote, which would end the raw string.
constexpr const char* kDecodeScript = R"(use strict;
use Net::DAAP::DMAP qw(dmap_unpack);
local $/;
open(my $in, '<:raw', $ARGV[0]) or die;
my $bytes = <$in>;
sub show {
    my $list = shift;
    return join(', ', map { my ($name, $value) = @$_;
                            ref $value ? "$name\[" . show($value) . ']' : "$name=$value" } @$list);
}
binmode(STDOUT, ':utf8');
print show(dmap_unpack($bytes));
)";

}  // namespace

std::string decodeDMAPWithPerl(const pf::Bytes& bytes) {
    // The process id keeps parallel test runs apart. Calls within one process share the folder, so
    // they must not overlap.
    auto folder = std::filesystem::temp_directory_path() /
                  ("krx-dmap-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto script = folder / "decode.pl";
    auto data = folder / "body.dmap";
    // Both streams are temporaries that close with their statement, so the files are complete
    // before perl starts.
    std::ofstream(script) << kDecodeScript;
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string command = "perl '" + script.string() + "' '" + data.string() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
        // A failing script may already have printed something; dropping it keeps half a decode
        // from passing as a result.
        if (pclose(pipe) != 0) output.clear();
    }
    std::filesystem::remove_all(folder);
    return output;
}

void runMainLoopUntil(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Running out of time isn't reported, so the caller has to check the condition again
    // afterwards.
    while (!condition() && std::chrono::steady_clock::now() < limit) {
        pf::RunLoop::main()->runOnce(0.01);
    }
}

void runMainLoopFor(double seconds) {
    auto limit = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(int64_t(seconds * 1e6));
    while (std::chrono::steady_clock::now() < limit) pf::RunLoop::main()->runOnce(0.005);
}

}  // namespace krxtest
