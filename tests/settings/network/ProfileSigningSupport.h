#pragma once

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vtest {

// Configuration profiles signed with `openssl cms -sign` by certificate authorities made for the
// test ("trusted" and "stranger"); the box trusts one once trust() puts it among the anchors.
class ProfileSigner {
public:
    explicit ProfileSigner(const TestRoot& root) : _root(root), _work(root.pathFor("tmp/signing")) {
        std::filesystem::create_directories(_work);
        for (const char* name : {"trusted", "stranger"}) {
            const std::string command = std::string("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=") +
                                        name + " -keyout " + _work + "/" + name + ".key -out " + _work + "/" + name +
                                        ".pem >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    void trust(const std::string& signer) {
        std::filesystem::create_directories(_root.pathFor("etc/ConfigurationProfiles/Anchors"));
        std::filesystem::copy_file(_work + "/" + signer + ".pem",
                                   _root.pathFor("etc/ConfigurationProfiles/Anchors/" + signer + ".pem"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A profile with one Wi-Fi payload for `ssid`, signed by `signer` (empty: not signed at all).
    pf::Bytes profile(const std::string& uuid, const std::string& ssid, const std::string& signer) {
        pf::Value plist = pf::Value::dictionary(
            {{"PayloadUUID", uuid},
             {"PayloadContent",
              pf::Value::array({pf::Value::dictionary({{"PayloadType", "wifi"}, {"SSID_STR", ssid}})})}});
        return sign(plist, signer);
    }
    // The property list (which names its PayloadUUID) signed by `signer` (empty: not signed).
    pf::Bytes sign(const pf::Value& plist, const std::string& signer) {
        const std::string uuid = plist["PayloadUUID"].isString() ? plist["PayloadUUID"].stringValue() : "nameless";
        auto data = pf::dataWithPropertyList(plist, pf::PropertyListFormat::XML);
        const std::string in = _work + "/" + uuid + ".plist", out = _work + "/" + uuid + ".der";
        EXPECT_TRUE(pf::writeFileAtomically(in, *data));
        if (signer.empty()) return *data;
        const std::string command = "openssl cms -sign -binary -nodetach -outform DER -in " + in + " -signer " + _work +
                                    "/" + signer + ".pem -inkey " + _work + "/" + signer + ".key -out " + out;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return pf::readFile(out).value_or(pf::Bytes());
    }
    // Under the profiles folder, e.g. "Queue/1" or "Stored/1".
    void place(const std::string& relative, const pf::Bytes& data) {
        const std::string path = _root.pathFor("var/db/ConfigurationProfiles/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(pf::writeFileAtomically(path, data));
    }
    // A supervised box: the cloud configuration is there.
    void supervise() {
        std::filesystem::create_directories(_root.pathFor("var/db/ConfigurationProfiles"));
        EXPECT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"IsSupervised", true}}),
                                                _root.pathFor("var/db/ConfigurationProfiles/CloudConfiguration.plist"),
                                                pf::PropertyListFormat::XML));
    }

private:
    const TestRoot& _root;
    std::string _work;
};

}  // namespace vtest
