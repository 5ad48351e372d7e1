// The scene table, generated from the scene list: the name records in stored
// order, a named id for every scene, the read route and write family of each
// id, and the lookups by name and by id. Shared by the library, chargerctl and
// the tests, so that there is one source for scene names and ids.
#pragma once

#include <stdint.h>

#include "core/scene_list.h"

#ifdef __cplusplus
extern "C" {
#endif

// The number of rows of the scene list; the ids are 0 to KV_SCENE_COUNT - 1.
#define KV_SCENE_COUNT_ROW(ident, id, name, read, write) +1
#define KV_SCENE_COUNT (0 KV_SCENE_LIST(KV_SCENE_COUNT_ROW))
#define KV_FACTORY_SCENE_COUNT 5
#define KV_SCENE_NAME_SIZE 32

typedef struct KvSceneRecord {
    int32_t id;
    char name[KV_SCENE_NAME_SIZE];
} KvSceneRecord;

#ifdef __cplusplus
}  // extern "C"

#include <string_view>

#include "core/kv_prefix.h"

// Every scene by name: KvSceneId::kCapacity is scene id 8.
enum class KvSceneId : int32_t {
#define KV_SCENE_ID(ident, id, name, read, write) ident = id,
    KV_SCENE_LIST(KV_SCENE_ID)
#undef KV_SCENE_ID
};

constexpr int32_t KvIdNumber(KvSceneId id) { return static_cast<int32_t>(id); }

// How the read entry point answers a scene id.
enum class KvReadRoute : uint8_t {
    kNone,             // no read case: 0, buffer untouched
    kDirect,           // one node, one property, or a node after a fallback
    kChargerStatus,    // charger, adapter and wireless-transmitter status
    kBatteryIdentity,  // cycle counts, serial numbers, board state
    kTestResult,       // running-test results and the charge-mode table
    kStateOfHealth,    // answered by the state-of-health service or its defaults
    kAlias,            // read as another scene (readAs)
};

// How the write dispatch treats a scene id's value text.
enum class KvWriteFamily : uint8_t {
    kNoHandler,  // integer-valued, without a handler
    kInteger,    // value converted to an int, then written
    kText,       // value text handed over unchanged
};

struct KvSceneRoute {
    int32_t id;
    KvReadRoute read;
    int32_t readAs;  // the id actually read, for kAlias; else the id itself
    KvWriteFamily write;
};

// Factory-test scenes; stored directly before the scene table.
inline constexpr KvSceneRecord kKvFactoryTestSceneTable[KV_FACTORY_SCENE_COUNT] = {
    {0, "rt_leak_curr_check"},    {1, "mmi_usb_speed_check"},    {2, "rt_lcd_ldo_check"},
    {3, "rt_back_cam_ldo_check"}, {4, "rt_front_cam_ldo_check"},
};

// The names in stored order.
inline constexpr KvSceneRecord kKvSceneTable[] = {
#define KV_SCENE_RECORD(ident, id, name, read, write) {id, name},
    KV_SCENE_LIST(KV_SCENE_RECORD)
#undef KV_SCENE_RECORD
};
static_assert(sizeof(KvSceneRecord) == 36, "scene records are {int32 id; char name[32]}");

namespace kv {

// Position of each scene in stored order, grouped by the folded first byte of
// its name: a lookup walks only the names that can match, and within a group
// keeps the stored order, so the first match is the table's first match.
// Each slot also holds the folded bytes 1 to 8 of its name packed in a word,
// with a mask over the bytes the name has, and the whole name folded: a name
// whose word differs from the text's is passed over at once, and only the
// bytes after the eighth are compared one by one.
struct SceneIndex {
    uint8_t start[257];             // slots of first byte c: start[c] .. start[c + 1] - 1
    uint8_t order[KV_SCENE_COUNT];  // slot -> position in stored order
    uint64_t word[KV_SCENE_COUNT];
    uint64_t mask[KV_SCENE_COUNT];
    char folded[KV_SCENE_COUNT][KV_SCENE_NAME_SIZE];
};

inline constexpr int kWordBytes = 8;

// Folded bytes 1 to 8 of text, packed low byte first; bytes after its end are 0.
constexpr uint64_t PackedWord(const char *text, size_t length) {
    uint64_t word = 0;
    for (size_t i = 1; i <= kWordBytes && i < length; ++i) {
        word |= static_cast<uint64_t>(static_cast<uint8_t>(FoldAscii(text[i]))) << (8 * (i - 1));
    }
    return word;
}

// The length of text, counted up to limit at most.
constexpr size_t BoundedLength(const char *text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

constexpr SceneIndex MakeSceneIndex() {
    SceneIndex index{};
    int count[256] = {};
    for (const KvSceneRecord &r : kKvSceneTable)
        ++count[static_cast<uint8_t>(FoldAscii(r.name[0]))];
    int at = 0;
    for (int c = 0; c < 256; ++c) {
        index.start[c] = static_cast<uint8_t>(at);
        at += count[c];
    }
    index.start[256] = static_cast<uint8_t>(at);
    int fill[256] = {};
    for (int pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const char *name = kKvSceneTable[pos].name;
        const size_t length = BoundedLength(name, KV_SCENE_NAME_SIZE);
        const int c = static_cast<uint8_t>(FoldAscii(name[0]));
        const int slot = index.start[c] + fill[c]++;
        index.order[slot] = static_cast<uint8_t>(pos);
        index.word[slot] = PackedWord(name, length);
        for (size_t i = 1; i <= kWordBytes && i < length; ++i) {
            index.mask[slot] |= uint64_t{0xff} << (8 * (i - 1));
        }
        for (size_t i = 0; i < length; ++i) index.folded[slot][i] = FoldAscii(name[i]);
    }
    return index;
}

inline constexpr SceneIndex kSceneIndex = MakeSceneIndex();

// Read rule: the first record, in stored order, whose name is a prefix of
// text compared without regard to case; null when none is.
constexpr const KvSceneRecord *SceneByPrefix(const char *text) {
    const int c = static_cast<uint8_t>(FoldAscii(text[0]));
    const int end = kSceneIndex.start[c + 1];
    if (kSceneIndex.start[c] == end) return nullptr;
    const size_t length = BoundedLength(text, kWordBytes + 1);
    const uint64_t word = PackedWord(text, length);
    for (int i = kSceneIndex.start[c]; i < end; ++i) {
        if ((word & kSceneIndex.mask[i]) != kSceneIndex.word[i]) continue;
        // Bytes 0 to 8 match; a longer name goes on from byte 9, where the
        // text is known to be at least that long.
        const char *name = kSceneIndex.folded[i];
        int j = kWordBytes + 1;
        if (length <= kWordBytes) {
            if (name[length] == '\0') return &kKvSceneTable[kSceneIndex.order[i]];
            continue;
        }
        while (name[j] != '\0' && FoldAscii(text[j]) == name[j]) ++j;
        if (name[j] == '\0') return &kKvSceneTable[kSceneIndex.order[i]];
    }
    return nullptr;
}

// Write rule: the record whose name equals text exactly; null when none does.
constexpr const KvSceneRecord *SceneByName(std::string_view text) {
    if (text.empty() || text.size() >= KV_SCENE_NAME_SIZE) return nullptr;
    const int c = static_cast<uint8_t>(FoldAscii(text[0]));
    const uint64_t word = PackedWord(text.data(), text.size());
    for (int i = kSceneIndex.start[c]; i < kSceneIndex.start[c + 1]; ++i) {
        if (word != kSceneIndex.word[i]) continue;  // the same name has the same word
        const KvSceneRecord &r = kKvSceneTable[kSceneIndex.order[i]];
        if (text == r.name) return &r;
    }
    return nullptr;
}

// The record of a scene id; null for an id outside 0 to KV_SCENE_COUNT - 1.
constexpr const KvSceneRecord *SceneById(int32_t id) {
    for (const KvSceneRecord &r : kKvSceneTable) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

struct SceneRow {
    KvSceneId id;
    const char *name;
    KvReadRoute read;
    KvWriteFamily write;
};

inline constexpr SceneRow kSceneRows[] = {
#define KV_SCENE_ROW(ident, id, name, read, write) \
    {KvSceneId::ident, name, KvReadRoute::read, KvWriteFamily::write},
    KV_SCENE_LIST(KV_SCENE_ROW)
#undef KV_SCENE_ROW
};

struct SceneRoutes {
    KvSceneRoute at[KV_SCENE_COUNT];
};

// Places each row at its id. An alias reads as the scene the read rule finds
// for its own name.
constexpr SceneRoutes MakeSceneRoutes() {
    SceneRoutes routes{};
    for (const SceneRow &row : kSceneRows) {
        const int32_t id = KvIdNumber(row.id);
        const int32_t readAs = row.read == KvReadRoute::kAlias ? SceneByPrefix(row.name)->id : id;
        routes.at[id] = {id, row.read, readAs, row.write};
    }
    return routes;
}

constexpr bool IdsAreAPermutation() {
    bool seen[KV_SCENE_COUNT] = {};
    for (const KvSceneRecord &r : kKvSceneTable) {
        if (r.id < 0 || r.id >= KV_SCENE_COUNT || seen[r.id]) return false;
        seen[r.id] = true;
    }
    return true;
}

// kAlias exactly where the read rule answers a scene's own name with another
// scene, so the alias marks can neither be missing nor stray.
constexpr bool AliasesMatchTheReadRule() {
    for (const SceneRow &row : kSceneRows) {
        const bool shadowed = SceneByPrefix(row.name)->id != KvIdNumber(row.id);
        if (shadowed != (row.read == KvReadRoute::kAlias)) return false;
    }
    return true;
}

}  // namespace kv

static_assert(kv::IdsAreAPermutation(),
              "every scene id from 0 to KV_SCENE_COUNT - 1 occurs exactly once");
static_assert(kv::AliasesMatchTheReadRule(), "kAlias marks exactly the shadowed names");

// Indexed by scene id.
inline constexpr kv::SceneRoutes kKvSceneRouteTable = kv::MakeSceneRoutes();
inline constexpr const KvSceneRoute (&kKvSceneRoutes)[KV_SCENE_COUNT] = kKvSceneRouteTable.at;

namespace kv {

constexpr const KvSceneRoute &RouteOf(KvSceneId id) { return kKvSceneRoutes[KvIdNumber(id)]; }

constexpr bool RoutesIndexedById() {
    for (int32_t i = 0; i < KV_SCENE_COUNT; ++i) {
        if (kKvSceneRoutes[i].id != i) return false;
    }
    return true;
}

}  // namespace kv

static_assert(kv::RoutesIndexedById(), "route records sit at their own id");
static_assert(kv::RouteOf(KvSceneId::kIinThermal).readAs == KvIdNumber(KvSceneId::kIin));

#endif  // __cplusplus
