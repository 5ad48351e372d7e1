// The scenes as everyone outside the dispatch sees them: names, ids, read
// routes and write families, generated from the scene list. Pure data and
// compile-time code; the scene table of the entry points (core/scene_table.h)
// is generated from the same list, and checks at compile time that its read
// rule answers every name as the routes here say.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "catalog/scene_list.h"

#ifdef __cplusplus
extern "C" {
#endif

// The number of rows of the scene list; the ids are 0 to KV_SCENE_COUNT - 1.
#define KV_SCENE_COUNT_ROW(ident, id, name, read, write) +1
#define KV_SCENE_COUNT (0 KV_SCENE_LIST(KV_SCENE_COUNT_ROW))
#define KV_SCENE_NAME_SIZE 32

// A scene table record: the id and the zero-padded name.
typedef struct KvSceneRecord {
    int32_t id;
    char name[KV_SCENE_NAME_SIZE];
} KvSceneRecord;

#ifdef __cplusplus
}  // extern "C"

#include <string_view>

#include "catalog/prefix.h"

// Every scene by name: KvSceneId::kCapacity is scene id 8.
enum class KvSceneId : int32_t {
#define KV_SCENE_ID(ident, id, name, read, write) ident = id,
    KV_SCENE_LIST(KV_SCENE_ID)
#undef KV_SCENE_ID
};

constexpr int32_t KvIdNumber(KvSceneId id) { return static_cast<int32_t>(id); }

// How the read entry point answers a scene id, and the word chargerctl shows:
//   X(value, word)
// clang-format off
#define KV_READ_ROUTES(X) \
    X(kNone,            "none")             /* no read case: 0, buffer untouched */ \
    X(kDirect,          "node")             /* one node, one property, or a node after a fallback */ \
    X(kChargerStatus,   "charger-status")   /* charger, adapter and wireless-transmitter status */ \
    X(kBatteryIdentity, "battery-identity") /* cycle counts, serial numbers, board state */ \
    X(kTestResult,      "test-result")      /* running-test results and the charge-mode table */ \
    X(kStateOfHealth,   "soh-service")      /* answered by the state-of-health service or its defaults */ \
    X(kAlias,           "as")               /* read as another scene (readAs) */

// How the write dispatch treats a scene id's value text, and its word.
#define KV_WRITE_FAMILIES(X) \
    X(kNoHandler, "none")    /* integer-valued, without a handler */ \
    X(kInteger,   "integer") /* value converted to an int, then written */ \
    X(kText,      "text")    /* value text handed over unchanged */
// clang-format on

#define KV_ENUM_VALUE(value, word) value,
enum class KvReadRoute : uint8_t { KV_READ_ROUTES(KV_ENUM_VALUE) };
enum class KvWriteFamily : uint8_t { KV_WRITE_FAMILIES(KV_ENUM_VALUE) };
#undef KV_ENUM_VALUE

struct KvSceneRoute {
    int32_t id;
    KvReadRoute read;
    int32_t readAs;  // the id actually read, for kAlias; else the id itself
    KvWriteFamily write;
};

namespace kv {

// An enum's words, one record per value, each at the index of its value.
template <typename Enum>
struct EnumWord {
    Enum value;
    const char *word;
};

template <typename Enum, size_t N>
constexpr bool WordsIndexedByValue(const EnumWord<Enum> (&words)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (static_cast<size_t>(words[i].value) != i) return false;
    }
    return true;
}

// The word of value, or "?" for a value without one.
template <typename Enum, size_t N>
constexpr const char *WordOf(const EnumWord<Enum> (&words)[N], Enum value) {
    const size_t i = static_cast<size_t>(value);
    return i < N ? words[i].word : "?";
}

inline constexpr EnumWord<KvReadRoute> kReadRouteWords[] = {
#define KV_ROUTE_WORD(value, word) {KvReadRoute::value, word},
    KV_READ_ROUTES(KV_ROUTE_WORD)
#undef KV_ROUTE_WORD
};
static_assert(WordsIndexedByValue(kReadRouteWords));

inline constexpr EnumWord<KvWriteFamily> kWriteFamilyWords[] = {
#define KV_FAMILY_WORD(value, word) {KvWriteFamily::value, word},
    KV_WRITE_FAMILIES(KV_FAMILY_WORD)
#undef KV_FAMILY_WORD
};
static_assert(WordsIndexedByValue(kWriteFamilyWords));

constexpr const char *WordOf(KvReadRoute route) { return WordOf(kReadRouteWords, route); }
constexpr const char *WordOf(KvWriteFamily family) { return WordOf(kWriteFamilyWords, family); }

// One scene as the list gives it, in stored order.
struct Scene {
    KvSceneId id;
    const char *name;
    KvReadRoute read;
    KvWriteFamily write;
};

inline constexpr Scene kScenes[] = {
#define KV_SCENE_ROW(ident, id, name, read, write) \
    {KvSceneId::ident, name, KvReadRoute::read, KvWriteFamily::write},
    KV_SCENE_LIST(KV_SCENE_ROW)
#undef KV_SCENE_ROW
};
static_assert(sizeof(kScenes) / sizeof(kScenes[0]) == KV_SCENE_COUNT);

// The scene of an id; null for an id outside 0 to KV_SCENE_COUNT - 1.
constexpr const Scene *SceneOf(int32_t id) {
    for (const Scene &scene : kScenes) {
        if (KvIdNumber(scene.id) == id) return &scene;
    }
    return nullptr;
}
constexpr const Scene *SceneOf(KvSceneId id) { return SceneOf(KvIdNumber(id)); }

// Position of each scene in stored order, grouped by the folded first byte of
// its name: a lookup walks only the names that can match, and within a group
// keeps the stored order, so the first match is the list's first match.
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
    for (const Scene &scene : kScenes) ++count[static_cast<uint8_t>(FoldAscii(scene.name[0]))];
    int at = 0;
    for (int c = 0; c < 256; ++c) {
        index.start[c] = static_cast<uint8_t>(at);
        at += count[c];
    }
    index.start[256] = static_cast<uint8_t>(at);
    int fill[256] = {};
    for (int pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const char *name = kScenes[pos].name;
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

constexpr bool NamesFitTheirRecords() {
    for (const Scene &scene : kScenes) {
        if (BoundedLength(scene.name, KV_SCENE_NAME_SIZE) >= KV_SCENE_NAME_SIZE) return false;
    }
    return true;
}
static_assert(NamesFitTheirRecords(), "a scene name and its terminator fit KV_SCENE_NAME_SIZE");

// Read rule: the first scene, in stored order, whose name is a prefix of
// text compared without regard to case; null when none is.
constexpr const Scene *FindSceneByPrefix(const char *text) {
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
            if (name[length] == '\0') return &kScenes[kSceneIndex.order[i]];
            continue;
        }
        while (name[j] != '\0' && FoldAscii(text[j]) == name[j]) ++j;
        if (name[j] == '\0') return &kScenes[kSceneIndex.order[i]];
    }
    return nullptr;
}

// Write rule: the scene whose name equals text exactly; null when none does.
constexpr const Scene *FindSceneByName(std::string_view text) {
    if (text.empty() || text.size() >= KV_SCENE_NAME_SIZE) return nullptr;
    const int c = static_cast<uint8_t>(FoldAscii(text[0]));
    const uint64_t word = PackedWord(text.data(), text.size());
    for (int i = kSceneIndex.start[c]; i < kSceneIndex.start[c + 1]; ++i) {
        if (word != kSceneIndex.word[i]) continue;  // the same name has the same word
        const Scene &scene = kScenes[kSceneIndex.order[i]];
        if (text == scene.name) return &scene;
    }
    return nullptr;
}

// The scene ids the two rules find for text, or -1.
constexpr int32_t ReadSceneId(const char *text) {
    const Scene *scene = FindSceneByPrefix(text);
    return scene != nullptr ? KvIdNumber(scene->id) : -1;
}
constexpr int32_t WriteSceneId(std::string_view text) {
    const Scene *scene = FindSceneByName(text);
    return scene != nullptr ? KvIdNumber(scene->id) : -1;
}

struct SceneRoutes {
    KvSceneRoute at[KV_SCENE_COUNT];
};

// Places each scene at its id. An alias reads as the scene the read rule
// finds for its own name.
constexpr SceneRoutes MakeSceneRoutes() {
    SceneRoutes routes{};
    for (const Scene &scene : kScenes) {
        const int32_t id = KvIdNumber(scene.id);
        const int32_t readAs =
            scene.read == KvReadRoute::kAlias ? KvIdNumber(FindSceneByPrefix(scene.name)->id) : id;
        routes.at[id] = {id, scene.read, readAs, scene.write};
    }
    return routes;
}

constexpr bool IdsAreAPermutation() {
    bool seen[KV_SCENE_COUNT] = {};
    for (const Scene &scene : kScenes) {
        const int32_t id = KvIdNumber(scene.id);
        if (id < 0 || id >= KV_SCENE_COUNT || seen[id]) return false;
        seen[id] = true;
    }
    return true;
}

// kAlias exactly where the read rule answers a scene's own name with another
// scene, so the alias marks can neither be missing nor stray.
constexpr bool AliasesMatchTheReadRule() {
    for (const Scene &scene : kScenes) {
        const bool shadowed = FindSceneByPrefix(scene.name)->id != scene.id;
        if (shadowed != (scene.read == KvReadRoute::kAlias)) return false;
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
constexpr const KvSceneRoute &RouteOf(const Scene &scene) { return RouteOf(scene.id); }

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
