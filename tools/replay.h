// chargerctl replay DIR --into ROOT: makes ROOT a copy of the start state of
// a session (or of a capture), then writes each recorded node change into
// ROOT at its recorded time divided by the speed, each node replaced whole,
// so that whatever reads ROOT as its device root lives through the session.
#pragma once

#include <string>
#include <string_view>

namespace chargerctl {

struct ReplayPlan {
    long long speedMilli = 1000;  // the speed times 1000
    bool loop = false;
};

int ReplaySession(const std::string &dir, const std::string &root, const ReplayPlan &plan);

inline constexpr std::string_view kReplayHelp =
    "Makes ROOT a copy of the start state of the session DIR (what record captured\n"
    "first), then writes each node change of DIR/nodes.log into ROOT at its recorded\n"
    "time divided by --speed, each node replaced whole (a new file renamed over it;\n"
    "a node that could not be read is removed, or stands as an empty folder as in a\n"
    "capture), so that whatever reads ROOT (chargerctl --root ROOT, a program with\n"
    "CHARGER_DEVICE_ROOT=ROOT) lives through the session. DIR may be a capture too:\n"
    "its replay is the copy. Prints a line for each sample it writes: \"replay:\n"
    "sample N of M at S s (session time T s): K nodes\". Every file of ROOT is made\n"
    "through a descriptor of ROOT, no link followed; nothing else is written.\n"
    "\n"
    "ROOT must not exist (its parent must) or be an empty directory, and must lie\n"
    "outside DIR; otherwise nothing is written and the exit status is 8. A DIR that\n"
    "is no finished session or capture, or whose files are damaged, is refused with\n"
    "the reason and exit status 7 before anything is written. SIGINT (Ctrl-C) and\n"
    "SIGTERM stop it between two samples, ROOT at the last whole sample; then it\n"
    "dies by the signal (a shell shows 130 or 143). Exit status 0 after the last\n"
    "sample.\n"
    "\n"
    "  --into ROOT  the folder to replay into (required)\n"
    "  --speed N    N times as fast as recorded: above 0, at most 10000, with at\n"
    "               most three decimals (default 1)\n"
    "  --loop       after the last sample, put the start state back one interval\n"
    "               later and play the session again, until a signal stops it\n";

}  // namespace chargerctl
