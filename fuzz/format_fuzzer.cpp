// snprintf_s and vsnprintf_truncated_s on format text from the input. The
// target reads the format itself to hand every conversion an argument of the
// type it takes (ints for '*', valid narrow and wide strings, pointers), so
// every call is well-defined; the results of the entry points are then
// checked against each other and against one run with ample room.
//
// Input: size, count mode, count extra, locale, five value choices, format.
#include <stddef.h>
#include <stdint.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "charger_bounded.h"

namespace {

// Turns raw bytes into one well-typed formatting test. The entry point cuts the input into
// settings, value choices and a format; PlanArguments lists the arguments that format takes,
// ChooseValues picks a value for each, and Invoke turns the list into real C++ arguments. Run then
// makes four calls with them, and CheckResults traps when the results disagree. Slot i of the
// plan, choice byte i and entry i of the value arrays belong together throughout. The process
// locale, set by UseLocale, carries over from one input to the next.
constexpr int kMaxArgs = 5;
// Nine bytes: byte 0 gives the destination size, 1 and 2 the count, 3 the locale, 4 to 8 the value
// choices. The format starts at byte 9.
constexpr size_t kHeader = 4 + kMaxArgs;
constexpr size_t kMaxFormat = 1024;
constexpr size_t kAmple = 1 << 16;
constexpr long kFloatTextMax = 5000;             // larger floating fields only cost time
constexpr long kFloatPrecisionSkip = 214748012;  // from here on a floating field prints nothing

enum Kind : unsigned char { kInt, kLongLong, kPointer, kDouble, kLongDouble };
enum Use : unsigned char {
    kWidthStar,
    kPrecisionStar,
    kFloatWidthStar,
    kFloatPrecisionStar,
    kCharacter,
    kInteger,
    kNarrowText,
    kWideText,
    kAddress,
    kFloating,
};

struct Slot {
    Kind kind;
    Use use;
};

struct Plan {
    Slot slots[kMaxArgs];
    int n = 0;
};

// strchr also finds the terminator, so without the first test the end of the format would count as
// a member of every set.
bool IsOneOf(char c, const char *set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Walks the format as the engine does and lists the arguments it will take.
// A directive that would need more than kMaxArgs arguments is cut off, with
// everything after it. False: the input is not worth running (a floating
// field of megabytes).
bool PlanArguments(char *format, Plan &plan) {
    char *f = format;
    while (*f != '\0') {
        if (*f != '%') {
            ++f;
            continue;
        }
        char *start = f++;
        if (*f == '%') {
            ++f;
            continue;
        }
        // Stars wait here until the letter is known, since a floating letter changes which values
        // they may take.
        Slot local[3];
        int m = 0;
        bool afterDot = false, hh = false, h = false, l = false, ll = false, big = false;
        bool int64 = false;
        bool w = false, longDouble = false, starWidth = false, starPrecision = false;
        bool digitsAfterStar = false, stop = false;
        long widthDigits = 0, precisionDigits = 0;
        char letter = '\0';
        while (letter == '\0' && !stop) {
            char c = *f;
            if (c >= '0' && c <= '9') {
                long &number = afterDot ? precisionDigits : widthDigits;
                // Stops growing before it can overflow, even in a 32-bit long: 100000000 is the
                // largest value still multiplied and gives at most 1000000009. The cap of
                // 1000000000 lies above both floating limits, so the tests further down still come
                // out right.
                number = number > 100000000 ? 1000000000 : number * 10 + (c - '0');
                // In "%*5f" widthDigits alone no longer tells how wide the field gets, so an input
                // with such a floating directive is dropped later.
                if (afterDot ? starPrecision : starWidth) digitsAfterStar = true;
                ++f;
            } else if (IsOneOf(c, " #+-")) {
                ++f;
            } else if (c == '*') {
                (afterDot ? starPrecision : starWidth) = true;
                if (m < 3) local[m++] = {kInt, afterDot ? kPrecisionStar : kWidthStar};
                ++f;
            } else if (c == '.') {
                afterDot = true;
                // A second dot starts the precision again: "%.9.3f" counts as 3.
                precisionDigits = 0;
                ++f;
            } else if (c == 'I') {
                if (f[1] == '6' && f[2] == '4') {
                    int64 = true;
                    f += 3;
                } else if (f[1] == '3' && f[2] == '2') {
                    int64 = false;
                    f += 3;
                } else if (IsOneOf(f[1], "diouxX")) {
                    int64 = true;
                    ++f;
                } else {
                    ++f;  // the I is plain text; the text after it is read as such
                    break;
                }
            } else if (c == 'h') {
                if (f[1] == 'h') {
                    hh = true;  // char: no short, so a following S or C stays wide
                    f += 2;
                } else {
                    h = true;
                    ++f;
                }
            } else if (c == 'l') {
                if (f[1] == 'l') {
                    ll = true;
                    f += 2;
                } else {
                    l = true;
                    ++f;
                }
            } else if (c == 'L' || c == 'q') {
                // The letter decides which of the two counts: long long for an integer, long
                // double for a floating value.
                ll = longDouble = true;
                ++f;
            } else if (IsOneOf(c, "jztZ")) {
                big = true;
                ++f;
            } else if (c == 'w') {
                w = true;
                ++f;
            } else if (c == 'N') {
                ++f;
            } else if (IsOneOf(c, "CEFGSXcdefgiopsux")) {
                // n and a are not in the set, so "%n" and "%a" end the plan in the branch below.
                letter = c;
                ++f;
            } else {
                stop = true;  // the engine fails here: nothing after it is read
            }
        }
        bool floating = IsOneOf(letter, "eEfFgG");
        Slot value{kInt, kInteger};
        if (IsOneOf(letter, "cC")) {
            value = {kInt, kCharacter};
        } else if (letter == 's') {
            value = {kPointer, (l || w) ? kWideText : kNarrowText};
        } else if (letter == 'S') {
            // Wide unless h stands alone: "%hS" takes narrow text, while "%S", "%hhS" and "%hlS"
            // take wide text.
            value = {kPointer, (l || w || !h) ? kWideText : kNarrowText};
        } else if (letter == 'p') {
            value = {kPointer, kAddress};
        } else if (floating) {
            value = {longDouble ? kLongDouble : kDouble, kFloating};
            if (widthDigits > kFloatTextMax || digitsAfterStar) return false;
            if (precisionDigits > kFloatTextMax && precisionDigits < kFloatPrecisionSkip) {
                return false;
            }
            // The tables for these uses stop at 100 for widths and hold no precision between 600
            // and 214748012, so that floating fields stay short.
            for (int i = 0; i < m; ++i) {
                local[i].use = local[i].use == kWidthStar ? kFloatWidthStar : kFloatPrecisionStar;
            }
        } else if (letter != '\0') {
            // The long modifiers win over h, but j, z, t and Z do not: "%hld" takes a long long
            // and "%hzd" an int.
            bool wide = ll || int64 || l || (!h && !hh && big);
            value = {wide ? kLongLong : kInt, kInteger};
        }
        // Stars count even without a letter, because they are taken before the directive breaks
        // off: "%*Iy" needs one int.
        int need = m + (letter != '\0' ? 1 : 0);
        // With four slots in use, "%*d" would bring the total to six, so the format is ended at
        // its "%".
        if (plan.n + need > kMaxArgs) {
            *start = '\0';
            return true;
        }
        for (int i = 0; i < m; ++i) plan.slots[plan.n++] = local[i];
        if (letter != '\0') plan.slots[plan.n++] = value;
        if (stop || *f == '\0') return true;
    }
    return true;
}

const char kLongText[] =
    "a longer text of more than a hundred characters, so that the block copy of the engine "
    "is taken and a small destination is overrun many times over";
const char *const kTexts[] = {"", "a", "hello", kLongText, nullptr};
const wchar_t *const kWideTexts[] = {L"",        L"w",          L"wide text", L"\u00e9t\u00e9",
                                     L"a\xd800", L"\U0001F600", nullptr};
const int kInts[] = {0,      1,      -1,     7,       42,      -42,     127, 128,    255,    256,
                     0x7fff, 0x8000, 0xffff, 0x10000, INT_MAX, INT_MIN, 'A', 0x20ac, 0xd800, 0x100};
// A negative width means left alignment with the opposite number, which INT_MIN does not have in
// int.
const int kStars[] = {0,   1,   -1,        5,         -5,         20,         -20,     512,
                      513, 600, 214748360, 214748361, -214748360, -214748361, INT_MAX, INT_MIN};
const int kFloatWidthStars[] = {0, 1, -1, 5, -5, 20, -20, 100, -100};
const int kFloatPrecisionStars[] = {0, 1, -1, 5, 17, 100, 600, 214748012, 214748361};
const long long kLongLongs[] = {
    0, 1, -1, LLONG_MIN, LLONG_MAX, INT_MIN - 1LL, UINT_MAX + 1LL, 0x123456789abcdefLL};
const double kDoubles[] = {0.0,     -0.0,   1.5,      -2.25,     1e300, -1e-300,      DBL_MAX,
                           DBL_MIN, 5e-324, INFINITY, -INFINITY, NAN,   123456789.125};
const long double kLongDoubles[] = {0.0L, -1.5L, 1e4000L, LDBL_MIN, 1e-4000L, INFINITY, NAN, 0.1L};

template <class T, size_t N>
const T &Pick(const T (&table)[N], unsigned choice) {
    // Wrapping makes any byte a valid choice: 7 in the five entries of kTexts picks entry 2,
    // "hello".
    return table[choice % N];
}

struct Values {
    int ints[kMaxArgs];
    long long longLongs[kMaxArgs];
    const void *pointers[kMaxArgs];
    double doubles[kMaxArgs];
    long double longDoubles[kMaxArgs];
};

void ChooseValues(const Plan &plan, const uint8_t *choices, Values &v) {
    for (int i = 0; i < plan.n; ++i) {
        unsigned c = choices[i];
        switch (plan.slots[i].use) {
            case kWidthStar:
            case kPrecisionStar:
                v.ints[i] = Pick(kStars, c);
                break;
            case kFloatWidthStar:
                v.ints[i] = Pick(kFloatWidthStars, c);
                break;
            case kFloatPrecisionStar:
                v.ints[i] = Pick(kFloatPrecisionStars, c);
                break;
            case kCharacter:
                v.ints[i] = Pick(kInts, c);
                break;
            case kInteger:
                // The use does not tell the width, so both arrays are set; Invoke reads the one
                // that the slot's kind names.
                v.ints[i] = Pick(kInts, c);
                v.longLongs[i] = Pick(kLongLongs, c);
                break;
            case kNarrowText:
                v.pointers[i] = Pick(kTexts, c);
                break;
            case kWideText:
                v.pointers[i] = Pick(kWideTexts, c);
                break;
            case kAddress:
                // %p prints the address without following it, so an even choice may pass one that
                // points nowhere: 2 gives 0x20000000002. An odd choice passes a text or null: 9
                // picks entry 4, the null.
                v.pointers[i] = c % 2 ? static_cast<const void *>(Pick(kTexts, c / 2))
                                      : reinterpret_cast<const void *>(uintptr_t{c} << 40 | c);
                break;
            case kFloating:
                v.doubles[i] = Pick(kDoubles, c);
                v.longDoubles[i] = Pick(kLongDoubles, c);
                break;
        }
    }
}

struct Call {
    const char *format;
    size_t destSize;
    size_t count;
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Called through a pointer: the format is data here, not a literal.
int (*const kSnprintfS)(char *, size_t, size_t, const char *, ...) = snprintf_s;

int Truncated(char *dest, size_t destSize, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf_truncated_s(dest, destSize, format, args);
    va_end(args);
    return n;
}

struct Buffers {
    char *counted;    // snprintf_s with the count of the input
    char *cut;        // snprintf_s with count destSize - 1
    char *truncated;  // vsnprintf_truncated_s
    char *ample;      // vsnprintf_truncated_s with room for any output
};

struct Results {
    int counted;
    int cut;
    int truncated;
    int full;
};

// Example with a size of 4 and the output "hello": full is 5, truncated is 3 with "hel", and cut
// is -1 but holds the same "hel". With a count of 2, counted is -1 and holds "he".
void CheckResults(const Call &call, const Buffers &b, const Results &r) {
    size_t size = call.destSize;
    int c = r.counted, k = r.cut, t = r.truncated, full = r.full;
    Check(c >= -1 && (c < 0 || (static_cast<size_t>(c) < size && b.counted[c] == '\0')));
    if (c >= 0) Check(static_cast<size_t>(c) <= call.count);

    Check(t >= -1 && static_cast<size_t>(t + 1) <= size);
    if (t >= 0) Check(b.truncated[t] == '\0');
    // A negative result here means that formatting itself failed, since lack of room only shortens
    // the text.
    if (t < 0) Check(b.truncated[0] == '\0');

    // Count destSize - 1 runs the engine as the truncating form does.
    if (t < 0) Check(k == -1 && b.cut[0] == '\0');
    if (k >= 0) Check(k == t && std::memcmp(b.cut, b.truncated, k + 1) == 0);
    if (k < 0 && t >= 0) {
        // Lack of room is the one accepted reason for cut to fail where truncation succeeds, so
        // the buffer must be full.
        Check(static_cast<size_t>(t) == size - 1);
        Check(std::memcmp(b.cut, b.truncated, size) == 0);
    }

    // With ample room the whole output: the cut forms keep its beginning.
    if (full < 0 || static_cast<size_t>(full) >= kAmple - 1) return;
    // Outputs that may have filled the ample buffer are already left out, as their true length is
    // unknown. One byte of size goes to the terminator.
    size_t kept = static_cast<size_t>(full) < size ? full : size - 1;
    Check(static_cast<size_t>(t) == kept);
    Check(std::memcmp(b.truncated, b.ample, kept) == 0);
    if (call.count < size) {
        size_t limit = call.count;
        Check(c == (static_cast<size_t>(full) <= limit ? full : -1));
        if (static_cast<size_t>(full) > limit) {
            Check(std::memcmp(b.counted, b.ample, limit) == 0 && b.counted[limit] == '\0');
        }
    } else {
        Check(c == (static_cast<size_t>(full) < size ? full : -1));
    }
}

// One call of each form with the same arguments.
template <class... A>
void Run(const Call &call, const Buffers &b, A... args) {
    Results r;
    r.counted = kSnprintfS(b.counted, call.destSize, call.count, call.format, args...);
    r.cut = kSnprintfS(b.cut, call.destSize, call.destSize - 1, call.format, args...);
    r.truncated = Truncated(b.truncated, call.destSize, call.format, args...);
    r.full = Truncated(b.ample, kAmple, call.format, args...);
    CheckResults(call, b, r);
}

// Adds the next argument in the type the plan asks for, then calls Run.
template <class... A>
void Invoke(const Call &call, const Buffers &b, const Plan &plan, const Values &v, A... args) {
    // The number of arguments added so far is also the index of the next slot. For "%*d" the pack
    // grows from empty to int, then to int, int, and then Run is called.
    constexpr int i = sizeof...(A);
    // Ends the recursion at compile time; without it the compiler would instantiate ever longer
    // packs.
    if constexpr (i < kMaxArgs) {
        if (i < plan.n) {
            switch (plan.slots[i].kind) {
                case kInt:
                    return Invoke(call, b, plan, v, args..., v.ints[i]);
                case kLongLong:
                    return Invoke(call, b, plan, v, args..., v.longLongs[i]);
                case kPointer:
                    return Invoke(call, b, plan, v, args..., v.pointers[i]);
                case kDouble:
                    return Invoke(call, b, plan, v, args..., v.doubles[i]);
                case kLongDouble:
                    return Invoke(call, b, plan, v, args..., v.longDoubles[i]);
            }
        }
    }
    Run(call, b, args...);
}

void UseLocale(bool utf8) {
    static int current = 0;  // 0 unknown, 1 C, 2 C.UTF-8
    int wanted = utf8 ? 2 : 1;
    if (current == wanted) return;
    // Remembered only on success, so a locale that could not be set is tried again next time, and
    // this input runs in the previous one.
    if (std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C") != nullptr) current = wanted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < kHeader) return 0;
    char format[kMaxFormat + 1];
    size_t len = size - kHeader < kMaxFormat ? size - kHeader : kMaxFormat;
    std::memcpy(format, data + kHeader, len);
    format[len] = '\0';

    Plan plan;
    if (!PlanArguments(format, plan)) return 0;

    // 0 to 249 give 1 to 250 bytes, and 250 to 255 give 256 to 8192 in doublings. The size is
    // never 0, which destSize - 1 and the modulo below rely on.
    size_t destSize = data[0] < 250 ? data[0] + 1u : 256u << (data[0] - 250);
    size_t count = 0;
    // The modes put the count below, at and above the destination size, because a count smaller
    // than the size limits the output, while a larger one leaves that to the size.
    switch (data[1] % 6) {
        case 0:
            count = destSize - 1;
            break;
        case 1:
            count = destSize;
            break;
        case 2:
            count = destSize + data[2];
            break;
        case 3:
            count = data[2] % destSize;
            break;
        case 4:
            count = 0;
            break;
        default:
            count = CHARGER_BOUNDED_MAX_COUNT;
            break;
    }
    UseLocale(data[3] & 1);

    Values values{};
    // The plan holds at most five slots, so no byte past 8 is read as a choice.
    ChooseValues(plan, data + 4, values);
    // Heap blocks of exactly the destination size, so a store past one is caught.
    std::unique_ptr<char[]> counted(new char[destSize]);
    std::unique_ptr<char[]> cut(new char[destSize]);
    std::unique_ptr<char[]> truncated(new char[destSize]);
    std::unique_ptr<char[]> ample(new char[kAmple]);
    Buffers buffers{counted.get(), cut.get(), truncated.get(), ample.get()};
    Invoke(Call{format, destSize, count}, buffers, plan, values);
    return 0;
}
