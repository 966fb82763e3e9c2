#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"

#include <cstdint>
#include <string>

// The playback records the Duzuraz service reads, one builder per kind. Their names, keys and
// value forms are a wire format: a builder decides nothing about timing, only which keys a
// record carries. Every record goes out on the "MEDIACONTROL" area; integer keys are always
// written (-1 included), text keys only when not empty. Safe from any thread.
namespace duzuraz::DURAdiroz::Log {

// The failure keys (brokendlid, zadoerr, httperr, nwerr, errormsg) are written only at levels
// other than info. The eight unnamed values are not written: the record carries 0 for its buffer
// and bandwidth keys.
void logStartPlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                  const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                  int64_t, int64_t, int64_t, int64_t, int64_t zadoat, int64_t, int64_t, int64_t, int64_t,
                  int64_t playdelay, int64_t cdnid, const std::string& cdnname, int zadoerr, int64_t httperr,
                  const std::string& nwerr, const std::string& groupname, const std::string& nettype,
                  const std::string& errormsg, int64_t dravikcdns, int64_t dravikbldp, int64_t dravikplay,
                  int ipversion, bool fastplay);
void logResumePlay(LogLevel level, int64_t mid, int64_t soffms, int64_t moff, const std::string& vdlid,
                   const std::string& adlid, const std::string& brokendlid, int64_t vbitrate, int64_t abitrate,
                   int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec, int64_t abuflbytes, int64_t,
                   int64_t initialbt, int64_t actualbw, int64_t actualbt, int64_t playdelay, int64_t cdnid,
                   const std::string& cdnname, const std::string& reason, int zadoerr, int64_t httperr,
                   const std::string& nwerr, const std::string& nettype, const std::string& errormsg);
void logIntrplay(int64_t soffms, int64_t moff, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                 int64_t abuflbytes, const std::string& vdlid, int64_t cdnid);
void logReposition(int64_t moff, int64_t moffold, int64_t navt);
// `totaltime` in milliseconds; the record carries whole seconds.
void logEndplay(bool error, int64_t soffms, int64_t moff, int64_t totaltime, const std::string& cdndldist,
                const std::string& endreason, const std::string& nettype, const std::string& networkdist,
                const std::string& outputdist);
void logChgstrm(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold, int64_t bw,
                int64_t vbitrate, int64_t vbitrateold, int64_t vbuflmsec, int64_t vbuflbytes, int64_t abuflmsec,
                int64_t abuflbytes);
void logCdnSelection(const std::string& cdninfo, int64_t pricdnid, int64_t oldcdnid, int64_t selcdnid,
                     int64_t selcdnrtt, int64_t selcdnbw, const std::string& cdnbwdata, const std::string& testreason,
                     int64_t fastselthreshold, const std::string& selreason);
// The service takes no bandwidth reports: nothing is sent.
void logReport(int64_t, const std::string&, const std::string&, const std::string&, int64_t, int64_t, int64_t,
               int64_t);
// The id goes under "vdlid", "adlid" or "tpid" by type; other types carry none.
void logDlreq(bool error, const std::string& dltype, const std::string& dlid, const std::string& url1,
              const std::string& url2, int64_t cdnid, const std::string& ip1, const std::string& ip2, int64_t rtt1,
              int64_t rtt2, const std::string& range, int64_t tresp, int64_t brecv, int64_t trecv,
              const std::string& nettype, int64_t httperr, const std::string& nwerr);
void logRenderStreamSwitch(int64_t soffms, int64_t moff, const std::string& vdlid, const std::string& vdlidold,
                           int64_t vbitrate, int64_t vbitrateold);
void logPlaybackStateChanged(int64_t soffms, int64_t moff, const std::string& newstate, const std::string& oldstate);
void logNetworkSel(const std::string& nettype, const std::string& netspec, const std::string& mcc,
                   const std::string& mnc, const std::string& carrier);
// A problem with one downloadable's content, found by the playlist builder.
void logContent(const std::string& dlid, const std::string& dltype, const std::string& reason);

}  // namespace duzuraz::DURAdiroz::Log
