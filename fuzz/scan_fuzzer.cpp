// sscanf_s on arbitrary formats and inputs. The data is
//   <seed byte> <format> '\0' <input>
// Every destination the format asks for is heap-allocated with exactly the
// bytes the call states, so any write past it is an overrun.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/bounded_scan/scan_call.h"
#include "tests/bounded_scan/scan_plan.h"

namespace {

constexpr unsigned char kFill = 0xA5;

// A %s or %[ destination is either untouched, or holds a terminator within
// its size (an assigned field, or a too-long one emptied at its first element).
bool TextDestinationSound(const unsigned char *p, size_t elements, size_t elementSize) {
    bool untouched = true;
    for (size_t i = 0; i < elements * elementSize; ++i) untouched = untouched && p[i] == kFill;
    if (untouched) return true;
    for (size_t e = 0; e < elements; ++e) {
        bool zero = true;
        for (size_t b = 0; b < elementSize; ++b) zero = zero && p[e * elementSize + b] == 0;
        if (zero) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const unsigned seed = data[0];
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t restSize = size - 1;
    const void *split = memchr(rest, 0, restSize);
    if (split == nullptr) return 0;
    std::string format(rest, static_cast<const char *>(split) - rest);
    const char *inputStart = static_cast<const char *>(split) + 1;
    std::string input(inputStart, rest + restSize - inputStart);
    input = input.c_str();  // the scanner reads up to the first zero byte

    scan_plan::Plan plan = scan_plan::PlanFormat(format, scan_call::kMaxDests);
    format.resize(plan.usable);

    scan_call::Dest dests[scan_call::kMaxDests] = {};
    std::vector<unsigned char *> blocks;
    std::vector<size_t> elementsOf;
    const int n = static_cast<int>(plan.dests.size());
    for (int i = 0; i < n; ++i) {
        const scan_plan::Planned &p = plan.dests[i];
        const bool sized = p.kind == scan_plan::Kind::kText || p.kind == scan_plan::Kind::kChars;
        // Sizes from 0 to 15 elements, varied per destination by the seed.
        const unsigned elements = sized ? (seed * 7u + static_cast<unsigned>(i) * 5u) % 16u : 1u;
        const size_t bytes = p.bytes * elements;
        unsigned char *block = static_cast<unsigned char *>(malloc(bytes));
        if (block == nullptr) __builtin_trap();
        memset(block, kFill, bytes);
        blocks.push_back(block);
        elementsOf.push_back(elements);
        // The seed's top bit gives the last destination a null pointer.
        const bool null = (seed & 0x80) && i == n - 1;
        dests[i] = {null ? nullptr : block, sized, elements};
    }

    const int result = scan_call::CallBounded(input.c_str(), format.c_str(), dests, n);
    if (result < -1 || result > n) __builtin_trap();
    for (int i = 0; i < n; ++i) {
        const scan_plan::Planned &p = plan.dests[i];
        if (p.kind == scan_plan::Kind::kText && dests[i].pointer != nullptr &&
            !TextDestinationSound(blocks[i], elementsOf[i], p.bytes)) {
            __builtin_trap();
        }
    }
    for (unsigned char *block : blocks) free(block);
    return 0;
}
