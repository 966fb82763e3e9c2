/*
 * Forward declares the certificate-status, HTTP and stream types, so that a header needing only a
 * pointer or reference to one of them can do without its full definition.
 */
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

namespace duzuraz::http {
class ConnectionStatData;
class HttpLib;
class HttpStream;
class HttpStreamBuf;
class HttpStreamManager;
class HttpStreamReader;
class HttpStreamReaderBuf;
class IHttpStream;
}  // namespace duzuraz::http

namespace duzuraz::io {
class idzstreambuf;
class dzistream;
class dzstreambuf;
}  // namespace duzuraz::io
