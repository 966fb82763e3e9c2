#include "ui/core/foundation/GXResolution.h"

#include <cctype>
#include <iterator>
#include <string_view>

struct GXResolution::Constants {
    pf::Ref<GXResolution> sd480i, sd576i, ed480p, ed576p, hd720p, hd1080i;
};

namespace {

// Digit runs compare as numbers, everything else byte by byte.
std::strong_ordering compareNumerically(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t si = i, sj = j;
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]))) ++j;
            std::string_view da(a.data() + si, i - si), db(b.data() + sj, j - sj);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            if (da.size() != db.size()) return da.size() <=> db.size();
            if (auto c = da.compare(db); c != 0) return c <=> 0;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) <=> static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return (a.size() - i) <=> (b.size() - j);
}

}  // namespace

// The constants are made together, in table order, the first time any of them is asked for.
const GXResolution::Constants& GXResolution::constants() {
    static const Constants c = [] {
        Constants made;
        made.sd480i = create("480i");
        made.sd576i = create("576i");
        made.ed480p = create("480p");
        made.ed576p = create("576p");
        made.hd720p = create("720p");
        made.hd1080i = create("1080i");
        return made;
    }();
    return c;
}

void GXResolution::initializeClass() { (void)constants(); }

pf::Ref<GXResolution> GXResolution::SD480i() { return constants().sd480i; }
pf::Ref<GXResolution> GXResolution::SD576i() { return constants().sd576i; }
pf::Ref<GXResolution> GXResolution::ED480p() { return constants().ed480p; }
pf::Ref<GXResolution> GXResolution::ED576p() { return constants().ed576p; }
pf::Ref<GXResolution> GXResolution::HD720p() { return constants().hd720p; }
pf::Ref<GXResolution> GXResolution::HD1080i() { return constants().hd1080i; }

namespace {

// Lines count before their kind: at one line count a progressive picture is sharper than an
// interlaced one, yet 576 interlaced lines are still below 480 progressive ones. A resolution
// not named here ranks with "unknown", below every named one.
int rankOf(const std::string& typeString) {
    static constexpr std::string_view kAscending[] = {"480i", "576i", "480p", "576p", "720p", "1080i", "1080p"};
    for (size_t i = 0; i < std::size(kAscending); ++i)
        if (kAscending[i] == typeString) return int(i) + 1;
    return 0;
}

}  // namespace

std::strong_ordering GXResolution::compareResolutionToResolution(const GXResolution& a,
                                                                 const GXResolution& b) {
    if (auto byRank = rankOf(a.typeString()) <=> rankOf(b.typeString()); byRank != 0) return byRank;
    // Unranked strings still keep one order among themselves.
    return compareNumerically(a.typeString(), b.typeString());
}
