#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The DMAP content codes the sharing server and the box's answers write, each with the dotted
// name and the value type a client decodes it by (1 one byte, 3 two bytes, 5 four bytes, 7 eight
// bytes, 9 UTF-8 text, 10 a date in four bytes, 11 a version in four bytes, 12 a container). The
// "content-codes" answer lists exactly these, so a client that reads it knows every element it
// will meet.
struct ShContentCode {
    LMFourCharCode code;
    std::string name;
    uint16_t type;
};

// The library's property table first (every row that has a code), then the codes of the answers'
// frames, of server information, the database list, login, updates, errors, prompts and remote
// control. Each code once, in that order.
const std::vector<ShContentCode>& ShContentCodes();

// The entry of a code, null when the server never writes it.
const ShContentCode* ShFindContentCode(LMFourCharCode code);
