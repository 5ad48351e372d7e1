// chargerctl report DIR... -o FILE.html: one self-contained HTML page of one
// or more recorded sessions. Nothing on it is loaded from anywhere: the
// charts are inline SVG, the layout inline CSS, there is no script, and its
// Content-Security-Policy forbids every load.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

struct SessionData;

// The page of the sessions, in the order given.
std::string ReportPage(const std::vector<SessionData> &sessions);

// Reads the sessions and writes the page to output (standard output when
// none or "-"); the exit status.
int WriteReport(const std::vector<std::string> &dirs, std::optional<std::string_view> output);

inline constexpr std::string_view kReportHelp =
    "Writes one self-contained HTML page of the sessions DIR... (made by record): for\n"
    "each, the device and session facts from its manifests, the status report at the\n"
    "start and at the end (from its first and last samples), the charts of its scenes\n"
    "(as plot draws them: the numeric scenes that change, and capacity, vbat, ibat\n"
    "and batt_temp), its figures and events as compare gives them (levels, 10 %\n"
    "steps, mean current per band, peak temperature, charger plugged in and\n"
    "unplugged, status changes), and what could not be read with the reasons. With\n"
    "two or more sessions it begins with them together: the charge level of each on\n"
    "one time axis, the current of each by charge level, and their figures side by\n"
    "side. The page loads nothing: inline SVG and CSS, no script, and a\n"
    "Content-Security-Policy of default-src 'none'; it reads well on a laptop's\n"
    "screen and prints.\n"
    "\n"
    "  -o, --output FILE  write the page to FILE (\"-\": standard output, the default);\n"
    "                     the file is replaced whole once the page is complete\n"
    "\n"
    "A DIR that is no finished session is refused with the reason and exit status 7,\n"
    "and nothing is written.\n";

}  // namespace chargerctl
