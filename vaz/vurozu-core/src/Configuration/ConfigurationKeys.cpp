#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"

#include "platform/base/Check.h"

namespace duzuraz::config {

const char* UserKeys::toString(Key key) {
    switch (key) {
    case ClientEncryptionKey: return "Kce";
    case ClientHmacKey: return "Kch";
    case EphemeralEncryptionKey: return "Kee";
    case EphemeralHmacKey: return "Keh";
    case CTicket: return "N/cTckt";
    case CTicketExpiration: return "N/cTcktExp";
    case DuzurazId: return "ZideID";
    case SecureDuzurazId: return "SZideID";
    case StreamDownloadSpeedRecord: return "MC/SDS";
    case PipelineDetectionResults: return "MC/PDR";
    case PlaybackFailureRecord: return "MC/PFR";
    case SessionFeatureRecord: return "Util/sF";
    case LanguagePreferences: return "UI/lang";
    }
    PF_NOTREACHED();
}

const char* SystemKeys::toString(Key key) {
    switch (key) {
    case DeviceAccountList: return "DevAccts";
    case Playdata: return "PD";
    case PlaydataQueue: return "PDQ";
    case Storage: return "Storage";
    case AppTrustStore: return "AppTS";
    case CertStatusEnable: return "CERT/enable";
    case CertPermissiveWindow: return "CERT/permWin";
    case CertVccFlushCache: return "CERT/vccFlush";
    case CertValidCache: return "CERT/VCC";
    case CertErrorCache: return "CERT/CEC";
    case UiVersion: return "UI/ver";
    case UiCookies: return "UI/cks";
    case UiCertValidCache: return "UI/C/VCC";
    case UiCertErrorCache: return "UI/C/CEC";
    case UiBootCache: return "UI/UiBootCache";
    }
    PF_NOTREACHED();
}

uint32_t SecureStoreBudget::budgetedSpace(Item item) {
    switch (item) {
    case Total: return 131072;
    case TrustStore: return 32768;
    case CertValidCache: return 8192;
    case CertErrorCache: return 8192;
    case UiCertValidCache: return 8192;
    case UiCertErrorCache: return 8192;
    case UserSpace: return 61440;
    case AccountSpace: return 12288;
    }
    return 0;
}

}  // namespace duzuraz::config
