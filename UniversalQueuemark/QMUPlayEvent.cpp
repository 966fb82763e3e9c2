#include "UniversalQueuemark/QMUPlayEvent.h"

#include "platform/base/Format.h"
#include "platform/base/Object.h"

namespace {

const QMUField kFields[] = {
    {1, "bundle_id", QMUFieldType::String, QMUFieldLabel::Required},
    {2, "external_playable_id", QMUFieldType::String, QMUFieldLabel::Required},
    {3, "play_head_in_milliseconds", QMUFieldType::Int64, QMUFieldLabel::Required},
    {4, "milliseconds_since_event", QMUFieldType::Int64, QMUFieldLabel::Required},
    {5, "is_done", QMUFieldType::Bool, QMUFieldLabel::Optional},
    {6, "external_show_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {7, "media_length_in_milliseconds", QMUFieldType::Int64, QMUFieldLabel::Optional},
    {8, "media_type", QMUFieldType::Enumeration, QMUFieldLabel::Optional, nullptr, QMUPlayEvent::mediaTypeAsString},
    {9, "profile_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {10, "brand_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {11, "is_current", QMUFieldType::Bool, QMUFieldLabel::Optional},
    {12, "is_show_open", QMUFieldType::Bool, QMUFieldLabel::Optional},
    {13, "canonical_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {14, "canonical_show_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {15, "internal_leg_id", QMUFieldType::String, QMUFieldLabel::Optional},
    {22, "main_content_length_in_milliseconds", QMUFieldType::Int64, QMUFieldLabel::Optional},
    {23, "main_content_play_head_in_milliseconds", QMUFieldType::Int64, QMUFieldLabel::Optional},
};

}  // namespace

QMUPlayEvent::~QMUPlayEvent() = default;

std::span<const QMUField> QMUPlayEvent::fields() const { return kFields; }

pf::Ref<QMUMessage> QMUPlayEvent::makeEmpty() const { return pf::make<QMUPlayEvent>(); }

std::string QMUPlayEvent::mediaTypeAsString(int32_t value) {
    switch (value) {
    case NOT_SPECIFIED: return "NOT_SPECIFIED";
    case MOVIE: return "MOVIE";
    case TV: return "TV";
    }
    return pf::format("(unknown: %i)", value);
}

int32_t QMUPlayEvent::StringAsMediaType(const std::string& name) {
    if (name == "MOVIE") return MOVIE;
    if (name == "TV") return TV;
    return NOT_SPECIFIED;
}
