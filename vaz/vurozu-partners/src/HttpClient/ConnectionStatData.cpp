/*
 * Clears the measurements of one connection attempt and turns them into a "dlreq" log message,
 * which is kept in the object for the caller to fetch.
 */
#include "vaz/vurozu-partners/src/HttpClient/ConnectionStatData.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"

namespace duzuraz::http {

namespace Log = DURAdiroz::Log;

void ConnectionStatData::reset() {
    cdnId = rtt1 = rtt2 = httpErr = tresp = brecv = trecv = -1;
    downloadId.clear();
    downloadType.clear();
    url1.clear();
    url2.clear();
    ip1.clear();
    ip2.clear();
    range.clear();
    nwErr.clear();
}

void ConnectionStatData::logDlreq() {
    // An unmeasured httpErr is -1 and does not count as a failure; a 404 or a network error text
    // does.
    bool failed = !nwErr.empty() || httpErr >= 400;
    Log::Message message(DURAdiroz::TRACE_HTTPCONN, failed ? Log::Error : Log::Info, Log::Message::DlReq);
    message.setTag(Log::CommonTags::dltype, downloadType);
    // The download type picks the tag that carries the id; with another type the id is left out.
    if (downloadType == Log::DLTypes::video)
        message.setTag(Log::CommonTags::vdlid, downloadId);
    else if (downloadType == Log::DLTypes::audio)
        message.setTag(Log::CommonTags::adlid, downloadId);
    else if (downloadType == Log::DLTypes::timedtext)
        message.setTag(Log::CommonTags::ttdlid, downloadId);
    else if (downloadType == Log::DLTypes::trickplay)
        message.setTag(Log::CommonTags::tpid, downloadId);
    // The second URL, address and round trip are tagged only after a redirect. Without one, empty
    // text and -1 stand in, whatever ip2 and rtt2 hold.
    bool redirected = url2 != url1;
    // A CDN's URL carries its signed token in the query, and the records reach the log upload.
    message.setTag(Log::CommonTags::url1, ase::AseUrl(url1).GetWithoutQuery());
    message.setTag(Log::CommonTags::url2, redirected ? ase::AseUrl(url2).GetWithoutQuery() : std::string());
    message.setTag(Log::CommonTags::cdnid, static_cast<long long>(cdnId));
    message.setTag(Log::CommonTags::ip1, ip1);
    message.setTag(Log::CommonTags::ip2, redirected ? ip2 : std::string());
    message.setTag(Log::CommonTags::rtt1, static_cast<long long>(rtt1));
    message.setTag(Log::CommonTags::rtt2, static_cast<long long>(redirected ? rtt2 : -1));
    message.setTag(Log::CommonTags::range, range);
    message.setTag(Log::CommonTags::tresp, static_cast<long long>(tresp));
    message.setTag(Log::CommonTags::brecv, static_cast<long long>(brecv));
    message.setTag(Log::CommonTags::trecv, static_cast<long long>(trecv));
    // The registry may hold no system data; the record then goes without a network type.
    if (auto systemData = config::SystemDataRegistry::instance().get())
        message.setTag(Log::CommonTags::networktype, systemData->netType());
    if (!nwErr.empty()) message.setTag(Log::CommonTags::nwerr, nwErr);
    if (httpErr >= 400) message.setTag(Log::CommonTags::httperr, static_cast<long long>(httpErr));
    // Replaces the record of the previous attempt; reset() does not clear it.
    dlreq = message;
}

}  // namespace duzuraz::http
