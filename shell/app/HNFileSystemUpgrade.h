#pragma once

#include "shell/services/HNFileSystemUpgradeInterface.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class KRXSettingsSaver;

// What survives an erase of the data partition, and the erases asked for at start-up: the erase
// when the partition's file system is of an old protection version (keeping the small state files
// the shell's savers name, the keychain's own files and a few system files), the restore after it,
// and the erase the preferences ask for at launch. Main thread, during start-up.
//
// No secret is copied out of the keychain: its encrypted file and key file are kept by the erase,
// so the items cross it at rest. "preserved.plist" only marks that an upgrade erase happened.
class HNFileSystemUpgrade final : public HNFileSystemUpgradeInterface {
public:
    static void installStartupService();

    bool performRestoreAfterFileSystemUpgradeIfNeeded() override;
    void checkForFileSystemUpgrade() override;
    bool performObliterationIfNeeded() override;

    // Files a walked folder of one saver may keep together; a single file may keep 102400 bytes.
    static constexpr uint64_t kMaxSingleFileBytes = 102400;
    static constexpr uint64_t kMaxSaverFolderBytes = 32ull << 20;

    static std::string preservedDataPath();
    // The paths (of the box root, as the erase takes them) the upgrade erase keeps, each drop
    // logged.
    std::vector<std::string> pathsToKeep();

    // Tests: the savers asked for their paths (default: the shell's, in their order) and whether
    // this is a maker-internal build (default: the build's flag).
    void setSaversForTesting(std::function<std::vector<KRXSettingsSaver*>()> savers) { _savers = std::move(savers); }
    void setInternalBuildForTesting(std::optional<bool> internal) { _internalBuild = internal; }

private:
    void _preserveDataBeforeFileSystemUpgrade();
    void _restorePreservedDataAfterFileSystemUpgrade();
    void _showEraseWaitScreen();
    bool _runningAnInternalBuild();
    std::vector<KRXSettingsSaver*> _standardSavers();

    std::function<std::vector<KRXSettingsSaver*>()> _savers;
    std::optional<bool> _internalBuild;
};
