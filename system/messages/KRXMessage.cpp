/*
 * Moves the constructor arguments into const members, so messages and entries do not change once
 * made, and defines the destructors where KRXImage is a complete type.
 */
#include "system/messages/KRXMessage.h"

#include "platform/services/KRXImage.h"

KRXMessageEntry::KRXMessageEntry(std::string title, std::string text, pf::Ref<KRXImage> image)
    : _title(std::move(title)), _text(std::move(text)), _image(std::move(image)) {}

KRXMessageEntry::~KRXMessageEntry() = default;

KRXMessage::KRXMessage(std::string identifier, std::optional<std::string> title,
                       std::vector<pf::Ref<KRXMessageEntry>> entries)
    : _identifier(std::move(identifier)), _title(std::move(title)), _entries(std::move(entries)) {}

KRXMessage::~KRXMessage() = default;
