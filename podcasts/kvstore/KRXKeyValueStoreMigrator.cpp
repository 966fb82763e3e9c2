/*
 * Moves a legacy cache file into the store folder when the version comparison gives 4 to 6. The
 * schema read from the file decides its new name: with the current schema it becomes the default
 * store's domain name, otherwise it is set aside with an .old ending. A failure before or during
 * the move leaves the legacy file where it was.
 */
#include "podcasts/kvstore/KRXKeyValueStoreMigrator.h"

#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

bool hasCurrentSchema(const std::string& path) {
    sqlite3* db = nullptr;
    bool current = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
        char** table = nullptr;
        int rows = 0, columns = 0;
        if (sqlite3_get_table(db, "SELECT version FROM schema", &table, &rows, &columns, nullptr) == SQLITE_OK) {
            // sqlite3_get_table puts the column names first: with one column, table[0] is
            // "version" and table[1] the first row's value. An SQL NULL arrives as a null pointer,
            // hence the test before std::string is built.
            current = rows >= 1 && columns >= 1 && table[columns] && std::string(table[columns]) == "2";
            sqlite3_free_table(table);
        }
    }
    // SQLite can hand back a handle even when opening fails, so closing does not depend on the
    // result above.
    if (db) sqlite3_close_v2(db);
    return current;
}

// rename(2) would replace a file already at `to`; what is there stays.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

void KRXKeyValueStoreMigrator::migrateFromTo(const std::string& fromVersion, const std::string& toVersion) {
    const int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(fromVersion, toVersion);
    if (order < 4 || order > 6) return;

    const std::string legacy = pf::childPath(ourApplicationSupportPath(), kLegacyFileName);
    auto attributes = pf::attributesOfItem(legacy);
    if (!attributes) return;
    if (!attributes->isRegularFile) {
        _KRXForceLog(5, "GXLog", "Leaving %@ where it is: not a regular file.", legacy);
        return;
    }
    const std::string directory = KRXKeyValueStore::_databaseDirectory();
    if (!pf::createDirectory(ourApplicationSupportPath(), true) || !pf::createPrivateDirectory(directory)) return;

    // A file of another layout would be replaced by the store on opening; keep it aside instead.
    const bool current = hasCurrentSchema(legacy);
    const std::string target = directory + "/" + (current ? "com.zelto.vimmera" : std::string(kLegacyFileName) + ".old");
    if (!moveWithoutReplacing(legacy, target)) {
        _KRXForceLog(5, "GXLog", "Couldn't move %@ to %@.", legacy, target);
        return;
    }
    // The mode is set through a descriptor opened with O_NOFOLLOW, so a symbolic link at the
    // target is not followed. The move stands even if this fails.
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        (void)fchmod(fd, 0600);
        ::close(fd);
    }
}
