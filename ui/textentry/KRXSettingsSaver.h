#pragma once

#include <set>
#include <string>

// A keeper of files that must survive an upgrade of the data partition's file system. The
// application delegate collects the paths of every saver before the upgrade.
class KRXSettingsSaver {
public:
    virtual ~KRXSettingsSaver() = default;
    virtual void addPathsToSaveTo(std::set<std::string>& paths) = 0;
};
