#pragma once

namespace duzuraz::config {

// What changed, as announced to SystemDataListeners.
struct SystemDataKey {
    enum Key {
        ZadoUrl,
        EncryptionType,
        RetryControl,
        MinTimeout,
        LogInterval,
        MaxLogSize,
        LogLevel,
        SendHeartbeats,
        TestDriverAddress,
        StreamDownloadSpeedRecord,
        CTicket,
        CTicketExpiration,
        CurrentDeviceAccount,
        DuzurazId,
        DuzurazIdCookie,
        AppTrustStore,
        CertStatusEnable,
        CertPermissiveWindow,
        CertVccFlushCache,
        CrlOcspValidCertCache,
        CrlOcspCertErrorCache,
    };
};

}  // namespace duzuraz::config
