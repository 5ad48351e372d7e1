// Node primitives: each opens one attribute file through KvOpenNode, makes
// one read or write call and closes it on every path. Failures are logged
// without a tag at priority 6, with the primitive's name first. Codes:
// 0 done, 1 open failed, 2 null argument or failed read, 3 failed write.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KV_NODE_TEXT_SIZE 1024  // bytes one text read delivers at most
#define KV_NODE_RECORD_SIZE 32  // buffer of integer reads and of records written

// Open modes of the write primitives (the values logged in their messages).
#define KV_NODE_WRITE_ONLY 1
#define KV_NODE_READ_WRITE 2

// Reads up to 1024 bytes of path straight into out, without a terminator;
// the bytes after the text keep what they held. An empty node succeeds.
int KvPwrRead(const char *path, char *out);
// KvPwrRead for the long /proc texts; checks path only.
int KvPwrReadLongStr(const char *path, char *out);
// Reads up to 31 bytes and stores their value as atoi reads it: leading
// blanks, an optional sign, digits up to the first other character. A value
// beyond the int range is clamped to INT_MAX or INT_MIN. On failure *value
// keeps what it held.
int KvPwrReadInt(const char *path, int32_t *value);
// When one of the three write primitives below returns 1, errno holds the
// error of the failed open.

// Writes the decimal text of value, opened read-write.
int KvPwrWrite(const char *path, int32_t value);
// Writes data unchanged; mode is KV_NODE_WRITE_ONLY or KV_NODE_READ_WRITE.
int KvPwrWriteStr(const char *path, const char *data, int mode);
// Writes the record "first second number". A record longer than 31
// characters is refused with 3 ("%s snprintf error\n") and nothing is
// written: the node is not even opened.
int KvPwrWriteBuffer(const char *path, const char *first, const char *second, int32_t number,
                     int mode);

// The decimal value of a text of digits 0-9. The empty text gives 0; a text
// with any other character, or whose value exceeds INT_MAX, gives 3 and
// "%s: string error\n". *isNumber (may be null) is 1 only for a text of
// digits whose value was returned, 0 for every non-number (empty included).
// A null text counts as a non-number.
int32_t KvConverseStringToInt(const char *text, int *isNumber);

// A node read into a buffer of the caller's frame: 1024 bytes of node text
// and one byte after them that always stays zero, so the text is a C string.
typedef struct KvLocalText {
    char text[KV_NODE_TEXT_SIZE + 1];
} KvLocalText;

// Zero-fills local, then reads path into it as KvPwrRead does, with
// KvPwrRead's messages and codes (1 open failed, 2 read failed).
int KvReadLocal(const char *path, KvLocalText *local);

#ifdef __cplusplus
}
#endif
