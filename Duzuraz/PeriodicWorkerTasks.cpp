#include "Duzuraz/PeriodicWorkerTasks.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"

void ReconfigurePeriodicWorkerTask::main() {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    pf::Value params;
    if (std::optional<std::string> user = facade->userId())
        params = pf::Value::dictionary({{kDuzurazConfigureParameterCustomer, *user}});
    facade->reconfigure(params);
    executedTask();
    finishedTask();
}

void ReconfigurePeriodicWorkerTask::completed() { Duzuraz::sharedInstance()->scheduleReconfigure(); }

void FetchPreferredLanguagesPeriodicWorkerTask::main() {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    std::optional<std::vector<std::string>> languages;
    if (facade->userId()) {
        if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
            languages = services->fetchPreferredLanguages();
    }
    // A sign-out while the fetch ran leaves the languages of the user who left unused.
    if (facade->userId() && languages) {
        const std::optional<std::string> account = DuzurazRegistration::sharedInstance()->currentDeviceAccount();
        facade->setUserAccountPreferredLanguages(languages);
        if (account) {
            pf::Value list = pf::Value::array();
            for (const std::string& language : *languages) list.append(language);
            DuzurazStorage::sharedInstance()->setItemKeyValue(account, kDuzurazUserPreferredLanguages, list);
        }
    }
    {
        std::lock_guard guard(facade->scheduledPreferredLanguagesLock());
        facade->setScheduledPreferredLanguages(false);
    }
    executedTask();
    finishedTask();
}

void FetchPreferredLanguagesPeriodicWorkerTask::completed() {
    Duzuraz::sharedInstance()->scheduleFetchPreferredLanguage(false);
}
