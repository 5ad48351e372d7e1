// Rows of the bounded family: the formatter beside the C library's snprintf
// and beside fmt with a format read at run time, the scanner beside sscanf,
// and the copies and fills beside memcpy and memset. Every call goes through
// a volatile function pointer or gets its format through an opaque pointer,
// so that no side is folded into a builtin or a constant.
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bounded_calls.h"
#include "bench/pair.h"
#include "charger_bounded.h"

namespace pair {
namespace {

using namespace bench_calls;

// ------------------------------------------------------------ formats

// The charger code's formats, each with its arguments and the same format in
// fmt's syntax; the destination is 32 bytes with count 31, as there.
struct FormatCase {
    const char *printf;
    const char *fmt;
};
// Each case is a namespace-scope object because its address serves as a template argument, and the
// functions below compare that address to pick the arguments.
constexpr FormatCase kD = {"%d", "{}"};
constexpr FormatCase kHidl = {"%s %s %d", "{} {} {}"};
// With the values below this makes "type=buck,errcode=12,info=-3", 28 characters, so it fits the
// count of 31 and neither side measures a truncated result.
constexpr FormatCase kTypeErr = {"type=%s,errcode=%d,info=%d", "type={},errcode={},info={}"};

constexpr size_t kDest = 32;
char gOut[kDest];
int gNumber = 1500;
const char *gHidlWord = "hidl";
const char *gPath = "sc";
const char *gMode = "buck";
int gErrcode = 12;
int gInfo = -3;

// Only the branch whose address matches Case is compiled, so each instance holds one call. A new
// FormatCase needs its branch here, in Glibc and in Fmt; without one the function would run off
// its end without returning a value.
template <const FormatCase *Case>
int Ours() {
    const char *f = Opaque(Case->printf);
    // The count of kDest - 1 leaves the last of the 32 bytes for the terminator.
    if constexpr (Case == &kD) return gSnprintfS(gOut, kDest, kDest - 1, f, gNumber);
    if constexpr (Case == &kHidl) return gSnprintfS(gOut, kDest, kDest - 1, f, gHidlWord, gPath, 1);
    if constexpr (Case == &kTypeErr)
        return gSnprintfS(gOut, kDest, kDest - 1, f, gMode, gErrcode, gInfo);
}

template <const FormatCase *Case>
int Glibc() {
    const char *f = Opaque(Case->printf);
    if constexpr (Case == &kD) return gSnprintf(gOut, kDest, f, gNumber);
    if constexpr (Case == &kHidl) return gSnprintf(gOut, kDest, f, gHidlWord, gPath, 1);
    if constexpr (Case == &kTypeErr) return gSnprintf(gOut, kDest, f, gMode, gErrcode, gInfo);
}

// fmt writes at most kDest - 1 characters and the terminator goes after them.
template <class... A>
int FmtInto(const char *f, const A &...a) {
    // fmt can check a format while compiling, but f is known only at run time, so fmt::runtime
    // passes it on to be parsed in the call. That parsing is part of what this side is timed for.
    auto r = fmt::format_to_n(gOut, kDest - 1, fmt::runtime(f), a...);
    *r.out = '\0';
    // size is the length before any cut at kDest - 1, the same meaning as the return value of
    // snprintf, while out stops at gOut + 31 at the latest.
    return static_cast<int>(r.size);
}

template <const FormatCase *Case>
int Fmt() {
    const char *f = Opaque(Case->fmt);
    if constexpr (Case == &kD) return FmtInto(f, gNumber);
    if constexpr (Case == &kHidl) return FmtInto(f, gHidlWord, gPath, 1);
    if constexpr (Case == &kTypeErr) return FmtInto(f, gMode, gErrcode, gInfo);
}

// Turns a call without arguments into the Work signature a Row needs. Call is a template argument
// rather than a run-time pointer, so the loop need not add an indirect call of its own to the one
// being timed.
template <int (*Call)()>
void Repeat(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        int n = Call();
        // Besides using the result, Keep clobbers memory, so the bytes written to gOut in one
        // round can't be dropped because the next round overwrites them.
        Keep(n);
    }
}

// The bare digit conversion of "%d" with its terminator.
void ToChars(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        // Opaque hides the value, since nothing here ever changes gNumber and the digits could
        // otherwise be computed once. The end passed is one byte short of the buffer: 1500 puts
        // r.ptr at gOut + 4, and even a full buffer would leave room for the terminator.
        auto r = std::to_chars(gOut, gOut + kDest - 1, Opaque(gNumber));
        *r.ptr = '\0';
        Keep(r.ptr);
    }
}

// ------------------------------------------------------------ scans

const char *gWords = "abcdefg hijklmn";
const char *gNumbers = "1234 -56789 42";
// Seven letters and the terminator, the exact size of each word in gWords.
char gWordA[8], gWordB[8];
int gX, gY, gZ;

void WordsOurs(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        int r = gSscanfS(Opaque(gWords), "%s %s", gWordA, 8u, gWordB, 8u);
        Keep(r);
    }
}

void WordsGlibc(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        // The width of 7 matches the size of 8 given to sscanf_s, so both sides store the same two
        // words under the same bound.
        int r = gSscanf(Opaque(gWords), "%7s %7s", gWordA, gWordB);
        Keep(r);
    }
}

void NumbersOurs(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        // All three conversions succeed on this input, the second with a minus sign, so a round
        // covers a short, a signed and a two-digit number.
        int r = gSscanfS(Opaque(gNumbers), "%d %d %d", &gX, &gY, &gZ);
        Keep(r);
    }
}

void NumbersGlibc(const Args &, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        int r = gSscanf(Opaque(gNumbers), "%d %d %d", &gX, &gY, &gZ);
        Keep(r);
    }
}

// ------------------------------------------------------------ copies and fills

constexpr size_t kBuffer = 4096 + 64;
// The alignment makes args.offset alone decide how a block lies: 0 starts on a 64-byte boundary, 1
// is off every word boundary. The 64 spare bytes keep a shifted block inside the buffer.
alignas(64) unsigned char gSrc[kBuffer];
alignas(64) unsigned char gDst[kBuffer];

// Fn is the address of the volatile pointer, not its value, so each round loads the target again
// and the call stays indirect, as it is for gMemcpy in CopyBase.
template <BoundedCopy volatile *Fn>
void CopyOurs(const Args &a, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        // The destination size shrinks with the offset: at offset 1 it is 4159, the bytes really
        // left after the shifted start.
        int rc = (*Fn)(gDst + a.offset, kBuffer - a.offset, gSrc + a.offset, a.size);
        Keep(rc);
    }
}

void CopyBase(const Args &a, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        void *r = gMemcpy(gDst + a.offset, gSrc + a.offset, a.size);
        Keep(r);
    }
}

template <BoundedFill volatile *Fn>
void FillOurs(const Args &a, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        // The value comes from the row at run time, so a single instance per function serves both
        // the zero and the 0x5A rows.
        int rc = (*Fn)(gDst + a.offset, kBuffer - a.offset, a.value, a.size);
        Keep(rc);
    }
}

void FillBase(const Args &a, size_t iterations) {
    for (size_t i = 0; i < iterations; ++i) {
        void *r = gMemset(gDst + a.offset, a.value, a.size);
        Keep(r);
    }
}

// Row names live as long as the program.
const char *Name(const std::string &s) { return (new std::string(s))->c_str(); }

// Most of these sit just below, on and just above 8, 16, 32 and 64, where a copy or fill made of
// fixed-size moves has to change its mix of moves or finish an odd tail.
constexpr size_t kInlineSizes[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 63, 64};

}  // namespace

// Appends to whatever rows already holds. The last field is false in each row here, as none of
// them touches the device node and so none depends on PrepareDeviceNode.
void AddBoundedRows(std::vector<Row> &rows) {
    const Args none{};
    // A goal of 0.3 means the median of ours may be at most 30 percent of the peer's: against 100
    // ns, no more than 30 ns.
    rows.push_back({"snprintf_s \"%d\"", "glibc snprintf", Repeat<Ours<&kD>>, Repeat<Glibc<&kD>>,
                    none, 0.3, false});
    rows.push_back({"snprintf_s \"%d\"", "fmt runtime", Repeat<Ours<&kD>>, Repeat<Fmt<&kD>>, none,
                    0.5, false});
    // Goal 0 sets no limit, because to_chars only writes digits and has no format to read.
    rows.push_back(
        {"snprintf_s \"%d\"", "std::to_chars", Repeat<Ours<&kD>>, ToChars, none, 0, false});
    rows.push_back({"snprintf_s \"%s %s %d\" (hidl record)", "glibc snprintf", Repeat<Ours<&kHidl>>,
                    Repeat<Glibc<&kHidl>>, none, 0.3, false});
    rows.push_back({"snprintf_s \"%s %s %d\" (hidl record)", "fmt runtime", Repeat<Ours<&kHidl>>,
                    Repeat<Fmt<&kHidl>>, none, 0.5, false});
    rows.push_back({"snprintf_s \"type=%s,errcode=%d,info=%d\"", "glibc snprintf",
                    Repeat<Ours<&kTypeErr>>, Repeat<Glibc<&kTypeErr>>, none, 0.3, false});
    rows.push_back({"snprintf_s \"type=%s,errcode=%d,info=%d\"", "fmt runtime",
                    Repeat<Ours<&kTypeErr>>, Repeat<Fmt<&kTypeErr>>, none, 0.5, false});
    rows.push_back({"sscanf_s \"%s %s\"", "glibc sscanf", WordsOurs, WordsGlibc, none, 0.3, false});
    rows.push_back(
        {"sscanf_s \"%d %d %d\"", "glibc sscanf", NumbersOurs, NumbersGlibc, none, 0.3, false});

    // n is a size_t although the list holds ints, since the braces that build Args below reject a
    // narrowing conversion from a variable.
    for (size_t n : {8, 64, 260, 4096}) {
        // The row stores only the pointer, so the text must outlive this statement's temporary
        // string; Name gives it a heap copy that is never freed.
        rows.push_back({Name("memcpy_s " + std::to_string(n) + " B"),
                        "memcpy",
                        CopyOurs<&gMemcpyS>,
                        CopyBase,
                        {n, 0, 0},
                        1.1,
                        false});
    }
    constexpr struct {
        const char *name;
        BoundedCopy volatile *copy;
        void (*ours)(const Args &, size_t);
    } kCopies[] = {{"memcpy_sOptAsm", &gMemcpyOptAsm, CopyOurs<&gMemcpyOptAsm>},
                   {"memcpy_sOptTc", &gMemcpyOptTc, CopyOurs<&gMemcpyOptTc>}};
    for (const auto &c : kCopies) {
        // Offset 1 shifts source and destination together, so both are misaligned by the same
        // amount.
        for (size_t offset : {0, 1}) {
            for (size_t n : kInlineSizes) {
                std::string name = std::string(c.name) + " " + std::to_string(n) + " B" +
                                   (offset != 0 ? " unaligned" : "");
                // Goal 1.0 allows no loss at all against memcpy, where the memcpy_s rows above
                // allow 10 percent.
                rows.push_back(
                    {Name(name), "memcpy", c.ours, CopyBase, {n, offset, 0}, 1.0, false});
            }
        }
    }
    constexpr struct {
        const char *name;
        void (*ours)(const Args &, size_t);
    } kFills[] = {{"memset_sOptAsm", FillOurs<&gMemsetOptAsm>},
                  {"memset_sOptTc", FillOurs<&gMemsetOptTc>}};
    // 0 into aligned blocks takes the word stores; any other value or an odd
    // start, the other path.
    constexpr struct {
        size_t offset;
        int value;
        // Each label begins with a space because it is appended right after the unit, as in
        // "memset_sOptAsm 8 B 0".
        const char *label;
    } kFillKinds[] = {{0, 0, " 0"}, {1, 0x5A, " 0x5A unaligned"}};
    for (const auto &f : kFills) {
        for (const auto &k : kFillKinds) {
            for (size_t n : kInlineSizes) {
                std::string name = std::string(f.name) + " " + std::to_string(n) + " B" + k.label;
                rows.push_back(
                    {Name(name), "memset", f.ours, FillBase, {n, k.offset, k.value}, 1.0, false});
            }
        }
    }
    // These fills start aligned but use 0x5A, so zero is not the value being timed for memset_s.
    for (size_t n : {64, 260}) {
        rows.push_back({Name("memset_s " + std::to_string(n) + " B"),
                        "memset",
                        FillOurs<&gMemsetS>,
                        FillBase,
                        {n, 0, 0x5A},
                        1.1,
                        false});
    }
}

}  // namespace pair
