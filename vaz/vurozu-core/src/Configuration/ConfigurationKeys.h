#pragma once

#include <cstdint>

namespace duzuraz::config {

// Values kept per device account; stored as "<account>/<name>".
struct UserKeys {
    enum Key {
        ClientEncryptionKey,
        ClientHmacKey,
        EphemeralEncryptionKey,
        EphemeralHmacKey,
        CTicket,
        CTicketExpiration,
        DuzurazId,
        SecureDuzurazId,
        StreamDownloadSpeedRecord,
        PipelineDetectionResults,
        PlaybackFailureRecord,
        SessionFeatureRecord,
        LanguagePreferences,
    };
    static const char* toString(Key key);
};

// Values of the whole device; stored as "s/<name>".
struct SystemKeys {
    enum Key {
        DeviceAccountList,
        Playdata,
        PlaydataQueue,
        Storage,
        AppTrustStore,
        CertStatusEnable,
        CertPermissiveWindow,
        CertVccFlushCache,
        CertValidCache,
        CertErrorCache,
        UiVersion,
        UiCookies,
        UiCertValidCache,
        UiCertErrorCache,
        UiBootCache,
    };
    static const char* toString(Key key);
};

// Byte budgets of the items of the secure store. Going over one only warns.
struct SecureStoreBudget {
    enum Item {
        Total,
        TrustStore,
        CertValidCache,
        CertErrorCache,
        UiCertValidCache,
        UiCertErrorCache,
        UserSpace,
        AccountSpace,
    };
    static uint32_t budgetedSpace(Item item);
};

}  // namespace duzuraz::config
