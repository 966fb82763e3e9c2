#include "vaz/vurozu-core/src/Logging/LogTags.h"

namespace duzuraz::DURAdiroz::Log {

namespace CommonTags {
const char* const xid = "xid";
const char* const esn = "esn";
const char* const sdkver = "sdkver";
const char* const zadoat = "zadoat";
const char* const zadolt = "zadolt";
const char* const mid = "mid";
const char* const dlid = "dlid";
const char* const vdlid = "vdlid";
const char* const vdlidold = "vdlidold";
const char* const brokendlid = "brokendlid";
const char* const adlid = "adlid";
const char* const tpid = "tpid";
const char* const ttdlid = "ttdlid";
const char* const vbitrate = "vbitrate";
const char* const vbitrateold = "vbitrateold";
const char* const abitrate = "abitrate";
const char* const vbuflmsec = "vbuflmsec";
const char* const abuflmsec = "abuflmsec";
const char* const vbuflbytes = "vbuflbytes";
const char* const abuflbytes = "abuflbytes";
const char* const dltype = "dltype";
const char* const playdelay = "playdelay";
const char* const cdnid = "cdnid";
const char* const ipversion = "ipversion";
const char* const fastplay = "fastplay";
const char* const cdnname = "cdnname";
const char* const totaltime = "totaltime";
const char* const cdndldist = "cdndldist";
const char* const endreason = "endreason";
const char* const cdninfo = "cdninfo";
const char* const pricdnid = "pricdnid";
const char* const oldcdnid = "oldcdnid";
const char* const selcdnid = "selcdnid";
const char* const selcdnrtt = "selcdnrtt";
const char* const selcdnbw = "selcdnbw";
const char* const cdnbwdata = "cdnbwdata";
const char* const testreason = "testreason";
const char* const selreason = "selreason";
const char* const fastselthreshold = "fastselthreshold";
const char* const reason = "reason";
const char* const zadoactionid = "zadoactionid";
const char* const zadoerr = "zadoerr";
const char* const nwerr = "nwerr";
const char* const httperr = "httperr";
const char* const initialbw = "initialbw";
const char* const initialbt = "initialbt";
const char* const actualbw = "actualbw";
const char* const actualbt = "actualbt";
const char* const soffms = "soffms";
const char* const moff = "moff";
const char* const moffold = "moffold";
const char* const navt = "navt";
const char* const futureBandwidth = "bw";
const char* const activationcode = "code";
const char* const url1 = "url1";
const char* const url2 = "url2";
const char* const ip1 = "ip1";
const char* const ip2 = "ip2";
const char* const rtt1 = "rtt1";
const char* const rtt2 = "rtt2";
const char* const range = "range";
const char* const tresp = "tresp";
const char* const brecv = "brecv";
const char* const trecv = "trecv";
const char* const groupname = "groupname";
const char* const networktype = "nettype";
const char* const errormsg = "errormsg";
const char* const zadoredirectfrom = "zadoredirectfrom";
const char* const zadoredirectto = "zadoredirectto";
const char* const oldstate = "oldstate";
const char* const newstate = "newstate";
const char* const nettype = "nettype";
const char* const netspec = "netspec";
const char* const mcc = "mcc";
const char* const mnc = "mnc";
const char* const carrier = "carrier";
const char* const networkdist = "networkdist";
const char* const outputdist = "outputdist";
const char* const dravikbldp = "dravikbldp";
const char* const dravikcdns = "dravikcdns";
const char* const dravikplay = "dravikplay";
}  // namespace CommonTags

namespace NWErrTags {
const char* const connectiontimeout = "connectiontimeout";
const char* const noroutetohost = "noroutetohost";
const char* const connectionrefused = "connectionrefused";
const char* const connectionreset = "connectionreset";
const char* const dnsfailure = "dnsfailure";
const char* const dnstimeout = "dnstimeout";
const char* const untrustedcert = "untrustedcert";
const char* const handshakefailed = "handshakefailed";
const char* const other = "other";
const char* const datatimeout = "datatimeout";
}  // namespace NWErrTags

namespace DLTypes {
const char* const video = "video";
const char* const audio = "audio";
const char* const muxed = "muxed";
const char* const trickplay = "trickplay";
const char* const timedtext = "timedtext";
}  // namespace DLTypes

}  // namespace duzuraz::DURAdiroz::Log
