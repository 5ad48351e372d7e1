// Result codes of the power-state functions. Several meanings share a number;
// the names say which meaning a path reports.
#pragma once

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
inline constexpr int kSohNoArgument = 3;  // a missing argument of a state-of-health function
inline constexpr int kOemFailed = -1;     // a failed OEM-information access

}  // namespace kv
