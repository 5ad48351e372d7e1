// The Opt entries against memcpy_s and memset_s: same code and same bytes
// everywhere (guards included) for every count 0..136, every alignment 0..7
// of each pointer, with room to spare and one byte short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charger_bounded.h"

namespace {

constexpr size_t kMaxCount = 136;             // past every inline limit (32, 64, 128)
// The block ends at offset 7 + 136 = 143 at the latest, so at least 17 of the 160 bytes lie behind
// it.
constexpr size_t kArea = 8 + kMaxCount + 16;  // alignment shift, block, guard

// The alignment makes bytes + da lie exactly da bytes past a 16-byte boundary, so the loops over 0
// to 7 test known misalignments.
struct alignas(16) Area {
    unsigned char bytes[kArea];
};

// Steps of 7 repeat only after 256 bytes, so all 160 bytes differ. With seeds 3 and 101, equal
// values lie 14 positions apart, more than two alignments can differ, so each copied byte changes
// the destination.
Area Pattern(unsigned seed) {
    Area a;
    for (size_t i = 0; i < kArea; ++i) a.bytes[i] = static_cast<unsigned char>(i * 7 + seed);
    return a;
}

// The last argument is the source alignment, the fill value or the overlap shift, depending on the
// test. A negative shift prints as a huge number because it is cast to size_t.
std::string Trace(const char *name, size_t count, size_t destSize, size_t da, size_t other) {
    return std::string(name) + " count " + std::to_string(count) + " destSize " +
           std::to_string(destSize) + " dest+" + std::to_string(da) + " other " +
           std::to_string(other);
}

using CopyFn = int (*)(void *, size_t, const void *, size_t);
using FillFn = int (*)(void *, size_t, int, size_t);

constexpr struct {
    const char *name;
    CopyFn fn;
} kCopyVariants[] = {{"memcpy_sOptAsm", memcpy_sOptAsm}, {"memcpy_sOptTc", memcpy_sOptTc}};

constexpr struct {
    const char *name;
    FillFn fn;
} kFillVariants[] = {{"memset_sOptAsm", memset_sOptAsm}, {"memset_sOptTc", memset_sOptTc}};

TEST(OptVariants, CopyMatchesMemcpyS) {
    const Area src = Pattern(3);
    for (const auto &variant : kCopyVariants) {
        for (size_t count = 0; count <= kMaxCount; ++count) {
            // An exact fit, then one byte short, so both success and refusal are compared. For
            // count 0 both sizes are 0 and the same case runs twice.
            for (size_t destSize : {count, count == 0 ? size_t{0} : count - 1}) {
                for (size_t da = 0; da < 8; ++da) {
                    for (size_t sa = 0; sa < 8; ++sa) {
                        SCOPED_TRACE(Trace(variant.name, count, destSize, da, sa));
                        Area want = Pattern(101);
                        Area got = want;
                        // The result of memcpy_s is the reference. Both areas start with the same
                        // bytes, so a difference, even in the reset after a refusal, comes from
                        // the variant.
                        int wantCode = memcpy_s(want.bytes + da, destSize, src.bytes + sa, count);
                        ASSERT_EQ(variant.fn(got.bytes + da, destSize, src.bytes + sa, count),
                                  wantCode);
                        ASSERT_EQ(std::memcmp(got.bytes, want.bytes, kArea), 0);
                    }
                }
            }
        }
    }
}

TEST(OptVariants, FillMatchesMemsetS) {
    for (const auto &variant : kFillVariants) {
        // 0 and 0xFF are the values the word-store path takes; 0x5A has to go another way.
        for (int value : {0, 0xFF, 0x5A}) {
            for (size_t count = 0; count <= kMaxCount; ++count) {
                for (size_t destSize : {count, count == 0 ? size_t{0} : count - 1}) {
                    for (size_t da = 0; da < 8; ++da) {
                        SCOPED_TRACE(Trace(variant.name, count, destSize, da, value));
                        Area want = Pattern(101);
                        Area got = want;
                        int wantCode = memset_s(want.bytes + da, destSize, value, count);
                        ASSERT_EQ(variant.fn(got.bytes + da, destSize, value, count), wantCode);
                        ASSERT_EQ(std::memcmp(got.bytes, want.bytes, kArea), 0);
                    }
                }
            }
        }
    }
}

// Overlapping blocks inside one area: each variant refuses or copies exactly
// as memcpy_s does, for every count up to the inline limit and beyond.
TEST(OptVariants, OverlapMatchesMemcpyS) {
    for (const auto &variant : kCopyVariants) {
        for (size_t count = 1; count <= kMaxCount; ++count) {
            // With count 8, shifts 8 and -8 make the blocks touch, which is copied, while 7 and -7
            // share one byte, which is refused. With count 1 the last two shifts are 0, so dest
            // equals src.
            for (ptrdiff_t shift :
                 {ptrdiff_t(-1), ptrdiff_t(1), ptrdiff_t(count), -ptrdiff_t(count),
                  ptrdiff_t(count) - 1, 1 - ptrdiff_t(count)}) {
                SCOPED_TRACE(Trace(variant.name, count, count, 0, static_cast<size_t>(shift)));
                struct alignas(16) {
                    // Room for three blocks, with dest at the middle one: a shift of -136 starts
                    // at byte 0, and a shift of 136 ends exactly at byte 408.
                    unsigned char bytes[3 * kMaxCount];
                } want, got;
                for (size_t i = 0; i < sizeof want.bytes; ++i)
                    want.bytes[i] = static_cast<unsigned char>(i);
                got = want;
                unsigned char *wd = want.bytes + kMaxCount;
                unsigned char *gd = got.bytes + kMaxCount;
                int wantCode = memcpy_s(wd, count, wd + shift, count);
                ASSERT_EQ(variant.fn(gd, count, gd + shift, count), wantCode);
                ASSERT_EQ(std::memcmp(got.bytes, want.bytes, sizeof want.bytes), 0);
            }
        }
    }
}

}  // namespace
