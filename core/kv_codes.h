// Result codes of the power-state functions, and the size of the text a read
// leaves. Several meanings share a number; the names say which meaning a path
// reports.
#pragma once

#include "charger_interface.h"
#include "core/kv_node.h"

namespace kv {

inline constexpr int kOk = 0;
inline constexpr int kOpenFailed = 1;  // a node failed to open
inline constexpr int kFailed = 1;      // an operation or a read case failed
inline constexpr int kNoArgument = 2;  // a missing argument
inline constexpr int kReadFailed = 2;  // a failed read system call
inline constexpr int kBadScene = 3;    // a scene name that is not in the scene table
inline constexpr int kBadValue = 3;    // a value the scene does not take
inline constexpr int kWriteFailed =
    3;  // a failed write system call, or a record that cannot be made
inline constexpr int kFormatFailed = 3;    // a read value that could not be formatted as its answer
inline constexpr int kSohNoArgument = 3;   // a missing argument of a state-of-health function
inline constexpr int kOemFailed = -1;      // a failed OEM-information access
inline constexpr int kPropertyUnset = -1;  // the property a read answers with is unset or empty

}  // namespace kv

// Node text is read straight into the caller's result buffer: one text read
// delivers at most what a result holds, and may fill it whole.
static_assert(KV_NODE_TEXT_SIZE == CHARGER_RESULT_SIZE,
              "a node text read and a read result are the same size");
