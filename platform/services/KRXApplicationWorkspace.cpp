/*
 * Lists installed applications by scanning one folder and reading the identifier from each
 * bundle's property list. Nothing is cached, so each call reads the disk again; an entry that
 * fails a check is skipped without an error, and an unreadable folder gives an empty list.
 */
#include "platform/services/KRXApplicationWorkspace.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

std::vector<KRXApplicationWorkspace::Application> KRXApplicationWorkspace::installedApplications() {
    std::vector<Application> applications;
    const std::string folder = pf::boxPath("/Applications");
    auto names = pf::contentsOfDirectory(folder);
    if (!names) return applications;
    for (const auto& name : *names) {  // sorted by the listing
        // The length test skips a folder named just ".app" and keeps the offset size() - 4 from
        // wrapping below zero.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".app") != 0) continue;
        const std::string bundle = folder + "/" + name;
        bool isDirectory = false;
        if (!pf::fileExists(bundle, &isDirectory) || !isDirectory) continue;
        // An application's property list is small; anything else is not one.
        auto data = pf::readRegularFileNoFollow(bundle + "/Info.plist", 1 << 20);
        if (!data) continue;
        pf::Value info = pf::propertyListWithData(*data);
        const pf::Value& identifier = info["BundleIdentifier"];
        if (!identifier.isString() || identifier.stringValue().empty()) continue;
        applications.push_back({identifier.stringValue(), bundle});
    }
    return applications;
}
