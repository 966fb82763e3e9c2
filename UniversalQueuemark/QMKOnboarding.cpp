#include "UniversalQueuemark/QMKOnboarding.h"

#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKOnboardingConfirmation.h"
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"
#include "UniversalQueuemark/QMKSettingsStore.h"

bool QMKOnboarding::isOptedIn() { return QMKSettingsStore::sharedSettings()->optedIn(); }

void QMKOnboarding::optInUserIfNeeded(std::function<void(bool)> completion) {
    // Whether the user ever made a choice, as the file held it before the pull.
    bool choiceStored = QMKSettingsStore::sharedSettings()->optedInVal().has_value();
    QMKSettingsCloudUtilities::updateLocalStoreWithCompletion([completion, choiceStored](bool pulled) {
        if (!pulled) {
            QMKLog("failed to sync settings from cloud");
            return completion(false);
        }
        if (QMKSettingsStore::sharedSettings()->optedIn()) {
            QMKLog("Account already opted in.");
            return completion(true);
        }
        // A channel's wish never overrides the user's own opt-out, and nobody is opted in
        // without saying yes.
        QMKOnboardingConfirmation* confirmation = QMKOnboardingConfirmation::shared();
        if (choiceStored || !confirmation) {
            QMKLog("Not opting user in: %@", choiceStored ? "the user chose before" : "nobody to ask");
            return completion(false);
        }
        confirmation->confirmOptIn([completion](bool yes) {
            if (!yes) {
                QMKLog("Not opting user in: the user said no");
                return completion(false);
            }
            QMKLog("Opting user in.");
            QMKSettingsCloudUtilities::updateCloudStoreAccountLevelSettingValueCompletion(
                "isOptedIn", true, [completion](bool success) {
                    QMKLog("Finance update success: %@", success ? "YES" : "NO");
                    if (success) QMKSettingsStore::sharedSettings()->setOptedIn(true);
                    completion(success);
                });
        });
    });
}
