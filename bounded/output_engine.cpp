// The formatted output engine: one pass over the format, driven by a class
// table and a transition table. Integers, characters and strings are
// converted here, in a 512-byte work buffer on the stack or straight into the
// destination; only e, f and g are handed to the platform.
#include "bounded/output_engine.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "bounded/multibyte.h"

namespace {

using namespace sec_output;

// ---------------------------------------------------------------- tables

enum State : unsigned char {
    kOrdinary,
    kPercent,
    kFlag,
    kWidth,
    kDot,
    kPrecision,
    kSize,
    kType,
    kInvalid,
    kStateCount = kInvalid,  // columns of the transition table
};

enum CharClass : unsigned char {
    kOther,
    kPercentSign,
    kDotSign,
    kStar,
    kZeroDigit,
    kDigit,
    kFlagChar,
    kSizeChar,
    kTypeChar,
    kClassCount,
};

// Next state by class (rows) and current state (columns).
// clang-format off
static constexpr unsigned char kNextState[kClassCount][kStateCount] = {
    //           ordinary   percent    flag       width      dot         precision   size      type
    /* other */ {kOrdinary, kInvalid,  kInvalid,  kInvalid,  kInvalid,   kInvalid,   kInvalid, kOrdinary},
    /* %     */ {kPercent,  kOrdinary, kInvalid,  kInvalid,  kInvalid,   kInvalid,   kInvalid, kPercent},
    /* .     */ {kOrdinary, kDot,      kDot,      kDot,      kInvalid,   kInvalid,   kInvalid, kOrdinary},
    /* *     */ {kOrdinary, kWidth,    kWidth,    kInvalid,  kPrecision, kInvalid,   kInvalid, kOrdinary},
    /* 0     */ {kOrdinary, kFlag,     kFlag,     kWidth,    kPrecision, kPrecision, kInvalid, kOrdinary},
    /* 1-9   */ {kOrdinary, kWidth,    kWidth,    kWidth,    kPrecision, kPrecision, kInvalid, kOrdinary},
    /* flag  */ {kOrdinary, kFlag,     kFlag,     kInvalid,  kInvalid,   kInvalid,   kInvalid, kOrdinary},
    /* size  */ {kOrdinary, kSize,     kSize,     kSize,     kSize,      kSize,      kSize,    kOrdinary},
    /* type  */ {kOrdinary, kType,     kType,     kType,     kType,      kType,      kType,    kOrdinary},
};
// clang-format on

// Classes of ' ' to 'z'; every byte outside that range is of class other.
constexpr unsigned char kFirstClassed = ' ';
constexpr unsigned char kLastClassed = 'z';

struct ClassTable {
    unsigned char of[kLastClassed - kFirstClassed + 1];
};

constexpr ClassTable MakeClassTable() {
    ClassTable t{};
    constexpr struct {
        const char *chars;
        CharClass cls;
    } kMembers[] = {
        {"%", kPercentSign},
        {".", kDotSign},
        {"*", kStar},
        {"0", kZeroDigit},
        {"123456789", kDigit},
        {" #+-", kFlagChar},
        {"ILNZhjlqtwz", kSizeChar},
        {"CEFGSXcdefgiopsux", kTypeChar},
    };
    for (const auto &m : kMembers) {
        for (const char *c = m.chars; *c != '\0'; ++c) t.of[*c - kFirstClassed] = m.cls;
    }
    return t;
}

constexpr ClassTable kClasses = MakeClassTable();

inline unsigned char ClassOf(char ch) {
    unsigned index = static_cast<unsigned char>(ch) - unsigned{kFirstClassed};  // wraps below ' '
    if (index > unsigned{kLastClassed - kFirstClassed}) return kOther;
    return kClasses.of[index];
}

// The driving loop takes these shortcuts of the table between directives:
// from ordinary and type every class but percent leads to ordinary, percent
// to percent, and a type letter after '%' to type.
constexpr bool BetweenDirectivesAsTable() {
    for (unsigned c = 0; c < kClassCount; ++c) {
        unsigned char want = c == kPercentSign ? kPercent : kOrdinary;
        if (kNextState[c][kOrdinary] != want || kNextState[c][kType] != want) return false;
    }
    return kNextState[kTypeChar][kPercent] == kType;
}
static_assert(BetweenDirectivesAsTable());

// Attributes of one conversion.
enum : int {
    kPlus = 1 << 0,
    kSpace = 1 << 1,
    kLeft = 1 << 2,
    kZero = 1 << 3,
    kLong = 1 << 4,
    kShort = 1 << 5,
    kSigned = 1 << 6,
    kAlternate = 1 << 7,
    kNegative = 1 << 8,
    kOctalZero = 1 << 9,
    kLongDouble = 1 << 10,
    kWide = 1 << 11,
    kLongLong = 1 << 12,
    kChar = 1 << 13,
    kPointer = 1 << 14,
    kInt64 = 1 << 15,
    kPtrdiff = 1 << 16,
    kSizeT = 1 << 17,
    kIntmax = 1 << 18,
};

constexpr char kLowerDigits[] = "0123456789abcdefx";
constexpr char kUpperDigits[] = "0123456789ABCDEFX";
constexpr wchar_t kWideNull[] = L"(null)";
constexpr char kNarrowNull[] = "(null)";
constexpr char kNil[] = "(nil)";
constexpr size_t kBlockCopyMin = 12;  // work-buffer text this long is copied as a block

// "00" to "99": two decimal digits per division.
struct DigitPairs {
    char pair[200];
};
constexpr DigitPairs MakeDigitPairs() {
    DigitPairs t{};
    for (int i = 0; i < 100; ++i) {
        t.pair[2 * i] = static_cast<char>('0' + i / 10);
        t.pair[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr DigitPairs kDigitPairs = MakeDigitPairs();

struct PowersOf10 {
    uint64_t of[20];
};
constexpr PowersOf10 MakePowersOf10() {
    PowersOf10 t{};
    uint64_t p = 1;
    for (int i = 0; i < 20; ++i, p *= 10) t.of[i] = p;
    return t;
}
constexpr PowersOf10 kPowersOf10 = MakePowersOf10();

// ---------------------------------------------------------------- records

struct PrintDirective {
    const char *digits;  // kLowerDigits or kUpperDigits; [16] is the prefix letter
    const char *text;
    int textLen;  // characters in text (wide characters when textIsWide)
    int textIsWide;
    int radix;
    int flags;
    int width;
    int precision;  // -1: none given
    int prefixLen;
    char prefix[2];
    alignas(wchar_t) char workBuffer[kWorkSize];
};

// Kept while one floating conversion runs.
struct FloatWork {
    char floatFormat[32];  // the one-conversion format, rebuilt from the directive
    char *textAllocated;   // text block when the text may not fit the work buffer
    int textCapacity;
};

// Where the output goes: the count is what lies before the cursor, the room
// what lies between it and the end. A store that does not fit fills the room
// and ends the run as kNoRoom; any other failure ends it as kBroken. (One
// pointer moving against a fixed end keeps the plain path to a single add
// per store.)
enum OutputStatus : int { kGoing, kNoRoom, kBroken };

struct Output {
    char *cursor;
    char *end;
    int status;
};

// ---------------------------------------------------------------- emitting

inline bool Failed(const Output &out) { return out.status != kGoing; }

inline size_t Room(const Output &out) { return static_cast<size_t>(out.end - out.cursor); }

// The room is full and the run ends for it.
inline void FailNoRoom(Output &out) {
    out.cursor = out.end;
    out.status = kNoRoom;
}

// n bytes that fit.
inline void Advance(Output &out, size_t n) { out.cursor += n; }

// Stores as much of n bytes as fits; what does not fit fails the run.
inline bool PutRun(Output &out, const char *s, size_t n) {
    if (n <= Room(out)) {
        char *d = out.cursor;
        if (n >= kBlockCopyMin) {
            __builtin_memcpy(d, s, n);
        } else {
            for (size_t i = 0; i < n; ++i) d[i] = s[i];
        }
        Advance(out, n);
        return true;
    }
    __builtin_memcpy(out.cursor, s, Room(out));
    FailNoRoom(out);
    return false;
}

inline bool PutChar(Output &out, char c) {
    if (out.cursor == out.end) {
        FailNoRoom(out);
        return false;
    }
    *out.cursor = c;
    Advance(out, 1);
    return true;
}

// n copies of c as far as they fit; n <= 0 stores nothing.
inline bool PutFill(Output &out, char c, int64_t n) {
    if (n <= 0) return true;
    if (static_cast<uint64_t>(n) <= Room(out)) {
        __builtin_memset(out.cursor, c, static_cast<size_t>(n));
        Advance(out, static_cast<size_t>(n));
        return true;
    }
    __builtin_memset(out.cursor, c, Room(out));
    FailNoRoom(out);
    return false;
}

// Copies n bytes that were not just written (the format, a caller's string):
// short pieces with two overlapping moves, long ones as a block.
inline void MoveText(char *d, const char *s, size_t n) {
    if (n > 16) {
        __builtin_memcpy(d, s, n);
    } else if (n >= 8) {
        uint64_t a, b;
        __builtin_memcpy(&a, s, 8);
        __builtin_memcpy(&b, s + n - 8, 8);
        __builtin_memcpy(d, &a, 8);
        __builtin_memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        __builtin_memcpy(&a, s, 4);
        __builtin_memcpy(&b, s + n - 4, 4);
        __builtin_memcpy(d, &a, 4);
        __builtin_memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        __builtin_memcpy(&a, s, 2);
        __builtin_memcpy(&b, s + n - 2, 2);
        __builtin_memcpy(d, &a, 2);
        __builtin_memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

// A run that does not fit, off the plain path. The output is passed and
// returned by value, so that the plain path's own never has its address
// taken and stays in registers.
__attribute__((noinline, cold)) Output PutRunCut(Output out, const char *s, size_t n) {
    PutRun(out, s, n);
    return out;
}

inline void PutMoved(Output &out, const char *s, size_t n) {
    if (n > Room(out)) {
        out = PutRunCut(out, s, n);
        return;
    }
    MoveText(out.cursor, s, n);
    Advance(out, n);
}

// Plain text from f (its first character whatever it is) up to the next '%'
// goes out in one piece; returns its end. Pieces are short, and a byte loop
// whose exit the processor predicts lets it run ahead to what follows; most
// bytes are above '%' and pass one comparison.
inline const char *PutText(Output &out, const char *f) {
    const char *end = f + 1;
    for (;;) {
        while (static_cast<unsigned char>(*end) > '%') ++end;
        if (*end == '%' || *end == '\0') break;
        ++end;
    }
    PutMoved(out, f, static_cast<size_t>(end - f));
    return end;
}

// Wide text goes out one multibyte character at a time.
bool PutWide(Output &out, const wchar_t *text, int len) {
    for (int i = 0; i < len; ++i) {
        char mb[16] = {};
        int n = SecWctomb(mb, text[i]);
        if (n < 1) {
            out.status = kBroken;  // not convertible: a failure, not a lack of room
            return false;
        }
        if (!PutRun(out, mb, static_cast<size_t>(n))) return false;
    }
    return true;
}

// Fill, prefix, zeros, text, trailing fill.
void PutField(Output &out, const PrintDirective &pd) {
    int64_t fill = static_cast<int64_t>(pd.width) - pd.prefixLen - pd.textLen;
    int fl = pd.flags;
    if ((fl & (kLeft | kZero)) == 0 && !PutFill(out, ' ', fill)) return;
    if (pd.prefixLen > 0 && !PutRun(out, pd.prefix, static_cast<size_t>(pd.prefixLen))) return;
    if ((fl & (kLeft | kZero)) == kZero && !PutFill(out, '0', fill)) return;
    bool stored = pd.textIsWide
                      ? PutWide(out, reinterpret_cast<const wchar_t *>(pd.text), pd.textLen)
                      : PutRun(out, pd.text, static_cast<size_t>(pd.textLen));
    if (stored && (fl & kLeft) != 0) PutFill(out, ' ', fill);
}

// ---------------------------------------------------------------- digits

// Writes the digits of m (at least one) backwards, ending just before end;
// returns the start.
inline char *WriteDigits(char *end, uint64_t m, int radix, const char *digits) {
    char *p = end;
    if (radix == 10) {
        while (m > UINT32_MAX) {
            unsigned pair = static_cast<unsigned>(m % 100) * 2;
            m /= 100;
            *--p = kDigitPairs.pair[pair + 1];
            *--p = kDigitPairs.pair[pair];
        }
        // 32-bit divisions from here on: the common case, and quicker.
        uint32_t v = static_cast<uint32_t>(m);
        while (v >= 100) {
            uint32_t pair = v % 100 * 2;
            v /= 100;
            *--p = kDigitPairs.pair[pair + 1];
            *--p = kDigitPairs.pair[pair];
        }
        if (v >= 10) {
            *--p = kDigitPairs.pair[v * 2 + 1];
            *--p = kDigitPairs.pair[v * 2];
        } else {
            *--p = static_cast<char>('0' + v);
        }
    } else if (radix == 16) {
        do {
            *--p = digits[m & 15];
            m >>= 4;
        } while (m != 0);
    } else {
        do {
            *--p = static_cast<char>('0' + (m & 7));
            m >>= 3;
        } while (m != 0);
    }
    return p;
}

// A decimal of at most 32 bits with an optional '-': straight into the
// destination when it fits, else as far as it fits.
inline void PutDecimal32(Output &out, uint32_t m, bool negative) {
    int n;
    if (m < 100) {
        n = m < 10 ? 1 : 2;
    } else if (m < 10000) {
        n = m < 1000 ? 3 : 4;
    } else {
        // From the bit length: log10(2) is about 1233 / 4096.
        int estimate = (32 - __builtin_clz(m)) * 1233 >> 12;
        n = estimate + (m >= kPowersOf10.of[estimate] ? 1 : 0);
    }
    int total = n + (negative ? 1 : 0);
    if (static_cast<size_t>(total) <= Room(out)) {
        char *d = out.cursor;
        if (negative) *d = '-';
        WriteDigits(d + total, m, 10, kLowerDigits);
        Advance(out, static_cast<size_t>(total));
        return;
    }
    char text[12];
    char *p = WriteDigits(text + sizeof text, m, 10, kLowerDigits);
    if (negative) *--p = '-';
    out = PutRunCut(out, p, static_cast<size_t>(text + sizeof text - p));
}

// Narrow text with no width or precision goes out whole, or as far as it fits.
inline void PutString(Output &out, const char *s) {
    size_t n = 0;
    while (n < 8 && s[n] != '\0') ++n;
    if (s[n] != '\0') n += strlen(s + n);
    PutMoved(out, s, n);
}

// ---------------------------------------------------------------- conversions

// %d, %i, %u and %s with nothing between '%' and the letter, the charger
// code's conversions, go the short way: no directive record. Through the
// directive and the field instead, the paired benchmark's rows took 19.0 ns
// instead of 4.7 for "%d" (0.81 of the C library's time instead of 0.19),
// 45.7 instead of 9.1 for "%s %s %d" and 49.1 instead of 12.8 for
// "type=%s,errcode=%d,info=%d", in runs side by side.
inline bool IsPlainLetter(char c) { return c == 'd' || c == 's' || c == 'i' || c == 'u'; }

inline void PutPlainConversion(Output &out, char letter, va_list *args) {
    if (letter == 's') {
        const char *text = va_arg(*args, const char *);
        PutString(out, text != nullptr ? text : kNarrowNull);
    } else if (letter == 'u') {
        PutDecimal32(out, va_arg(*args, unsigned int), false);
    } else {
        int v = va_arg(*args, int);
        uint32_t m = static_cast<uint32_t>(v);
        PutDecimal32(out, v < 0 ? 0u - m : m, v < 0);
    }
}

void ConvertChar(PrintDirective &pd, bool upper, va_list *args) {
    if (upper && (pd.flags & (kShort | kLong | kWide)) == 0) pd.flags |= kWide;
    int value = va_arg(*args, int);
    if ((pd.flags & (kLong | kWide)) != 0) {
        wchar_t wc = static_cast<wchar_t>(value);
        __builtin_memcpy(pd.workBuffer, &wc, sizeof wc);
        pd.textIsWide = 1;
    } else {
        pd.workBuffer[0] = static_cast<char>(value);
    }
    pd.text = pd.workBuffer;
    pd.textLen = 1;
    pd.flags &= ~kZero;
}

// Lengths count at most the precision, and never beyond what an int holds:
// longer text cannot fit a destination anyway.
inline int BoundedLength(const char *s, int precision) {
    size_t limit = precision < 0 ? INT32_MAX : static_cast<size_t>(precision);
    return static_cast<int>(strnlen(s, limit));
}

inline int BoundedWideLength(const wchar_t *s, int precision) {
    size_t limit = precision < 0 ? INT32_MAX : static_cast<size_t>(precision);
    return static_cast<int>(wcsnlen(s, limit));
}

void ConvertString(PrintDirective &pd, bool upper, va_list *args) {
    if (upper && (pd.flags & (kShort | kLong | kWide)) == 0) pd.flags |= kWide;
    const void *arg = va_arg(*args, const void *);
    pd.flags &= ~kZero;
    if ((pd.flags & (kLong | kWide)) != 0) {
        const wchar_t *ws = arg != nullptr ? static_cast<const wchar_t *>(arg) : kWideNull;
        pd.text = reinterpret_cast<const char *>(ws);
        pd.textIsWide = 1;
        pd.textLen = BoundedWideLength(ws, pd.precision);
    } else {
        const char *s = arg != nullptr ? static_cast<const char *>(arg) : kNarrowNull;
        pd.text = s;
        pd.textLen = BoundedLength(s, pd.precision);
    }
}

// Reads the integer argument by the first matching size attribute; signed
// conversions set negative and leave the magnitude.
uint64_t TakeInteger(PrintDirective &pd, va_list *args) {
    int fl = pd.flags;
    if ((fl & kPointer) != 0) return reinterpret_cast<uintptr_t>(va_arg(*args, const void *));
    bool isSigned = (fl & kSigned) != 0;
    int64_t value;
    if ((fl & (kLongLong | kInt64 | kLong)) != 0) {
        value = va_arg(*args, long long);
    } else if ((fl & kChar) != 0) {
        int v = va_arg(*args, int);
        value = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
    } else if ((fl & kShort) != 0) {
        int v = va_arg(*args, int);
        value = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
    } else if ((fl & (kPtrdiff | kSizeT | kIntmax)) != 0) {
        value = va_arg(*args, long long);
    } else if (isSigned) {
        value = va_arg(*args, int);
    } else {
        value = va_arg(*args, unsigned int);
    }
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (isSigned && value < 0) {
        pd.flags |= kNegative;
        magnitude = 0 - magnitude;
    }
    return magnitude;  // a 32-bit or narrower read already bounds it to 32 bits
}

inline char SignOf(int flags) {
    if ((flags & kSigned) == 0) return '\0';
    if ((flags & kNegative) != 0) return '-';
    if ((flags & kPlus) != 0) return '+';
    return (flags & kSpace) != 0 ? ' ' : '\0';
}

// Digits backwards from the end of the work buffer, then precision zeros,
// the octal zero, the sign and the "(nil)" of a null pointer; then the field.
void ConvertInteger(Output &out, PrintDirective &pd, va_list *args) {
    uint64_t m = TakeInteger(pd, args);
    char *end = pd.workBuffer + kWorkSize;
    char *p = end;
    if (m == 0) {
        pd.prefixLen = 0;
    } else {
        p = WriteDigits(end, m, pd.radix, pd.digits);
    }
    int len = static_cast<int>(end - p);
    int need = 1;
    if (pd.precision >= 0) {
        if ((pd.flags & kPointer) == 0) pd.flags &= ~kZero;
        need = pd.precision > kMaxIntPrecision ? kMaxIntPrecision : pd.precision;
    }
    for (; len < need; ++len) *--p = '0';
    if ((pd.flags & kOctalZero) != 0 && (len == 0 || *p != '0')) {
        *--p = '0';
        ++len;
    }
    char sign = SignOf(pd.flags);
    if (sign != '\0') {
        pd.prefix[0] = sign;
        pd.prefixLen = 1;
    }
    pd.text = p;
    pd.textLen = len;
    if ((pd.flags & kPointer) != 0 && len == 0) {
        pd.text = kNil;
        pd.textLen = sizeof kNil - 1;
        pd.flags &= ~kZero;
    }
    PutField(out, pd);
}

// The one-conversion format for the platform, rebuilt from the directive:
// flags, width and precision as numbers, L for a long double. No '*' and no
// size letter of ours reaches the platform.
void BuildFloatFormat(const PrintDirective &pd, char letter, int precision, char *floatFormat) {
    constexpr struct {
        int flag;
        char c;
    } kFlagChars[] = {{kLeft, '-'}, {kPlus, '+'}, {kSpace, ' '}, {kAlternate, '#'}, {kZero, '0'}};
    char *s = floatFormat;
    *s++ = '%';
    for (const auto &f : kFlagChars) {
        if ((pd.flags & f.flag) != 0) *s++ = f.c;
    }
    auto number = [&s](int v) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) *s++ = digits[--n];
    };
    if (pd.width > 0) number(pd.width);
    *s++ = '.';
    number(precision);
    if ((pd.flags & kLongDouble) != 0) *s++ = 'L';
    *s++ = letter;
    *s = '\0';
}

// e, E, f, F, g, G through the platform. A conversion whose text cannot be
// held emits nothing; its argument is consumed all the same, so that the
// conversions after it get theirs.
void ConvertFloat(Output &out, PrintDirective &pd, char letter, va_list *args) {
    bool isLong = (pd.flags & kLongDouble) != 0;
    long double longValue = 0;
    double value = 0;
    if (isLong) {
        longValue = va_arg(*args, long double);
    } else {
        value = va_arg(*args, double);
    }
    if ((letter == 'g' || letter == 'G') && pd.precision == 0) pd.precision = 1;
    FloatWork fw{};
    int precision = pd.precision < 0 ? 6 : pd.precision;
    if (precision > (isLong ? kLongDoublePrecisionMax : kFloatPrecisionMax)) return;
    int64_t capacity = int64_t{precision} + (isLong ? kLongDoubleSlack : kFloatSlack);
    if (pd.width > capacity) capacity = int64_t{pd.width} + 2;
    // The platform reports no length above INT32_MAX.
    if (capacity > INT32_MAX) return;
    fw.textCapacity = static_cast<int>(capacity);
    char *text = pd.workBuffer;
    if (fw.textCapacity > kWorkSize) {
        fw.textAllocated = static_cast<char *>(malloc(static_cast<size_t>(fw.textCapacity)));
        if (fw.textAllocated == nullptr) return;
        text = fw.textAllocated;
    }
    BuildFloatFormat(pd, letter, precision, fw.floatFormat);
    int n = isLong ? SecFormatFloat(text, fw.floatFormat, longValue)
                   : SecFormatFloat(text, fw.floatFormat, value);
    if (n >= 0 && n < fw.textCapacity) PutRun(out, text, static_cast<size_t>(n));
    free(fw.textAllocated);
}

// The conversion of a type letter, then its emission.
void Convert(Output &out, PrintDirective &pd, char letter, va_list *args) {
    switch (letter) {
        case 'c':
        case 'C':
            ConvertChar(pd, letter == 'C', args);
            break;
        case 's':
        case 'S':
            // A %s whose flags and size letters change nothing goes out whole,
            // as the plain %s does. No paired benchmark row comes here, yet
            // without this branch the compiler lays out the plain path's %s
            // otherwise: the "%s %s %d" row took 9.5 ns instead of 9.0 (0.236
            // of the C library's time instead of 0.223) in runs side by side.
            if (letter == 's' && (pd.flags & (kLong | kWide)) == 0 && pd.width == 0 &&
                pd.precision < 0) {
                const char *text = va_arg(*args, const char *);
                PutString(out, text != nullptr ? text : kNarrowNull);
                return;
            }
            ConvertString(pd, letter == 'S', args);
            break;
        case 'd':
        case 'i':
            pd.flags |= kSigned;
            pd.radix = 10;
            pd.digits = kLowerDigits;
            ConvertInteger(out, pd, args);
            return;
        case 'u':
            pd.radix = 10;
            pd.digits = kLowerDigits;
            ConvertInteger(out, pd, args);
            return;
        case 'o':
            pd.radix = 8;
            pd.digits = kLowerDigits;
            if ((pd.flags & kAlternate) != 0) pd.flags |= kOctalZero;
            ConvertInteger(out, pd, args);
            return;
        case 'x':
        case 'X':
            pd.radix = 16;
            pd.digits = letter == 'x' ? kLowerDigits : kUpperDigits;
            if ((pd.flags & kAlternate) != 0) {
                pd.prefix[0] = '0';
                pd.prefix[1] = pd.digits[16];
                pd.prefixLen = 2;
            }
            ConvertInteger(out, pd, args);
            return;
        case 'p':
            pd.radix = 16;
            pd.digits = kLowerDigits;
            pd.precision = 0;
            pd.flags |= kPointer | kInt64 | kAlternate;
            pd.prefix[0] = '0';
            pd.prefix[1] = 'x';
            pd.prefixLen = 2;
            ConvertInteger(out, pd, args);
            return;
        default:  // e, E, f, F, g, G: the platform applies width and flags itself
            ConvertFloat(out, pd, letter, args);
            return;
    }
    PutField(out, pd);
}

// ---------------------------------------------------------------- directive

inline void StartDirective(PrintDirective &pd) {
    pd.textLen = 0;
    pd.textIsWide = 0;
    pd.flags = 0;
    pd.width = 0;
    pd.precision = -1;
    pd.prefixLen = 0;
}

inline void AddFlag(PrintDirective &pd, char c) {
    switch (c) {
        case '+':
            pd.flags |= kPlus;
            break;
        case ' ':
            pd.flags |= kSpace;
            break;
        case '-':
            pd.flags |= kLeft;
            break;
        case '0':
            pd.flags |= kZero;
            break;
        default:
            pd.flags |= kAlternate;
            break;  // '#'
    }
}

// A width character; false when the width is out of bounds.
inline bool AddWidth(PrintDirective &pd, char c, bool continues, va_list *args) {
    if (c == '*') {
        int w = va_arg(*args, int);
        if (w < 0) {
            if (w < -kStarMax) return false;
            pd.flags |= kLeft;
            w = -w;
        }
        pd.width = w;
        return true;
    }
    if (!continues) pd.width = 0;
    if (pd.width > kNumberDigitMax) return false;
    pd.width = pd.width * 10 + (c - '0');
    return true;
}

// A precision character; false when the precision is out of bounds.
inline bool AddPrecision(PrintDirective &pd, char c, va_list *args) {
    if (c == '*') {
        int p = va_arg(*args, int);
        if (p > kStarMax) return false;
        pd.precision = p < 0 ? -1 : p;
        return true;
    }
    if (pd.precision > kNumberDigitMax) return false;
    // Digits after a negative '*' precision leave it at none given.
    if (pd.precision >= 0) pd.precision = pd.precision * 10 + (c - '0');
    return true;
}

inline bool IsIntegerLetter(char c) {
    return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X';
}

// A size character at *f; may consume the characters after it. Returns the
// state to go on in: size, or ordinary for an I that turned out to be text.
inline unsigned char AddSize(Output &out, PrintDirective &pd, const char *&f) {
    switch (*f) {
        case 'h':
            if (f[1] == 'h') {
                pd.flags |= kChar;
                ++f;
            } else {
                pd.flags |= kShort;
            }
            break;
        case 'l':
            if (f[1] == 'l') {
                pd.flags |= kLongLong;
                ++f;
            } else {
                pd.flags |= kLong;
            }
            break;
        case 'L':
        case 'q':
            pd.flags |= kLongDouble | kLongLong;
            break;
        case 'j':
            pd.flags |= kIntmax;
            break;
        case 't':
            pd.flags |= kPtrdiff;
            break;
        case 'z':
        case 'Z':
            pd.flags |= kSizeT;
            break;
        case 'w':
            pd.flags |= kWide;
            break;
        case 'I':
            pd.flags |= kInt64;
            if (f[1] == '6' && f[2] == '4') {
                f += 2;
            } else if (f[1] == '3' && f[2] == '2') {
                f += 2;
                pd.flags &= ~kInt64;
            } else if (!IsIntegerLetter(f[1])) {
                PutChar(out, 'I');
                return kOrdinary;
            }
            break;
        default:
            break;  // N
    }
    return kSize;
}

// Result of a finished run: the count, a truncation or a failure.
int Finish(char *dest, size_t size, Output out) {
    if (out.status == kGoing && out.cursor != out.end) {
        *out.cursor = '\0';
        return static_cast<int>(out.cursor - dest);
    }
    // Out of room: a store did not fit, or the output filled every byte.
    if (out.status != kBroken) {
        dest[size - 1] = '\0';
        return kTruncated;
    }
    dest[0] = '\0';
    return -1;
}

}  // namespace

extern "C" int SecFormatFloat(char *buffer, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

extern "C" int SecFormat(char *dest, size_t size, const char *format, va_list *args) {
    Output out{dest, dest + size, kGoing};
    PrintDirective pd;
    unsigned char state = kOrdinary;
    const char *f = format;
    while (!Failed(out)) {
        // Between directives (see BetweenDirectivesAsTable).
        while (*f != '\0' && !Failed(out)) {
            if (*f != '%') {
                f = PutText(out, f);
                state = kOrdinary;
            } else if (IsPlainLetter(f[1])) {
                PutPlainConversion(out, f[1], args);
                f += 2;
                state = kType;
            } else {
                break;
            }
        }
        if (*f == '\0' || Failed(out)) break;
        // A directive: the tables drive it up to its type letter. It works on
        // a copy of the output, so that the plain path's stays in registers.
        Output o = out;
        StartDirective(pd);
        state = kPercent;
        ++f;
        while (*f != '\0' && state != kOrdinary && state != kType) {
            unsigned char previous = state;
            state = kNextState[ClassOf(*f)][state];
            switch (state) {
                case kOrdinary:  // the second '%' of "%%"
                    PutChar(o, *f++);
                    break;
                case kFlag:
                    AddFlag(pd, *f++);
                    break;
                case kWidth:
                    if (!AddWidth(pd, *f++, previous == kWidth, args)) o.status = kBroken;
                    break;
                case kDot:
                    pd.precision = 0;
                    ++f;
                    break;
                case kPrecision:
                    if (!AddPrecision(pd, *f++, args)) o.status = kBroken;
                    break;
                case kSize:
                    state = AddSize(o, pd, f);
                    ++f;
                    break;
                case kType:
                    Convert(o, pd, *f++, args);
                    break;
                default:  // invalid
                    o.status = kBroken;
                    break;
            }
            if (Failed(o)) break;
        }
        out = o;
    }
    // A format that ends inside a directive.
    if (!Failed(out) && state != kOrdinary && state != kType) out.status = kBroken;
    return Finish(dest, size, out);
}

extern "C" int SecVsnprintfImpl(char *dest, size_t size, const char *format, va_list argList) {
    // The formatters check these; a direct caller gets the same refusal.
    if (dest == nullptr || size == 0 || size > CHARGER_BOUNDED_MAX) return -1;
    if (format == nullptr) {
        dest[0] = '\0';
        return -1;
    }
    va_list args;
    va_copy(args, argList);
    int n = SecFormat(dest, size, format, &args);
    va_end(args);
    return n;
}
