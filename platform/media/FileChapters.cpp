#include "platform/media/FileChapters.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace pf {

std::vector<FileChapter> readFileChapters(const std::string& path) {
    std::vector<FileChapter> chapters;
    // Opening reads the container's header, chapters included; nothing is decoded. The library's
    // own complaints about odd files are of no use to anyone here.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return chapters;
    const AVRational nanoseconds{1, 1000000000};
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* chapter = context->chapters[i];
        FileChapter found;
        found.start = av_rescale_q(chapter->start, chapter->time_base, nanoseconds);
        found.stop = chapter->end >= chapter->start ? av_rescale_q(chapter->end, chapter->time_base, nanoseconds) : -1;
        if (const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0)) found.title = title->value;
        chapters.push_back(std::move(found));
    }
    avformat_close_input(&context);
    return chapters;
}

}  // namespace pf
