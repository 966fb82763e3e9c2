#pragma once

#include "platform/base/Object.h"
#include "settings/store/KRXSettingsMigrationAccountSource.h"
#include "shell/services/KRXSettingsMigratorInterface.h"

#include <string>
#include <vector>

class KRXSettingsMigration;

namespace vimmera {

// The settings migration at start-up: once per start, when the settings were last migrated by an
// older release ("KRXLastMigratedVersion", else "LastUpdatedFromKRX" of "com.zelto.dorvane"), the
// preferences tool first moves the infrared remote's preferences (only on a box that knows no
// remote yet), then each registered client moves its own settings from that version to the
// running one, in registration order, and the running version is recorded. Clients are named as
// the application delegate registers them; a name whose owner has not landed is logged and left
// out. It is also where the settings find the old wireless-audio account. Main thread.
class SettingsMigration final : public KRXSettingsMigratorInterface, public KRXSettingsMigrationAccountSource {
public:
    // How long the tool gets to answer: its own lifetime, in slices of the main run loop.
    static constexpr int kRemoteMigrationSlices = 20;
    static constexpr double kRemoteMigrationSliceSeconds = 1.0;

    void registerClient(const std::string& client) override;
    // Forgets the clients afterwards: the next start registers them again.
    void migrate() override;

    // KRXSettingsMigrationAccountSource, over the account manager.
    std::optional<MelviraAccount> melviraAccount() override;

    bool remoteMigrationComplete() const { return _remoteMigrationComplete; }

private:
    struct Client {
        std::string name;
        pf::Ref<pf::Object> owned;  // what the migration made for the run
        KRXSettingsMigration* migration;
    };

    // Step 6: posts the tool's start and runs the main loop until it answers or its time is up.
    void migrateRemoteSettings();
    void _migrationDone();
    void _migrationDoneNoChanges();
    void stopListening();

    std::vector<Client> _clients;
    std::vector<pf::Ref<pf::Object>> _answerObservers;
    bool _remoteMigrationComplete = true;
    bool _waiting = false;  // inside the wait's slices
};

}  // namespace vimmera
