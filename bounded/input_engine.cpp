// The formatted input engine: reads characters from a string or a file
// stream and stores the fields of a format into destinations whose sizes the
// caller passes beside them. This file holds the source layer and the
// directive driver; the conversions of digits and floating text into values
// are in input_number.h and input_number.cpp.
#include "bounded/input_engine.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "bounded/input_number.h"
#include "bounded/multibyte.h"

static_assert(sizeof(wchar_t) == 4, "wide destinations hold 32-bit characters");

namespace {

using namespace sec_input;

// What one directive did: ended the run, converted a field, or matched a
// literal letter (which does not count as a completed conversion).
enum Step { kStop, kConverted, kMatched };

// Conversion letters are told apart in lower case, with this bit set; it
// turns the '[' of a set into '{', so a '{' written as such must be told
// from a set by the letter as written.
constexpr int kLowerCase = 0x20;
constexpr int kSetLetter = '[' | kLowerCase;

// Counters of one run.
struct Run {
    int assigned;
    int done;
    int formatError;
    int argumentError;
};

// Space or 9 to 13; false for -1.
struct SpaceTable {
    bool space[257];
};

constexpr SpaceTable MakeSpaceTable() {
    SpaceTable t{};
    t.space[' ' + 1] = true;
    for (int c = 9; c <= 13; ++c) t.space[c + 1] = true;
    return t;
}

constexpr SpaceTable kSpace = MakeSpaceTable();

// Most characters lie above the blank and are told apart without the table.
inline bool IsSpace(int ch) { return ch <= ' ' && kSpace.space[ch + 1]; }

inline bool CountUp(int *n) {
    if (*n == INT_MAX) return false;
    ++*n;
    return true;
}

// Reading for a source kind known at compile time: a string source inline,
// the file sources through SecGetChar.
template <bool kFile>
SEC_INLINE int GetChar(ScanSource *stream, int64_t *counter) {
    if constexpr (kFile) {
        return SecGetChar(stream, counter);
    } else {
        ++*counter;
        if (stream->remaining > 0) {
            --stream->remaining;
            return static_cast<unsigned char>(*stream->cursor++);
        }
        stream->remaining = -1;
        return -1;
    }
}

template <bool kFile>
SEC_INLINE void UnGetChar(int ch, ScanSource *stream, int64_t *counter) {
    if constexpr (kFile) {
        SecUnGetChar(ch, stream, counter);
    } else {
        --*counter;
        if (ch == -1) return;
        --stream->cursor;
        ++stream->remaining;
    }
}

// Skips white space and returns the first other character, taken from the
// source, or -1 at the end; as GetChar in a loop would, a string source is
// run over directly.
template <bool kFile>
SEC_INLINE int TakeNonSpace(ScanSource *stream, int64_t *counter) {
    if constexpr (kFile) {
        int ch;
        do {
            ch = GetChar<true>(stream, counter);
        } while (IsSpace(ch));
        return ch;
    } else {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(stream->cursor);
        const int left = stream->remaining;  // -1 once the end has been read
        int i = 0;
        while (i < left && IsSpace(p[i])) ++i;
        *counter += i + 1;
        if (i >= left) {
            stream->cursor += i;
            stream->remaining = -1;
            return -1;
        }
        stream->cursor += i + 1;
        stream->remaining = left - i - 1;
        return p[i];
    }
}

// First fill of a block source: position, allocation and byte-order mark.
// Returns false when the source fell back to single characters or has no block.
bool SetUpBlock(ScanSource *stream) {
    long position = ftell(stream->file);
    if (position < 0) {
        stream->mode = kScanFileChars;
        return false;
    }
    stream->startPosition = position;
    stream->taken = 0;
    stream->remaining = 0;
    stream->block = static_cast<char *>(malloc(kScanBlockAlloc));
    if (stream->block == nullptr) return false;
    if (position == 0) {
        size_t n = fread(stream->block, 1, 3, stream->file);
        if (n == 3 && memcmp(stream->block, "\xEF\xBB\xBF", 3) == 0) {
            n = 0;
            stream->startPosition = 3;  // handed-out characters begin behind the mark
        }
        stream->remaining = static_cast<int>(n);
    }
    return true;
}

__attribute__((noinline)) int GetCharFromFile(ScanSource *stream) {
    if (stream->mode & kScanFileChars) return fgetc(stream->file);
    if (stream->remaining == 0) {
        if (stream->block == nullptr && !SetUpBlock(stream)) {
            if (stream->mode & kScanFileChars) return fgetc(stream->file);
            stream->remaining = -1;  // no block: the input has ended
            return -1;
        }
        size_t n = fread(stream->block + stream->remaining, 1, kScanBlockSize, stream->file);
        stream->cursor = stream->block;
        stream->mode |= kScanBlockFilled;
        stream->remaining += static_cast<int>(n);
        stream->block[stream->remaining] = 0;
    }
    if (stream->remaining > 0) {
        --stream->remaining;
        ++stream->taken;
        return static_cast<unsigned char>(*stream->cursor++);
    }
    stream->remaining = -1;
    return -1;
}

// Gives back to the file what was read ahead and not used, and clears the
// block so that no state survives the run.
void ReleaseSource(ScanSource *stream) {
    if (!(stream->mode & kScanFileBlock)) return;
    if (stream->block != nullptr) {
        if (stream->remaining > 0 || !feof(stream->file)) {
            off_t target =
                static_cast<off_t>(stream->startPosition + (stream->taken > 0 ? stream->taken : 0));
            fseeko(stream->file, target, SEEK_SET);
        } else {
            stream->block[0] = 0;
        }
        free(stream->block);
    }
    stream->block = nullptr;
    stream->cursor = nullptr;
    stream->remaining = 0;
    stream->taken = 0;
    stream->startPosition = 0;
    stream->mode &= ~kScanBlockFilled;
}

bool SourceUsable(const ScanSource *stream) {
    if (stream == nullptr) return false;
    if (stream->mode & (kScanFileBlock | kScanFileChars)) return stream->file != nullptr;
    return stream->cursor != nullptr || stream->remaining <= 0;
}

SEC_INLINE void ResetDirective(ScanDirective *conv) {
    conv->value64 = 0;
    conv->value = 0;
    conv->sizeClass = kScanSizeInt;
    conv->is64 = 0;
    conv->negative = 0;
    conv->overflow = 0;
    conv->dest = nullptr;
    conv->destRoom = 0;
    conv->width = 0;
    conv->widthGiven = 0;
    conv->letter = 0;
    conv->writtenLetter = 0;
    conv->elementKind = kScanElementUndecided;
    conv->suppress = 0;
}

// Characters that may stand between '%' and the conversion letter.
struct FlagTable {
    bool flag[256];
};

constexpr FlagTable MakeFlagTable() {
    FlagTable t{};
    for (const char *c = "0123456789*hlLjqtzwFNI"; *c != 0; ++c)
        t.flag[static_cast<unsigned char>(*c)] = true;
    return t;
}

constexpr FlagTable kFlags = MakeFlagTable();

SEC_INLINE int DecodeFlags(const unsigned char **format, ScanDirective *conv) {
    const unsigned char *p = *format;
    for (; kFlags.flag[*p]; ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (digit <= 9u) {
            if (conv->width > kScanWidthMax) return -1;
            conv->width = conv->width * 10 + static_cast<int>(digit);
            conv->widthGiven = 1;
            continue;
        }
        switch (*p) {
            case '*':
                conv->suppress = 1;
                continue;
            case 'h':
                conv->elementKind = kScanElementNarrow;
                if (conv->sizeClass > kScanSizeChar) --conv->sizeClass;
                continue;
            case 'l':
                conv->is64 = 1;
                if (p[1] == 'l') {
                    ++p;
                    conv->sizeClass = kScanSizeLongLong;
                } else {
                    conv->sizeClass = kScanSizeLong;
                    conv->elementKind = kScanElementWide;
                }
                continue;
            case 'L':
            case 'j':
            case 'q':
            case 't':
            case 'z':
                conv->sizeClass = kScanSizeLongLong;
                conv->is64 = 1;
                continue;
            case 'w':
                conv->elementKind = kScanElementWide;
                continue;
            case 'F':
            case 'N':
                continue;
            case 'I':
                if (p[1] == '6' && p[2] == '4') {
                    p += 2;
                    conv->is64 = 1;
                    continue;
                }
                if (p[1] == '3' && p[2] == '2') {
                    p += 2;
                    continue;
                }
                conv->is64 = 1;
                if (p[1] != 0 && strchr("diouxX", p[1]) != nullptr) continue;
                break;  // the I itself is the conversion letter
            default:
                break;
        }
        break;
    }
    if (conv->elementKind == kScanElementUndecided) {
        conv->elementKind = (*p == 'C' || *p == 'S') ? kScanElementWide : kScanElementNarrow;
    }
    *format = p;
    return 0;
}

// The digits behind the first one of a string source, run over the string
// directly; source and directive end up as the character loop of
// InputNumberDigital would leave them (v is below the base on entry). Through
// that loop instead, the paired benchmark's "%d %d %d" row took 20.6 ns
// instead of 17.5 (0.314 of the C library's time instead of 0.265), in runs
// side by side.
SEC_INLINE void StringDigits(ScanSource *stream, ScanDirective *conv, unsigned base, uint64_t *v,
                             int *overflow) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(stream->cursor);
    const int left = stream->remaining;  // the first digit was taken: 0 or more
    const int limit = conv->widthGiven && conv->width < left ? conv->width : left;
    int j = 0;
    if (base == 10) {
        // The first digit and 18 more stay below 10^19, which 64 bits hold:
        // those 18 are added without the overflow checks.
        const int quick = limit < 18 ? limit : 18;
        for (unsigned digit; j < quick && (digit = DigitOf(p[j])) < 10; ++j) *v = *v * 10 + digit;
    }
    for (unsigned digit; j < limit && (digit = DigitOf(p[j])) < base; ++j) {
        AddDigit(base, v, overflow, digit);
    }
    stream->cursor += j;
    conv->consumed += j;  // a character after the digits is read and given back
    if (conv->widthGiven && (conv->width -= j) == 0) {
        conv->ch = j > 0 ? p[j - 1] : conv->ch;  // the width ended the field: nothing more read
        stream->remaining = left - j;
    } else if (j < left) {
        conv->ch = p[j];
        stream->remaining = left - j;
    } else {
        conv->ch = -1;
        stream->remaining = -1;
    }
}

template <bool kFile>
SEC_INLINE int InputNumberDigital(ScanSource *stream, ScanDirective *conv) {
    const unsigned base = (conv->letter == 'x' || conv->letter == 'p') ? 16
                          : conv->letter == 'o'                        ? 8
                                                                       : 10;
    uint64_t v = conv->is64 ? conv->value64 : conv->value;
    int overflow = conv->overflow;
    bool any = false;
    for (;;) {
        const unsigned digit = DigitOf(conv->ch);
        if (digit >= base) {
            UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
            break;
        }
        AddDigit(base, &v, &overflow, digit);
        any = true;
        if (conv->widthGiven && --conv->width == 0) break;
        if constexpr (!kFile) {
            StringDigits(stream, conv, base, &v, &overflow);
            break;
        }
        conv->ch = GetChar<kFile>(stream, &conv->consumed);
    }
    if (conv->is64) {
        conv->value64 = v;
    } else {
        conv->value = v;
    }
    conv->overflow = overflow;
    if (!any) return -1;
    Finish(conv);
    return 0;
}

template <bool kFile>
SEC_INLINE Step ScanInteger(ScanSource *stream, ScanDirective *conv, va_list *ap, Run *run) {
    if (conv->letter == 'p') {
        conv->sizeClass = kScanSizeInt;
        conv->is64 = 1;
    }
    if (conv->ch == '+' || conv->ch == '-') {
        conv->negative = conv->ch == '-';
        if (conv->widthGiven && --conv->width == 0) return kStop;
        conv->ch = GetChar<kFile>(stream, &conv->consumed);
    }
    if (conv->writtenLetter == 'x' || conv->writtenLetter == 'i') {
        if (conv->ch == '0') {
            conv->ch = GetChar<kFile>(stream, &conv->consumed);
            if (conv->ch == 'x' || conv->ch == 'X') {
                conv->letter = 'x';
                conv->ch = GetChar<kFile>(stream, &conv->consumed);
                if (conv->widthGiven) {
                    if (conv->width < 3) return kStop;
                    conv->width -= 2;
                }
            } else {
                if (conv->writtenLetter == 'i') conv->letter = 'o';
                UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
                conv->ch = '0';  // the zero is the first digit
            }
        } else if (conv->writtenLetter == 'i') {
            conv->letter = 'd';
        }
    }
    if (InputNumberDigital<kFile>(stream, conv) != 0) return kStop;
    if (conv->suppress) return kConverted;
    void *dest = va_arg(*ap, void *);
    if (dest == nullptr) {
        run->argumentError = 1;
        return kStop;
    }
    StoreInteger(dest, conv->sizeClass, conv->is64, conv->is64 ? conv->value64 : conv->value);
    return CountUp(&run->assigned) ? kConverted : kStop;
}

Step ScanCount(ScanDirective *conv, va_list *ap, Run *run) {
    if (conv->suppress) return kConverted;
    void *dest = va_arg(*ap, void *);
    if (dest == nullptr) {
        run->argumentError = 1;
        return kStop;
    }
    conv->is64 = 0;
    StoreInteger(dest, conv->sizeClass, 0, static_cast<uint64_t>(conv->consumed));
    return kConverted;
}

// Takes conv->ch into a floating field (appending `as` when keep) at the cost
// of one width unit; the next character is read only while width remains,
// else *pending turns false. False when the text cannot grow.
template <bool kFile>
SEC_INLINE bool FloatTake(ScanSource *stream, ScanDirective *conv, FloatText *ft, bool *pending,
                          bool keep, char as) {
    if (keep && SecUpdateFloatString(as, ft) != 0) return false;
    if (conv->widthGiven && --conv->width == 0) {
        *pending = false;
    } else {
        conv->ch = GetChar<kFile>(stream, &conv->consumed);
    }
    return true;
}

// Whether the field may take conv->ch: it has been read and width remains.
SEC_INLINE bool FloatRoom(const ScanDirective *conv, bool pending) {
    return pending && (!conv->widthGiven || conv->width > 0);
}

SEC_INLINE bool IsDecimal(int ch) { return static_cast<unsigned>(ch - '0') <= 9u; }

template <bool kFile>
SEC_INLINE Step ScanFloat(ScanSource *stream, ScanDirective *conv, FloatText *ft, va_list *ap,
                          Run *run) {
    if (ft->text == nullptr) {
        ft->capacity = kScanFloatLocal;
        ft->text = ft->local;
        ft->allocated = nullptr;
    }
    ft->used = 0;
    bool pending = true;  // conv->ch has been read but is not part of the field yet
    if (conv->ch == '+' || conv->ch == '-') {
        if (conv->ch == '-' && SecUpdateFloatString('-', ft) != 0) return kStop;
        if (conv->widthGiven) --conv->width;
        conv->ch = GetChar<kFile>(stream, &conv->consumed);
    }
    int digits = 0;
    while (FloatRoom(conv, pending) && IsDecimal(conv->ch)) {
        if (!FloatTake<kFile>(stream, conv, ft, &pending, true, static_cast<char>(conv->ch)))
            return kStop;
        ++digits;
    }
    if (FloatRoom(conv, pending) && conv->ch == '.') {
        if (!FloatTake<kFile>(stream, conv, ft, &pending, true, '.')) return kStop;
        while (FloatRoom(conv, pending) && IsDecimal(conv->ch)) {
            if (!FloatTake<kFile>(stream, conv, ft, &pending, true, static_cast<char>(conv->ch)))
                return kStop;
            ++digits;
        }
    }
    if (digits > 0 && FloatRoom(conv, pending) && (conv->ch == 'e' || conv->ch == 'E')) {
        if (!FloatTake<kFile>(stream, conv, ft, &pending, true, 'e')) return kStop;
        if (FloatRoom(conv, pending) && (conv->ch == '+' || conv->ch == '-')) {
            if (!FloatTake<kFile>(stream, conv, ft, &pending, conv->ch == '-', '-')) return kStop;
        }
        while (FloatRoom(conv, pending) && IsDecimal(conv->ch)) {
            if (!FloatTake<kFile>(stream, conv, ft, &pending, true, static_cast<char>(conv->ch)))
                return kStop;
        }
    }
    if (pending) UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
    ft->text[ft->used] = 0;
    if (digits == 0) return kStop;
    if (conv->suppress) return kConverted;
    void *dest = va_arg(*ap, void *);
    if (dest == nullptr) {
        run->argumentError = 1;
        return kStop;
    }
    StoreFloat(dest, conv->sizeClass, ft->text);
    return CountUp(&run->assigned) ? kConverted : kStop;
}

// Set of a %[ directive: one bit per byte value; invert is 0 or 0xFF.
struct ScanSet {
    unsigned char bits[32];
    unsigned char invert;

    void Add(unsigned c) {
        bits[c >> 3] = static_cast<unsigned char>(bits[c >> 3] | (1u << (c & 7)));
    }
    bool Accepts(int c) const { return (((bits[c >> 3] ^ invert) >> (c & 7)) & 1u) != 0; }
};

// Parses the set whose '[' open points at; returns the closing ']', or null
// when the format ends first. (The format position stays with the caller, in
// a register.)
const unsigned char *ParseSet(const unsigned char *open, ScanSet *set) {
    memset(set, 0, sizeof *set);
    const unsigned char *p = open + 1;
    if (*p == '^') {
        set->invert = 0xFF;
        ++p;
    }
    int previous = -1;  // last member that may open a range
    if (*p == ']') {
        set->Add(']');
        previous = ']';
        ++p;
    }
    while (*p != 0 && *p != ']') {
        if (*p == '-' && previous >= 0 && p[1] != ']' && p[1] != 0) {
            unsigned next = p[1];
            if (static_cast<unsigned>(previous) < next) {
                for (unsigned c = static_cast<unsigned>(previous); c <= next; ++c) set->Add(c);
            } else {
                set->Add('-');
                set->Add(next);
            }
            previous = -1;
            p += 2;
            continue;
        }
        set->Add(*p);
        previous = *p;
        ++p;
    }
    return *p == 0 ? nullptr : p;
}

// The wide character that starts with byte c; further bytes of a multibyte
// character are read from the source and not given back.
template <bool kFile>
SEC_INLINE wchar_t WideFrom(int c, ScanSource *stream, ScanDirective *conv) {
    char bytes[7] = {static_cast<char>(c), 0, 0, 0, 0, 0, 0};
    wchar_t wc = L'?';
    // Always the whole zero-padded buffer: a sequence that is still incomplete
    // then fails outright instead of leaving the conversion state half-way.
    if (c < 0x80) return SecMbtowc(&wc, bytes, sizeof bytes) > 0 ? wc : L'?';
    const size_t maxLength = MB_CUR_MAX;
    for (size_t n = 1;; ++n) {
        if (n > 5 || n >= maxLength) return L'?';
        int next = GetChar<kFile>(stream, &conv->consumed);
        if (next == -1) {
            UnGetChar<kFile>(next, stream, &conv->consumed);
            return L'?';
        }
        bytes[n] = static_cast<char>(next);
        bytes[n + 1] = 0;
        if (SecMbtowc(&wc, bytes, sizeof bytes) >= 1) return wc;
    }
}

// One zero element: a byte, or a 32-bit character (fixed-size stores; a
// variable-length fill costs more than the whole field).
inline void ZeroElement(void *p, bool wide) {
    if (wide) {
        const wchar_t zero = 0;
        memcpy(p, &zero, sizeof zero);
    } else {
        *static_cast<unsigned char *>(p) = 0;
    }
}

// How the characters of a %s, %c or %[ field ended.
enum FieldEnd { kFieldEmpty, kFieldFilled, kFieldTooLong };

// The field loop for a string source and a narrow destination, run over the
// string directly. It leaves source, directive and destination as the
// character-by-character loop of AnyField would. Through AnyField instead,
// the paired benchmark's "%s %s" row took 17.2 ns instead of 13.3 (0.44 of
// the C library's time instead of 0.35), in runs side by side.
template <typename Accept>
SEC_INLINE FieldEnd NarrowStringField(ScanSource *stream, ScanDirective *conv, unsigned char **outp,
                                      Accept accept) {
    // conv->ch (never the end here) is given back: the run starts with it.
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(stream->cursor) - 1;
    // A count of -1 (the end already met) leaves nothing behind conv->ch either.
    const size_t available = static_cast<size_t>(stream->remaining > 0 ? stream->remaining : 0) + 1;
    const bool limited = conv->widthGiven != 0;
    const size_t limit =
        (limited && static_cast<size_t>(conv->width) < available) ? conv->width : available;
    size_t n = 0;
    FieldEnd end = kFieldFilled;
    size_t used;  // characters taken from the source
    if (conv->suppress) {
        while (n < limit && accept(cursor[n])) ++n;
        used = n;
    } else {
        // Copy while the destination has room, then look at one more.
        const size_t fits = limit < conv->destRoom ? limit : static_cast<size_t>(conv->destRoom);
        unsigned char *out = *outp;
        for (; n < fits; ++n) {
            const unsigned char c = cursor[n];
            if (!accept(c)) break;
            out[n] = c;
        }
        used = n;
        if (n == fits && n < limit && accept(cursor[n])) {  // too long: the next one is read
            used = n + 1;
            end = kFieldTooLong;
        }
        *outp = out + n;
        conv->destRoom -= n;
    }
    if (used == 0) end = kFieldEmpty;
    if (limited) conv->width -= static_cast<int>(used);
    conv->consumed += static_cast<int64_t>(used) - 1;
    if (end == kFieldTooLong || (limited && conv->width == 0)) {
        conv->ch = cursor[used - 1];  // the last character read
    } else if (used == available) {
        conv->ch = -1;  // the end was read and given back
        stream->cursor = const_cast<char *>(reinterpret_cast<const char *>(cursor + used));
        stream->remaining = -1;
        return end;
    } else {
        conv->ch = cursor[used];  // read, refused and given back
    }
    stream->cursor = const_cast<char *>(reinterpret_cast<const char *>(cursor + used));
    stream->remaining = static_cast<int>(available - used);
    return end;
}

// The field loop for every other source and for wide destinations; accept
// tells the characters of the field.
template <bool kFile, typename Accept>
SEC_INLINE FieldEnd AnyField(ScanSource *stream, ScanDirective *conv, unsigned char **outp,
                             Accept accept) {
    const size_t elementSize = conv->elementKind == kScanElementWide ? sizeof(wchar_t) : 1;
    unsigned char *out = *outp;
    FieldEnd end = kFieldEmpty;
    UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
    for (;;) {
        if (conv->widthGiven) {
            if (conv->width == 0) break;
            --conv->width;
        }
        conv->ch = GetChar<kFile>(stream, &conv->consumed);
        if (conv->ch == -1) {
            UnGetChar<kFile>(conv->ch, stream, &conv->consumed);  // the end is no character for %n
            break;
        }
        if (!accept(conv->ch)) {
            UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
            break;
        }
        end = kFieldFilled;
        if (conv->suppress) continue;
        if (conv->destRoom == 0) {
            end = kFieldTooLong;
            break;
        }
        if (elementSize != 1) {
            wchar_t wc = WideFrom<kFile>(conv->ch, stream, conv);
            memcpy(out, &wc, sizeof wc);
        } else {
            *out = static_cast<unsigned char>(conv->ch);
        }
        out += elementSize;
        --conv->destRoom;
    }
    *outp = out;
    return end;
}

template <bool kFile>
SEC_INLINE Step ScanText(ScanSource *stream, ScanDirective *conv, const unsigned char **format,
                         va_list *ap, Run *run) {
    const int written = **format;
    const bool wide = conv->elementKind == kScanElementWide;
    if (!conv->suppress) {
        conv->dest = va_arg(*ap, void *);
        if (conv->dest == nullptr) {
            run->argumentError = 1;
            return kStop;
        }
        unsigned int size = va_arg(*ap, unsigned int);
        if (size == 0 || size > (wide ? CHARGER_BOUNDED_WIDE_MAX : CHARGER_BOUNDED_MAX))
            return kStop;
        conv->destRoom = size;
    }
    if (conv->letter == 'c') {
        if (!conv->widthGiven) {
            conv->width = 1;
            conv->widthGiven = 1;
        }
    } else if (!conv->suppress) {
        --conv->destRoom;  // room for the terminator
    }
    ScanSet set;
    if (conv->letter == kSetLetter) {
        if (written == kSetLetter) return kStop;  // "%{" is no set
        const unsigned char *close = ParseSet(*format, &set);
        if (close == nullptr) {
            if (!conv->suppress) ZeroElement(conv->dest, wide);
            return kStop;
        }
        *format = close;
    }
    unsigned char *out = static_cast<unsigned char *>(conv->dest);
    FieldEnd end;
    if (!kFile && !wide) {
        if (conv->letter == 'c') {
            end = NarrowStringField(stream, conv, &out, [](int) { return true; });
        } else if (conv->letter == 's') {
            end = NarrowStringField(stream, conv, &out, [](int c) { return !IsSpace(c); });
        } else {
            end = NarrowStringField(stream, conv, &out, [&set](int c) { return set.Accepts(c); });
        }
    } else if (conv->letter == 'c') {
        end = AnyField<kFile>(stream, conv, &out, [](int) { return true; });
    } else if (conv->letter == 's') {
        end = AnyField<kFile>(stream, conv, &out, [](int c) { return !IsSpace(c); });
    } else {
        end = AnyField<kFile>(stream, conv, &out, [&set](int c) { return set.Accepts(c); });
    }
    if (end == kFieldTooLong) {
        ZeroElement(conv->dest, wide);  // a field longer than its destination
        return kStop;
    }
    if (end == kFieldEmpty) return kStop;
    if (conv->suppress) return kConverted;
    if (conv->letter != 'c') ZeroElement(out, wide);
    return CountUp(&run->assigned) ? kConverted : kStop;
}

// One directive from the conversion letter *format points at.
template <bool kFile>
SEC_INLINE Step ScanOne(ScanSource *stream, ScanDirective *conv, const unsigned char **format,
                        va_list *ap, FloatText *ft, Run *run) {
    const int written = **format;
    conv->letter = conv->writtenLetter = written | kLowerCase;
    if (conv->letter != 'n') {
        if (written == 'c' || written == 'C' || written == '[' || written == kSetLetter) {
            conv->ch = GetChar<kFile>(stream, &conv->consumed);
        } else {
            conv->ch = TakeNonSpace<kFile>(stream, &conv->consumed);
        }
        if (conv->ch == -1) return kStop;
    }
    switch (conv->letter) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'p':
            return ScanInteger<kFile>(stream, conv, ap, run);
        case 'n':
            return ScanCount(conv, ap, run);
        case 'e':
        case 'f':
        case 'g':
            return ScanFloat<kFile>(stream, conv, ft, ap, run);
        case 's':
        case 'c':
        case kSetLetter:
            return ScanText<kFile>(stream, conv, format, ap, run);
        default:
            // A letter that is no conversion matches itself; the format's end never does.
            if (written != 0 && conv->ch == written) return kMatched;
            UnGetChar<kFile>(conv->ch, stream, &conv->consumed);
            run->formatError = 1;
            return kStop;
    }
}

// %s, %d and %u with nothing between '%' and the letter, the charger code's
// conversions, need no decoding and no dispatch on the letter: the directive
// is what ResetDirective and DecodeFlags leave for them, and the field is
// the one ScanOne takes. Through DecodeFlags and ScanOne instead, the paired
// benchmark's rows took 18.3 ns instead of 13.0 for "%s %s" (0.51 of the C
// library's time instead of 0.36) and 27.4 instead of 16.7 for "%d %d %d"
// (0.42 instead of 0.26), in runs side by side.
template <bool kFile, unsigned char kLetter>
SEC_INLINE Step ScanPlain(ScanSource *stream, ScanDirective *conv, const unsigned char **format,
                          va_list *ap, Run *run) {
    conv->letter = conv->writtenLetter = kLetter;
    conv->elementKind = kScanElementNarrow;
    conv->ch = TakeNonSpace<kFile>(stream, &conv->consumed);
    if (conv->ch == -1) return kStop;
    if constexpr (kLetter == 's') {
        return ScanText<kFile>(stream, conv, format, ap, run);
    } else {
        return ScanInteger<kFile>(stream, conv, ap, run);
    }
}

}  // namespace

extern "C" int SecGetChar(ScanSource *stream, int64_t *counter) {
    ++*counter;
    if (stream->mode & (kScanFileBlock | kScanFileChars)) return GetCharFromFile(stream);
    if (stream->remaining > 0) {
        --stream->remaining;
        return static_cast<unsigned char>(*stream->cursor++);
    }
    stream->remaining = -1;
    return -1;
}

extern "C" void SecUnGetChar(int ch, ScanSource *stream, int64_t *counter) {
    --*counter;
    if (ch == -1) return;
    if (stream->mode & kScanFileChars) {
        ungetc(ch, stream->file);
    } else if (stream->mode & kScanFileBlock) {
        if ((stream->mode & kScanBlockFilled) && stream->cursor > stream->block) {
            --stream->cursor;
            ++stream->remaining;
        }
        if (stream->block != nullptr) --stream->taken;
    } else {
        --stream->cursor;
        ++stream->remaining;
    }
}

extern "C" int SecDecodeScanFlag(const unsigned char **format, ScanDirective *conv) {
    return DecodeFlags(format, conv);
}

extern "C" int SecInputNumberDigital(ScanSource *stream, ScanDirective *conv) {
    return InputNumberDigital<true>(stream, conv);
}

namespace {

template <bool kFile>
SEC_INLINE int InputS(ScanSource *record, const unsigned char *f, va_list *ap) {
    // A string source is read through a local copy whose address never
    // escapes, so that cursor and count can live in registers.
    ScanSource text = {kScanString, record->remaining, record->cursor, nullptr, nullptr, 0, 0};
    ScanSource *stream = kFile ? record : &text;
    Run run = {0, 0, 0, 0};
    ScanDirective conv;
    conv.ch = 0;
    conv.consumed = 0;
    FloatText ft;
    ft.text = nullptr;
    ft.allocated = nullptr;
    ft.capacity = 0;
    ft.used = 0;
    while (*f != 0) {
        if (IsSpace(*f)) {
            conv.ch = TakeNonSpace<kFile>(stream, &conv.consumed);
            if (conv.ch == -1) break;
            UnGetChar<kFile>(conv.ch, stream, &conv.consumed);
            do {
                ++f;
            } while (IsSpace(*f));
            continue;
        }
        if (*f != '%') {
            conv.ch = GetChar<kFile>(stream, &conv.consumed);
            if (conv.ch != *f) {
                UnGetChar<kFile>(conv.ch, stream, &conv.consumed);
                break;
            }
            ++f;
            continue;
        }
        ++f;
        ResetDirective(&conv);
        Step step;
        if (*f == 's') {
            step = ScanPlain<kFile, 's'>(stream, &conv, &f, ap, &run);
        } else if (*f == 'd') {
            step = ScanPlain<kFile, 'd'>(stream, &conv, &f, ap, &run);
        } else if (*f == 'u') {
            step = ScanPlain<kFile, 'u'>(stream, &conv, &f, ap, &run);
        } else {
            if (DecodeFlags(&f, &conv) != 0) {
                run.formatError = 1;
                break;
            }
            if (conv.widthGiven && conv.width == 0) break;
            step = ScanOne<kFile>(stream, &conv, &f, ap, &ft, &run);
        }
        if (step == kStop) break;
        ++f;
        if (step == kMatched) continue;
        if (run.done < INT_MAX) ++run.done;
        // At the end of the input only a directly following %n is still carried out.
        if (conv.ch == -1 && !(f[0] == '%' && f[1] == 'n')) break;
    }
    if (!WipeFloatText(&ft)) run.assigned = 0;
    if constexpr (kFile) {
        ReleaseSource(stream);
    } else {
        record->cursor = text.cursor;
        record->remaining = text.remaining;
    }
    if (conv.ch != -1) {
        return (run.formatError || run.argumentError) ? kScanStoppedWithInput : run.assigned;
    }
    // Input ran out: nothing converted at all is -1.
    return (run.assigned > 0 || run.done > 0) ? run.assigned : -1;
}

}  // namespace

extern "C" int SecInputS(SecFileStream *stream, const char *format, va_list argList) {
    if (!SourceUsable(stream) || format == nullptr) return -1;
    va_list ap;
    va_copy(ap, argList);
    const unsigned char *f = reinterpret_cast<const unsigned char *>(format);
    int result;
    if (stream->mode & (kScanFileBlock | kScanFileChars)) {
        result = InputS<true>(stream, f, &ap);
    } else {
        result = InputS<false>(stream, f, &ap);
    }
    va_end(ap);
    return result;
}

extern "C" int SecScanString(const char *buffer, const char *format, va_list *args) {
    if (buffer == nullptr || format == nullptr) return -1;
    const size_t length = strnlen(buffer, CHARGER_BOUNDED_MAX + 1);
    if (length == 0 || length > CHARGER_BOUNDED_MAX) {
        SecClearDestBuf(buffer, format, *args);
        return -1;
    }
    SecFileStream source = {
        kScanString, static_cast<int>(length), const_cast<char *>(buffer), nullptr, nullptr, 0, 0};
    const int result =
        InputS<false>(&source, reinterpret_cast<const unsigned char *>(format), args);
    return result < 0 ? -1 : result;
}

extern "C" void SecClearDestBuf(const char *buffer, const char *format, va_list argList) {
    if (format == nullptr) return;
    const char *percent = strchr(format, '%');
    if (percent == nullptr) return;
    ScanDirective conv;
    conv.ch = 0;
    conv.consumed = 0;
    ResetDirective(&conv);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(percent + 1);
    if (SecDecodeScanFlag(&p, &conv) != 0 || conv.suppress) return;
    const int letter = *p | kLowerCase;
    if (letter != 'c' && letter != 's') {
        if (*p != '[') return;
        const unsigned char *q = p + 1;
        if (*q == '^') ++q;
        if (*q == ']') ++q;
        if (strchr(reinterpret_cast<const char *>(q), ']') == nullptr) return;
    }
    if (buffer != nullptr && buffer[0] != 0 && letter != 's') return;
    va_list ap;
    va_copy(ap, argList);
    void *dest = va_arg(ap, void *);
    unsigned int size = va_arg(ap, unsigned int);
    va_end(ap);
    if (dest != nullptr && size != 0) ZeroElement(dest, conv.elementKind == kScanElementWide);
}
