#pragma once

#include "tests/mediacore/support/TestNginx.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vaztest {

// Content delivery networks on loopback: one nginx per CDN, each serving the files put in its
// folder under ".../range/first-last" with a real 206 (it asks its own static location for the
// range), at its own rate ("0" for none), and the files themselves at their own paths. "/a/..."
// moves to "/b/..." on the same CDN and, when a plain-http base is given, "/h/..." moves there. The certificates of all of them are joined in
// `caFile()`.
class NginxCdns {
public:
    NginxCdns(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<std::string>& rates, const std::string& plainBase = std::string())
        : mCaFile(folder + "/cdns.pem") {
        namespace fs = std::filesystem;
        // nginx's workers read the files as another user.
        const auto readable = fs::perms::others_read | fs::perms::group_read;
        const auto enterable = readable | fs::perms::others_exec | fs::perms::group_exec;
        fs::permissions(folder, enterable, fs::perm_options::add);
        std::ofstream ca(mCaFile);
        for (size_t cdn = 0; cdn < rates.size(); ++cdn) {
            const std::string root = folder + "/cdn" + std::to_string(cdn);
            fs::create_directories(root);
            for (const auto& [name, source] : files) {
                fs::create_directories(fs::path(root + "/" + name).parent_path());
                fs::copy_file(source, root + "/" + name, fs::copy_options::overwrite_existing);
            }
            for (const auto& entry : fs::recursive_directory_iterator(root))
                fs::permissions(entry.path(), entry.is_directory() ? enterable : readable, fs::perm_options::add);
            fs::permissions(root, enterable, fs::perm_options::add);
            std::string locations =
                "  location ~ ^/a/(?<rest>.*)$ { return 302 https://127.0.0.1:$server_port/b/$rest$is_args$args; }\n";
            if (!plainBase.empty())
                locations += "  location ~ ^/h/(?<rest>.*)$ { return 302 " + plainBase + "$rest$is_args$args; }\n";
            locations += "  location ~ ^(?<file>/.+)/range/(?<first>[0-9]+)-(?<last>[0-9]+)$ {\n"
                         "   limit_rate " + rates[cdn] + ";\n"
                         "   proxy_set_header Range \"bytes=$first-$last\";\n"
                         "   proxy_pass https://127.0.0.1:$server_port/static$file;\n  }\n"
                         "  location /static/ { alias " + root + "/; }\n"
                         // The files themselves, as a player reads their byte ranges.
                         "  location / { root " + root + "; }\n";
            mServers.push_back(std::make_unique<vtest::TestNginx>(root, locations));
            std::ifstream certificate(mServers.back()->certificate());
            ca << certificate.rdbuf();
        }
    }

    bool running() const {
        for (const auto& server : mServers)
            if (!server->isRunning()) return false;
        return !mServers.empty();
    }
    // CDN n (from 0) at that path.
    std::string url(size_t cdn, const std::string& path) const { return mServers.at(cdn)->url(path); }
    const std::string& caFile() const { return mCaFile; }

private:
    std::string mCaFile;
    std::vector<std::unique_ptr<vtest::TestNginx>> mServers;
};

}  // namespace vaztest
