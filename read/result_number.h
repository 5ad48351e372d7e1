// A number taken from node text that a case read into the caller's result
// buffer. That text may fill all 1024 bytes without a terminator, so it is
// read as atoi reads it without ever looking past the buffer's end.
#pragma once

#include <stdint.h>
#include <string.h>

#include "charger_bounded.h"
#include "core/kv_node.h"
#include "core/kv_number.h"

namespace kv {

inline int32_t ResultNumber(const char *result) {
    if (memchr(result, '\0', KV_NODE_TEXT_SIZE) != nullptr) return KvParseLeadingInt(result);
    KvLocalText copy;
    (void)memcpy_s(copy.text, sizeof(copy.text), result, KV_NODE_TEXT_SIZE);
    copy.text[KV_NODE_TEXT_SIZE] = '\0';
    return KvParseLeadingInt(copy.text);
}

}  // namespace kv
