// Writes the libFuzzer dictionary of an entry-point fuzzer, made from the
// catalog: the scene names, the facade's node names and the factory-test
// names as the library knows them, and beside them the words of the value
// parsers, which the catalog does not list.
//
//   dict_gen FUZZER OUT
//
// FUZZER is power_state_fuzzer, facade_fuzzer or factory_test_fuzzer; OUT is
// written whole. Exit status 0 when it is, 2 for a bad call or an unknown
// fuzzer, 1 when OUT cannot be written.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <span>
#include <string>
#include <string_view>

#include "catalog/facade_names.h"
#include "catalog/scenes.h"

namespace {

// The words of the write handlers' and the factory-test entries' value
// parsers: texts they compare a value with or split it at, and the edges of
// the numbers they convert.
constexpr const char *kBuckWords[] = {"allbuck", "mainbuck", "auxbuck"};
constexpr const char *kThermalLimitTypes[] = {
    "bcurrent:",         "uvoltage:",          "wlcurrent_ctrl:",        "direct_charger:",
    "ucurrent:",         "wcurrent_5v:",       "wcurrent_9v:",           "wlcurrent_5v:",
    "wlcurrent_9v:",     "direct_charger_sc:", "direct_charger_duo_sc:", "wlcurrent_sc:",
    "wlcurrent_duo_sc:", "ichg_ctrl_lvc:",     "ichg_ctrl_sc:",
};
constexpr const char *kParameterKeys[] = {"testTimes=", "maxLimit=", "minLimit=", ","};
constexpr const char *kValueShapes[] = {
    "#",          "1#30",       "1#600", "0#0", ":",        "1 40 60",        "-1",
    "2147483647", "2147483648", "0",     "1",   "deviceon", "USB_STATE_HOST", "\n",
};

// Where a section's words come from.
enum class Words : uint8_t {
    kSceneNames,         // the scene list, in stored order
    kNodeNames,          // the facade's node-name table, group by group
    kScenesBeyondNodes,  // the scene names the node-name table does not hold
    kChargeModeWords,    // the charge-mode group's names that name no scene
    kFactoryTests,       // the factory-test names
    kBuckWords,
    kThermalLimitTypes,
    kParameterKeys,
    kValueShapes,
};

struct Section {
    const char *title;  // a section with its predecessor's title goes on under it
    Words words;
};

struct Dictionary {
    const char *fuzzer;
    const char *about;  // the opening comment lines
    Section sections[5];
    size_t sectionCount;
};

constexpr Dictionary kDictionaries[] = {
    {"power_state_fuzzer",
     "# Words of the power-state entry points: scene names, value words, thermal limit\n"
     "# types and the separators the write handlers parse (libFuzzer dictionary).\n",
     {{"scene names", Words::kSceneNames},
      {"value words", Words::kChargeModeWords},
      {"value words", Words::kBuckWords},
      {"thermal limit types", Words::kThermalLimitTypes},
      {"value shapes", Words::kValueShapes}},
     5},
    {"facade_fuzzer",
     "# Words of the node-information facade: the node names of its groups and the\n"
     "# scene names behind them (libFuzzer dictionary).\n",
     {{"node names", Words::kNodeNames},
      {"scene names", Words::kScenesBeyondNodes},
      {"value words", Words::kBuckWords}},
     3},
    {"factory_test_fuzzer",
     "# Words of the factory-test entries: the factory-test names, their parameter\n"
     "# keys and the scene names other test types go to (libFuzzer dictionary).\n",
     {{"factory tests", Words::kFactoryTests},
      {"parameter keys", Words::kParameterKeys},
      {"scene names", Words::kSceneNames},
      {"value shapes", Words::kValueShapes}},
     4},
};

bool IsNodeName(std::string_view name) {
    for (const ZuNodeName &node : kZuNodeNameTable) {
        if (name == node.name) return true;
    }
    return false;
}

bool IsSceneName(std::string_view name) {
    for (const kv::Scene &scene : kv::kScenes) {
        if (name == scene.name) return true;
    }
    return false;
}

// One dictionary entry: the word in double quotes, a byte outside printable
// ASCII, a quote or a backslash written as \xNN.
void AddEntry(std::string *out, std::string_view word) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out->push_back('"');
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            out->append("\\x");
            out->push_back(kHex[byte >> 4]);
            out->push_back(kHex[byte & 0xf]);
        } else {
            out->push_back(c);
        }
    }
    out->append("\"\n");
}

void AddWords(std::string *out, std::span<const char *const> words) {
    for (const char *word : words) AddEntry(out, word);
}

void AddSection(std::string *out, Words words) {
    switch (words) {
        case Words::kSceneNames:
            for (const kv::Scene &scene : kv::kScenes) AddEntry(out, scene.name);
            return;
        case Words::kNodeNames:
            for (const ZuNodeName &node : kZuNodeNameTable) AddEntry(out, node.name);
            return;
        case Words::kScenesBeyondNodes:
            for (const kv::Scene &scene : kv::kScenes) {
                if (!IsNodeName(scene.name)) AddEntry(out, scene.name);
            }
            return;
        case Words::kChargeModeWords:
            for (const ZuNodeName &node : kZuNodeNameTable) {
                if (node.group == kZuGroupChargeMode && !IsSceneName(node.name)) {
                    AddEntry(out, node.name);
                }
            }
            return;
        case Words::kFactoryTests:
            for (const KvSceneRecord &test : kKvFactoryTestSceneTable) AddEntry(out, test.name);
            return;
        case Words::kBuckWords:
            return AddWords(out, kBuckWords);
        case Words::kThermalLimitTypes:
            return AddWords(out, kThermalLimitTypes);
        case Words::kParameterKeys:
            return AddWords(out, kParameterKeys);
        case Words::kValueShapes:
            return AddWords(out, kValueShapes);
    }
}

std::string Text(const Dictionary &dict) {
    std::string out = dict.about;
    out.append("# Made from the catalog by fuzz/dict/dict_gen.cpp; not kept in the tree.\n");
    std::string_view title;
    for (size_t i = 0; i < dict.sectionCount; ++i) {
        const Section &section = dict.sections[i];
        if (section.title != title) out.append("# ").append(section.title).append("\n");
        title = section.title;
        AddSection(&out, section.words);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: dict_gen FUZZER OUT\n");
        return 2;
    }
    for (const Dictionary &dict : kDictionaries) {
        if (std::string_view(argv[1]) != dict.fuzzer) continue;
        const std::string text = Text(dict);
        FILE *out = fopen(argv[2], "w");
        if (out == nullptr) {
            perror(argv[2]);
            return 1;
        }
        const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
        if (fclose(out) != 0 || !written) {
            fprintf(stderr, "dict_gen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "dict_gen: no dictionary for %s\n", argv[1]);
    return 2;
}
