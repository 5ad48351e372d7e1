// chargerctl compare A B [C...]: two or more captures or sessions side by
// side. Captures (or sessions taken as their start state, when any operand is
// a capture): the scenes and nodes whose values differ, a scene in the unit of
// its status figure. Sessions: their figures (session_figures.h), the ones
// that differ marked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

struct SessionData;

// One row of a comparison: its label, the JSON members that name it, and a
// text, a JSON value and a JSON error (null, or {"code", "reason"}) per DIR.
struct CompareRow {
    std::string label;
    std::string key;
    std::vector<std::string> texts;
    std::vector<std::string> values;
    std::vector<std::string> errors;
    bool differ = false;
};

// The figures of the sessions side by side; notRead receives the rows of the
// items one of them could not read.
std::vector<CompareRow> CompareSessions(const std::vector<SessionData> &sessions,
                                        std::vector<CompareRow> &notRead);

int CompareDirs(const std::vector<std::string> &dirs, bool json, bool compact);

inline constexpr std::string_view kCompareHelp =
    "Compares two or more captures or sessions. When every DIR is a session, it\n"
    "prints their figures side by side, one column per DIR, a row that differs marked\n"
    "with '*': the duration, the start and end level, the time after the start at\n"
    "which each 10 % step was reached, the mean current (ibat, in A) of the samples\n"
    "in each 10 % band of the level, the peak temperature (batt_temp, in \u00b0C), the\n"
    "times the charger was plugged in and unplugged (charger_online), the changes of\n"
    "the status word (charge_status), and every item that one of them could not\n"
    "read, with the reason. Times count as equal within the longest interval of the\n"
    "sessions, one sample's difference; a figure whose scene was not recorded shows\n"
    "as \"-\".\n"
    "\n"
    "Otherwise (captures, or a session among captures, taken as its start state) it\n"
    "prints each scene that has a read route whose value or result code differs\n"
    "between them, read through the library below each DIR, in the unit of its\n"
    "status figure where the status report has one (vbat in V, ...), and each node\n"
    "whose content differs, or that one of them holds and another not. A device\n"
    "build compares the nodes only: its library reads the device's own paths.\n"
    "\n"
    "  --json  print one object instead: {\"schema_version\": 1, \"kind\" (sessions or\n"
    "          captures), \"operands\": [{\"dir\", \"kind\"}], then for sessions\n"
    "          \"figures\" and \"not_read\", for captures \"scenes\" and \"nodes\": arrays\n"
    "          of rows {\"figure\", \"scene\", \"path\" or \"item\", \"differ\", \"values\"\n"
    "          (one per DIR, null where it has none), \"errors\" (one per DIR: null, or\n"
    "          {\"code\", \"reason\"} beside a null value)}, and \"differences\", the\n"
    "          number of rows that differ.\n"
    "  --compact  with --json: the document on one line\n"
    "\n"
    "A DIR that is no finished session or capture is refused with the reason and\n"
    "exit status 7. Exit status 0 once the comparison is printed, whether or not\n"
    "anything differs.\n";

}  // namespace chargerctl
