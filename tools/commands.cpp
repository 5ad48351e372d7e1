#include "commands.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "battery_status.h"
#include "charger_interface.h"
#include "cli_output.h"
#include "core/scene_table.h"
#include "sample_pacer.h"
#include "scene_forms.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

Reading ReadScene(const KvSceneRecord &scene) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};  // the extra byte stays zero
    int code = KvCommGetPowerState(scene.name, result);
    return {code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
}

enum class WatchForm { kLines, kJson, kCsv };

enum class Direction { kRead, kWrite };

// Every name must be in the table and have the direction asked for; the
// first that fails is reported, before the library is called.
int ResolveScenes(std::span<const std::string_view> names, Direction direction,
                  std::vector<const KvSceneRecord *> &out) {
    for (std::string_view name : names) {
        // Exact, case-sensitive: the rule of the write entry point, and the tool's rule for both.
        const KvSceneRecord *scene = kv::SceneByName(name);
        if (scene == nullptr) {
            PrintError("unknown scene '" + std::string(name) + "' (see 'chargerctl scenes')");
            return kExitUnknownScene;
        }
        const KvSceneRoute &route = RouteOf(*scene);
        if (direction == Direction::kRead && route.read == KvReadRoute::kNone) {
            PrintError("scene '" + std::string(name) +
                       "' is write-only: it has no read case (see 'chargerctl scenes')");
            return kExitUsage;
        }
        if (direction == Direction::kWrite && route.write == KvWriteFamily::kNoHandler) {
            PrintError("scene '" + std::string(name) +
                       "' is read-only: it has no write handler (see 'chargerctl scenes')");
            return kExitUsage;
        }
        out.push_back(scene);
    }
    return kExitOk;
}

int RunGet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    int status = kExitOk;
    std::vector<DumpRow> rows;
    for (const KvSceneRecord *scene : scenes) {
        rows.push_back({scene, ReadsAs(*scene), ReadScene(*scene)});
        if (rows.back().reading.code != 0) status = kExitLibraryCode;
        if (!inv.json && !Emit(GetLine(*scene, rows.back().reading) + "\n")) return kExitOutput;
    }
    if (inv.json && !Emit(JsonRows(rows))) return kExitOutput;
    return status;
}

int RunSet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(std::span(inv.operands).first(1), Direction::kWrite, scenes);
        rc != kExitOk) {
        return rc;
    }
    const KvSceneRecord &scene = *scenes.front();
    std::string value(inv.operands[1]);
    int code = KvCommSetPowerState(scene.name, value.c_str());
    Print(std::string(NameOf(scene)) + ": " + (code == 0 ? std::string("ok") : ErrorText(code)) +
          "\n");
    return code == 0 ? kExitOk : kExitLibraryCode;
}

std::vector<DumpRow> ReadRoutedScenes() {
    std::vector<DumpRow> rows;
    for (const KvSceneRecord &scene : kKvSceneTable) {
        if (RouteOf(scene).read == KvReadRoute::kNone) continue;
        rows.push_back({&scene, ReadsAs(scene), ReadScene(scene)});
    }
    return rows;
}

int RunDump(const Invocation &inv) {
    std::vector<DumpRow> rows = ReadRoutedScenes();
    return Emit(inv.json ? JsonRows(rows) : DumpTable(rows)) ? kExitOk : kExitOutput;
}

int RunStatus(const Invocation &inv) {
    StatusReport report =
        BuildStatus([](KvSceneId id) { return ReadScene(*kv::SceneById(KvIdNumber(id))); });
    return Emit(inv.json ? StatusJson(report) : ForOutput(StatusText(report))) ? kExitOk
                                                                               : kExitOutput;
}

int RunWatch(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    const WatchForm form = inv.csv    ? WatchForm::kCsv
                           : inv.json ? WatchForm::kJson
                                      : WatchForm::kLines;
    SamplePacer pacer(inv.intervalMs.value_or(kDefaultIntervalMs));
    if (form == WatchForm::kCsv && !Emit(CsvHeader(scenes))) return kExitOutput;
    std::vector<std::optional<Reading>> last(scenes.size());
    long long firstMs = 0;  // when the first sample was taken
    for (unsigned long long sample = 1;; ++sample) {
        const std::string time = LocalTimestamp();
        const long long nowMs = pacer.ElapsedMs();
        if (sample == 1) firstMs = nowMs;
        const long long elapsedMs = nowMs - firstMs;
        std::string out;
        std::string row = CsvField(time) + "," + FixedDecimal(elapsedMs, 3, 3);
        for (size_t i = 0; i < scenes.size(); ++i) {
            DumpRow now{scenes[i], ReadsAs(*scenes[i]), ReadScene(*scenes[i])};
            const bool changed =
                !last[i] || last[i]->code != now.reading.code || last[i]->text != now.reading.text;
            if (form == WatchForm::kCsv) {
                row += ",";
                if (now.reading.code == 0) {
                    row += CsvField(WithoutTrailingNewline(now.reading.text));
                }
            } else if (changed && form == WatchForm::kLines) {
                out += time + " " + GetLine(*now.scene, now.reading) + "\n";
            } else if (changed) {
                out += "{\"time\": " + JsonString(time);
                for (const std::string &member : JsonMembers(now)) out += ", " + member;
                out += "}\n";
            }
            last[i] = std::move(now.reading);
        }
        if (form == WatchForm::kCsv) out = row + "\n";
        if (!Emit(out)) return kExitOutput;
        if (inv.count && sample >= *inv.count) break;
        pacer.WaitForNext();
    }
    return kExitOk;
}

int RunScenes(const Invocation & /*inv*/) {
    Print(SceneTable());
    return kExitOk;
}

int RunNodes(const Invocation &inv) {
    Print(inv.json ? NodesJson() : NodeTable());
    return kExitOk;
}

constexpr Command kCommands[] = {
    {"get", "SCENE... [--json]", "print the value of each SCENE",
     "Reads each SCENE with KvCommGetPowerState and prints one line per scene, in the\n"
     "order given: \"SCENE: VALUE\", the value text without the node's trailing newline\n"
     "(a value of several lines prints as it is), or \"SCENE: error CODE (MEANING)\" when\n"
     "the library returns a non-zero code. Every SCENE is checked before the first read:\n"
     "one without a read route (write-only, see 'chargerctl scenes') is refused with exit\n"
     "status 2. Exit status 0 only when every read returned 0.\n"
     "\n"
     "  --json  print an array with one object per SCENE, in the order given, as dump\n"
     "          --json writes them.\n",
     1, SIZE_MAX, kJsonOption | kDeviceOptions | kEndsOnSignal, RunGet},
    {"set", "SCENE VALUE", "apply VALUE to SCENE",
     "Calls KvCommSetPowerState with SCENE and VALUE and prints \"SCENE: ok\" or\n"
     "\"SCENE: error CODE (MEANING)\". An unknown SCENE is refused before anything is\n"
     "written (exit status 3), and so is one without a write handler (read-only, see\n"
     "'chargerctl scenes'; exit status 2). Exit status 0 only when the write returned 0.\n"
     "A VALUE that begins with '-' and is not a negative number follows \"--\".\n",
     2, 2, kDeviceOptions, RunSet},
    {"dump", "[--json]", "read every scene that has a read route",
     "Reads every scene that has a read route, in table order, and prints a table of\n"
     "SCENE, ID, RESULT and VALUE; a scene read as another one shows as \"SCENE (as OTHER)\".\n"
     "Values are one line each: \\\\, \\n, \\r, \\t and \\xHH stand for a backslash, control\n"
     "bytes and bytes that are not valid UTF-8. Exit status 0 once the table is printed.\n"
     "\n"
     "  --json  print an array of {\"scene\", \"id\", \"readsAs\" (only for a scene read as\n"
     "          another), \"result\", \"value\"} instead, the value without its trailing\n"
     "          newline. The JSON is ASCII: quotes, backslashes and control characters are\n"
     "          escaped, every other non-ASCII character is written \\uXXXX, and a byte\n"
     "          that is not part of valid UTF-8 stands for U+00XX and appears as \\u00XX.\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunDump},
    {"status", "[--json]", "the battery and charger at a glance, in units",
     "Reads the battery and charger scenes once and prints what they say, like dumpsys\n"
     "battery or upower -d: one line per figure under the headings battery and charger,\n"
     "and main battery and aux battery on a device with two batteries (a battery\n"
     "identity, Battery_SN, of two non-empty lines). Each figure is computed from its\n"
     "scene's value and printed with its unit. A scene that fails, gives no value or\n"
     "gives a value the figure cannot use shows as \"unavailable (SCENE: REASON)\",\n"
     "never as a value of the tool's own. Exit status 0 once the report is printed.\n"
     "\n"
     "The figures, their scenes and units:\n"
     "%STATUS_FIELDS%"
     "\n"
     "  --json  print one object instead: \"batteries\" (1 or 2), then every figure\n"
     "          under a key that ends with its unit (voltage_v, current_a,\n"
     "          temperature_celsius, design_capacity_mah, ...): numbers as numbers,\n"
     "          yes and no as true and false, text as strings, and null for a figure\n"
     "          that is unavailable.\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunStatus},
    {"watch", "SCENE... [--interval S] [--count N] [--json|--csv]",
     "print each change of the SCENEs' values",
     "Reads the SCENEs now and then every interval, and prints a line for each scene\n"
     "whose value or result code changed since the sample before, every scene at the\n"
     "first sample: \"TIME SCENE: VALUE\" or \"TIME SCENE: error CODE (MEANING)\", TIME\n"
     "being the local time in RFC 3339 form with milliseconds\n"
     "(2025-01-31T14:05:09.250+01:00). Each sample is written out before the next one\n"
     "is taken. It stops after --count samples with exit status 0, or at once when it\n"
     "receives SIGINT (Ctrl-C) or SIGTERM, with exit status 130 or 143, even inside a\n"
     "read that blocks; the lines written before are whole. A SCENE without a read\n"
     "route is refused with exit status 2.\n"
     "\n"
     "  --interval S  seconds from one sample to the next: above 0, at most 86400, with\n"
     "                at most three decimals (default 1)\n"
     "  --count N     stop after N samples\n"
     "  --json        one line per change instead, an object {\"time\", \"scene\", \"id\",\n"
     "                \"readsAs\" (only for a scene read as another), \"result\",\n"
     "                \"value\"} as dump --json writes them\n"
     "  --csv         a header \"time,elapsed_s,SCENE...\", then one row per sample,\n"
     "                changed or not: the time, the seconds since the first sample and\n"
     "                each value, quoted as RFC 4180 quotes; empty after a failed read\n",
     1, SIZE_MAX, kJsonOption | kCsvOption | kPaceOptions | kDeviceOptions | kEndsOnSignal,
     RunWatch},
    {"scenes", "", "list the scene table with read routes and write families",
     "Lists the scene table in stored order: position, id, name, read route (\"as OTHER\n"
     "(ID)\" for a scene read as another one) and write family.\n",
     0, 0, 0, RunScenes},
    {"nodes", "[--json]", "list every file the library opens, with direction and scenes",
     "Lists every file the library opens, in the order of its node list: the device\n"
     "path, the direction (read, write, read-write, or create: written, and made when it\n"
     "is missing) and the scenes whose read or write opens it; a scene read as another\n"
     "one opens that one's files and is not listed again. Nothing is opened: the list\n"
     "is the library's own, the files a device's SELinux policy must give each caller's\n"
     "domain access to. Exit status 0.\n"
     "\n"
     "  --json  print an array of {\"path\", \"direction\", \"scenes\"} instead, the\n"
     "          scenes an array of names.\n",
     0, 0, kJsonOption, RunNodes},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

const Command *FindCommand(std::string_view name) {
    for (const Command &command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// "get, dump, status and watch": the commands that take all of the options.
std::string CommandsTaking(unsigned options) {
    std::vector<std::string_view> names;
    for (const Command &command : kCommands) {
        if ((command.options & options) == options) names.push_back(command.name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace chargerctl
