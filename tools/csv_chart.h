// The chart of a chargerctl watch --csv run: plain SVG text, one panel per
// scene column above a time axis in seconds that all panels share.
//
// The input is what watch --csv prints: the header "time,elapsed_s,SCENE...",
// then one row per sample with the local time, the seconds since the first
// sample and each scene's value, RFC 4180 quoting, an empty cell after a
// failed read. A value is plotted when it is a decimal number (blanks and
// newlines around it allowed); a scene the status report computes a figure
// from is plotted in that figure's unit (vbat in V from µV, batt_temp in °C
// from tenths). An empty or non-numeric cell breaks its line: each unbroken
// run of values is one polyline, a run of one value also gets a dot.
//
// The chart is bounded by what can be drawn, not by the input: at most 201
// panels (a chart at most 32767 pixels high), each line thinned to the
// plot's pixel columns with every column's least and greatest values kept
// (at most ten points a column), names and times cut to 80 characters, U+FFFE
// and U+FFFF (which XML does not allow) shown as U+FFFD, and numbers of 10^12
// and beyond in %g form. Memory is a few times the input's size: the input,
// eight bytes a cell and the chart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

struct CsvChart {
    std::string svg;    // the chart; empty when the input was refused
    std::string error;  // why it was refused ("line 3: ..."); empty on success
};

// The chart of the whole input. Never throws for any bytes given; input that
// is not watch --csv output (no such header, an unclosed quote, a row with
// another number of fields, a time that is not a number or goes back, no row
// at all), and a header of more scenes than a chart holds, give the error and
// no SVG.
CsvChart ChartFromWatchCsv(std::string_view csv);

// The cells of a watch --csv output as the chart reads them: the header's
// names (time, elapsed_s, then the scenes) and each row's fields, with the
// elapsed seconds of each row. The error, as ChartFromWatchCsv words it, or
// empty.
struct WatchTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<double> seconds;
};
std::string ReadWatchTable(std::string_view csv, WatchTable &table);

// The parts, exposed for the tests.
// Round tick values from lo to hi: a step of 1, 2 or 5 times a power of ten,
// the first tick at or below lo and the last at or above hi, about five
// steps. lo and hi finite, lo < hi.
std::vector<double> RoundTicks(double lo, double hi);

}  // namespace chargerctl
