#pragma once

namespace duzuraz::config {

// What changed, as announced to SystemDataListeners.
struct SystemDataKey {
    enum Key {
        // Numbered: the control protocol keeps these numbers.
        ZadoUrl = 0,
        EncryptionType = 1,
        RetryControl = 2,
        MinTimeout = 3,
        TestDriverAddress = 4,
        StreamDownloadSpeedRecord = 5,
        DuzurazIdCookie = 6,
        CTicket = 7,
        CTicketExpiration = 8,
        CurrentDeviceAccount = 9,
        AppTrustStore = 10,
        CertStatusEnable = 11,
        CertPermissiveWindow = 12,
        CertVccFlushCache = 13,
        LogInterval = 14,
        LogLevel = 15,
        CrlOcspValidCertCache = 16,
        CrlOcspCertErrorCache = 17,
        MaxLogSize = 18,
        DuzurazId = 22,
        SendHeartbeats = 25,
    };
};

}  // namespace duzuraz::config
