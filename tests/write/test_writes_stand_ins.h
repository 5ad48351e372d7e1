// Stand-ins that the running-test and repair-write tests export from their
// program: open(2), which records the device opens and can play a script of
// node texts to the reads of one node, and rmt_oeminfo_read/_write, which
// record every call, fail the writes of a record a test names and otherwise
// hand on to the platform stand-in.
#pragma once

#include <string>
#include <vector>

namespace test_writes {

struct OpenCall {
    std::string path;  // the device path (below the device root)
    int flags;
    unsigned mode;  // 0 unless O_CREAT was given
};
// Opens of device files below the device root; the properties file and the
// OEM-information records are not counted.
std::vector<OpenCall> OpenCalls();

// A script entry that makes the read of the node fail (it opens a directory).
inline constexpr char kReadFails[] = "<read fails>";
// Every read-only open of devicePath first stores the next text of texts in
// the node; once the script has run out, the node is read as it stands.
void ScriptReads(const std::string &devicePath, std::vector<std::string> texts);
// What the node held at each scripted open, before its text was stored.
std::vector<std::string> ScriptedReadsSaw();
// Entries of the script not yet played.
size_t ScriptLeft();

struct OemCall {
    bool write;
    int id;
    int length;
    bool operator==(const OemCall &) const = default;
};
std::vector<OemCall> OemCalls();
// Every write of record id answers 7, a failure.
void FailOemWrite(int id);

// Forgets the calls, the script and the failures.
void ResetStandIns();

}  // namespace test_writes
