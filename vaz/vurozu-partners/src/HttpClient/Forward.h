#pragma once

namespace duzuraz::certstatus {
class CertCache;
class CertCacheFactory;
class CertEntry;
class CertInfo;
class X509Cert;
class X509Crl;
class X509Ocsp;
class CertStatusLog;
class CertStatusUtils;
struct CertStatusVerify_;
}  // namespace duzuraz::certstatus
