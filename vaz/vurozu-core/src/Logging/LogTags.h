/*
 * Declares string constants shared by the code that fills in log records, grouped by what the
 * string is for. `CommonTags` holds keys for a record's tags, while `NWErrTags` and `DLTypes` hold
 * the texts that go under two of those keys. There is no code here and no text either: each name
 * needs a single definition in a source file, and using a name that has none fails at link time.
 */
#pragma once

// The names of the tags of typed log messages, and the values of the "nwerr" and "dltype" tags.

namespace duzuraz::DURAdiroz::Log {

namespace CommonTags {
// A const pointer at namespace scope has internal linkage unless told otherwise, so `extern` is
// what lets separate source files share one object. The defining file must see this declaration
// first or repeat `extern`, or its definition stays private to it.
extern const char* const xid;
extern const char* const esn;
extern const char* const sdkver;
extern const char* const zadoat;
extern const char* const zadolt;
extern const char* const mid;
extern const char* const dlid;
extern const char* const vdlid;
extern const char* const vdlidold;
extern const char* const brokendlid;
extern const char* const adlid;
extern const char* const tpid;
extern const char* const ttdlid;
extern const char* const vbitrate;
extern const char* const vbitrateold;
extern const char* const abitrate;
extern const char* const vbuflmsec;
extern const char* const abuflmsec;
extern const char* const vbuflbytes;
extern const char* const abuflbytes;
extern const char* const dltype;
extern const char* const playdelay;
extern const char* const cdnid;
extern const char* const ipversion;
extern const char* const fastplay;
extern const char* const cdnname;
extern const char* const totaltime;
extern const char* const cdndldist;
extern const char* const endreason;
extern const char* const cdninfo;
extern const char* const pricdnid;
extern const char* const oldcdnid;
extern const char* const selcdnid;
extern const char* const selcdnrtt;
extern const char* const selcdnbw;
extern const char* const cdnbwdata;
extern const char* const testreason;
extern const char* const selreason;
extern const char* const fastselthreshold;
extern const char* const reason;
extern const char* const zadoactionid;
extern const char* const zadoerr;
extern const char* const nwerr;
extern const char* const httperr;
extern const char* const initialbw;
extern const char* const initialbt;
extern const char* const actualbw;
extern const char* const actualbt;
extern const char* const soffms;
extern const char* const moff;
extern const char* const moffold;
extern const char* const navt;
extern const char* const futureBandwidth;
extern const char* const activationcode;
extern const char* const url1;
extern const char* const url2;
extern const char* const ip1;
extern const char* const ip2;
extern const char* const rtt1;
extern const char* const rtt2;
extern const char* const range;
extern const char* const tresp;
extern const char* const brecv;
extern const char* const trecv;
extern const char* const groupname;
extern const char* const networktype;
extern const char* const errormsg;
extern const char* const zadoredirectfrom;
extern const char* const zadoredirectto;
extern const char* const oldstate;
extern const char* const newstate;
extern const char* const nettype;
extern const char* const netspec;
extern const char* const mcc;
extern const char* const mnc;
extern const char* const carrier;
extern const char* const networkdist;
extern const char* const outputdist;
extern const char* const dravikbldp;
extern const char* const dravikcdns;
extern const char* const dravikplay;
}  // namespace CommonTags

namespace NWErrTags {
// These go under `nwerr` as values, so they don't belong among a record's keys. The nested
// namespace also keeps a plain name such as `other` from clashing with the rest of the code.
extern const char* const connectiontimeout;
extern const char* const noroutetohost;
extern const char* const connectionrefused;
extern const char* const connectionreset;
extern const char* const dnsfailure;
extern const char* const dnstimeout;
extern const char* const untrustedcert;
extern const char* const handshakefailed;
extern const char* const other;
extern const char* const datatimeout;
}  // namespace NWErrTags

namespace DLTypes {
// Values for `dltype`. Compare them by text: `==` on two `const char*` compares addresses, and an
// equal literal elsewhere need not have the same address.
extern const char* const video;
extern const char* const audio;
extern const char* const muxed;
extern const char* const trickplay;
extern const char* const timedtext;
}  // namespace DLTypes

}  // namespace duzuraz::DURAdiroz::Log
