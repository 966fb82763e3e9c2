#include "vaz/vurozu-core/src/ZADO/MoviePlaydata.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/HeartbeatMessages.h"

#include <cctype>
#include <limits>

namespace duzuraz::zado {

MoviePlaydata::MoviePlaydata(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime)
    : movieId(movieId), startPosition(startPosition), startServerTime(startServerTime),
      currentPosition(startPosition), currentServerTime(startServerTime) {
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        accountKey = data->currentDeviceAccount();
}

std::shared_ptr<PlaydataRequest> MoviePlaydata::makePlaydataRequest() const {
    auto request = std::make_shared<PlaydataRequest>(
        accountKey, lTicket, movieId, roundedSeconds(startPosition), startServerTime, roundedSeconds(currentPosition),
        currentServerTime, roundedSeconds(totalPlayed), playdataType);
    addDownloadableData(*request->getPlaybackTime());
    return request;
}

std::shared_ptr<HeartbeatRequest> MoviePlaydata::makeHeartbeatRequest() const {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    auto request = std::make_shared<HeartbeatRequest>(lTicket, movieId, roundedSeconds(startPosition), startServerTime,
                                                      roundedSeconds(currentPosition),
                                                      data ? data->predictedServerTime() : 0,
                                                      roundedSeconds(totalPlayed));
    addDownloadableData(*request->getPlaybackTime());
    return request;
}

void MoviePlaydata::addDownloadableData(PlaybackTime& playbackTime) const {
    for (const DownloadablePlaydata& entry : downloadables)
        playbackTime.addPlayTime(entry.streamType, entry.downloadableId, roundedSeconds(entry.milliseconds));
}

std::string MoviePlaydata::toText() const {
    std::string text = accountKey + "| " + DURAdiroz::Base64::encode(std::string(lTicket.begin(), lTicket.end())) +
                       "| ";
    for (uint32_t value : {movieId, totalPlayed, startPosition, startServerTime, currentPosition, currentServerTime})
        text += std::to_string(value) + "|";
    text += std::to_string(playdataType) + "|" + std::to_string(downloadables.size()) + "|";
    for (const DownloadablePlaydata& entry : downloadables)
        text += DURAdiroz::Base64::encode(entry.downloadableId) + "| " + std::to_string(entry.milliseconds) + "|" +
                std::to_string(entry.streamType) + "|";
    return text;
}

namespace {

// A cursor over stored text; every read fails once one has failed.
class Reader {
public:
    explicit Reader(std::string_view text) : mText(text) {}

    // The run of non-blank characters after any blanks, then the one character after it.
    bool word(std::string& out) {
        skipBlanks();
        size_t end = 0;
        while (end < mText.size() && !std::isspace(static_cast<unsigned char>(mText[end]))) ++end;
        if (end == 0) return fail();
        out.assign(mText.substr(0, end));
        mText.remove_prefix(end);
        return skipOne();
    }
    // The text of a "value|" word without its separator; empty when the word is the separator.
    bool field(std::string& out) {
        if (!word(out)) return false;
        out = out.size() > 1 ? out.substr(0, out.size() - 1) : std::string();
        return true;
    }
    // Decimal digits (after any blanks) within the type's range, then the one character after them.
    template <typename T>
    bool number(T& out) {
        skipBlanks();
        bool negative = false;
        if constexpr (std::numeric_limits<T>::is_signed) {
            if (!mText.empty() && mText.front() == '-') {
                negative = true;
                mText.remove_prefix(1);
            }
        }
        uint64_t value = 0;
        size_t digits = 0;
        while (digits < mText.size() && std::isdigit(static_cast<unsigned char>(mText[digits]))) {
            value = value * 10 + static_cast<uint64_t>(mText[digits] - '0');
            if (value > static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0)) return fail();
            ++digits;
        }
        if (digits == 0) return fail();
        mText.remove_prefix(digits);
        out = negative ? static_cast<T>(-static_cast<int64_t>(value)) : static_cast<T>(value);
        return skipOne();
    }
    bool ok() const { return mOk; }
    std::string_view rest() const { return mText; }

private:
    void skipBlanks() {
        while (!mText.empty() && std::isspace(static_cast<unsigned char>(mText.front()))) mText.remove_prefix(1);
    }
    bool skipOne() {
        if (mText.empty()) return fail();
        mText.remove_prefix(1);
        return true;
    }
    bool fail() {
        mOk = false;
        return false;
    }

    std::string_view mText;
    bool mOk = true;
};

}  // namespace

std::optional<MoviePlaydata> MoviePlaydata::fromText(std::string_view& text) {
    MoviePlaydata report(0, 0, 0);
    Reader reader(text);
    std::string key, ticket;
    uint32_t count = 0;
    if (!reader.field(key) || !reader.field(ticket)) return std::nullopt;
    if (!key.empty()) report.accountKey = key;
    const std::string ticketBytes = DURAdiroz::Base64::decode(ticket);
    report.lTicket.assign(ticketBytes.begin(), ticketBytes.end());
    if (!(reader.number(report.movieId) && reader.number(report.totalPlayed) && reader.number(report.startPosition) &&
          reader.number(report.startServerTime) && reader.number(report.currentPosition) &&
          reader.number(report.currentServerTime) && reader.number(report.playdataType) && reader.number(count)))
        return std::nullopt;
    // Each entry is read before it is kept: a count the text does not back ends the report.
    for (uint32_t i = 0; i < count; ++i) {
        std::string id;
        uint32_t milliseconds = 0;
        int32_t streamType = -1;
        if (!(reader.field(id) && reader.number(milliseconds) && reader.number(streamType))) return std::nullopt;
        report.downloadables.emplace_back(streamType, milliseconds, DURAdiroz::Base64::decode(id));
    }
    text = reader.rest();
    return report;
}

}  // namespace duzuraz::zado
