// Internal interface of the formatted input engine behind sscanf_s/vsscanf_s.
//
// A caller that wants SecInputS to read a file stream prepares a
// SecFileStream itself: mode kScanFileBlock (block buffer) or kScanFileChars
// (one fgetc per character) and the stream in file, every other field zero.
// The engine owns the block buffer: it is freed, and the record's block state
// cleared, before SecInputS returns, so the same record may be handed in again
// to read on from where the stream now stands.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "charger_bounded.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kScanString = 1,       // a string of `remaining` characters at `cursor`
    kScanFileBlock = 2,    // a file read through the block buffer
    kScanFileChars = 4,    // a file read one fgetc at a time
    kScanBlockFilled = 8,  // the block buffer was filled at least once
};

enum {
    kScanBlockSize = 1024,      // bytes read into the block buffer per fill
    kScanBlockAlloc = 1029,     // block, the three bytes of a byte-order mark, terminator
    kScanFloatLocal = 350,      // floating text held without an allocation
    kScanFloatMax = 214748360,  // largest capacity the floating text may grow to
    kScanWidthMax = 21474836,   // a width above this before one more digit is malformed
};

// sizeClass: the destination of an integer field (and of a floating one:
// float up to kScanSizeInt, double, long double). It starts at kScanSizeInt;
// each h takes one off, down to kScanSizeChar, below which nothing changes.
enum {
    kScanSizeChar = -1,
    kScanSizeShort = 0,
    kScanSizeInt = 1,
    kScanSizeLong = 2,
    kScanSizeLongLong = 3,  // ll and the 64-bit prefixes L, j, q, t, z; long double
};

// elementKind: how a %s, %c or %[ destination holds a character.
enum {
    kScanElementNarrow = -1,    // one byte
    kScanElementUndecided = 0,  // no prefix has said yet; the letter decides
    kScanElementWide = 1,       // one 32-bit wide character
};

// SecInputS result when a format error or a null destination ended the run
// while input remained (an input that ran out gives the count, or -1).
enum { kScanStoppedWithInput = -2 };

// ScanSource: where the characters come from.
struct SecFileStream {
    int mode;               // kScan* bits
    int remaining;          // characters left in the string or the block buffer
    char *cursor;           // next character
    char *block;            // block buffer of kScanBlockAlloc bytes, or null
    FILE *file;             // the stream of the file modes
    int64_t startPosition;  // file offset of the first character handed out
    int64_t taken;          // characters handed out of the block buffer
};
typedef struct SecFileStream ScanSource;

// The directive being processed. ch and consumed live across directives.
typedef struct {
    int ch;                   // last character read, -1 at the end of the input
    int64_t consumed;         // characters taken from the source (for %n)
    uint64_t value64;         // accumulator when is64
    uint64_t value;           // accumulator otherwise
    int sizeClass;            // kScanSize*
    int is64;                 // integer goes to 64 bits through value64
    int negative;             // a '-' was read
    int overflow;             // the digits went beyond 64 bits
    void *dest;               // destination of the current field
    uint64_t destRoom;        // elements still free in a string destination
    int width;                // maximum field width
    int widthGiven;           // a width was written
    int letter;               // lowercase conversion letter; i turns into d, o or x
    int writtenLetter;        // lowercase conversion letter as decoded
    signed char elementKind;  // kScanElement*
    unsigned char suppress;   // '*' was written
} ScanDirective;

// Text of a floating field; starts in `local` and grows on the heap.
typedef struct {
    size_t capacity;
    size_t used;
    char local[kScanFloatLocal];
    char *text;
    char *allocated;
} FloatText;

// vsscanf_s on the caller's own argument list, which it advances.
int SecScanString(const char *buffer, const char *format, va_list *args);

// Next character (0 to 255) or -1 at the end; *counter grows by 1 either way.
int SecGetChar(ScanSource *stream, int64_t *counter);
// Gives ch back to the source (a -1 only undoes the count).
void SecUnGetChar(int ch, ScanSource *stream, int64_t *counter);

// Reads width, size prefixes and '*' after a '%'; *format is left at the
// conversion letter. 0, or -1 for a width that is too large.
int SecDecodeScanFlag(const unsigned char **format, ScanDirective *conv);

// Reads the digits of an integer field from conv->ch on and finishes the
// value; 0 when at least one digit was read, else -1.
int SecInputNumberDigital(ScanSource *stream, ScanDirective *conv);

// Add the digit in conv->ch to value (value64 for the 64 forms), noting overflow.
void SecDecodeNumberHex(ScanDirective *conv);
void SecDecodeNumber64Hex(ScanDirective *conv);
void SecDecodeNumberOctal(ScanDirective *conv);
void SecDecodeNumber64Octal(ScanDirective *conv);
void SecDecodeNumberDecimal(ScanDirective *conv);
void SecDecodeNumber64Decimal(ScanDirective *conv);

// Apply sign and overflow clamping to value (value64).
void SecFinishNumber(ScanDirective *conv);
void SecFinishNumber64(ScanDirective *conv);

// Appends ch to the floating text; 0, or -1 when the text cannot grow.
int SecUpdateFloatString(char ch, FloatText *floatText);

#ifdef __cplusplus
}
#endif
