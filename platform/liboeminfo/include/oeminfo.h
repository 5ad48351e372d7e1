// Host stand-in for the OEM-information partition interface.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Reads record id into buffer (exactly length bytes). 0 on success. A record
// that is missing, or whose stored size is not length, is a failure.
int rmt_oeminfo_read(int id, int length, void *buffer);

// Replaces record id with length bytes of buffer, atomically: a reader sees
// the old record or the new one, never a mix. 0 on success. On the host,
// writers (threads and processes) take turns; a temporary file that a killed
// writer left is removed by the next write of its record, and no symbolic
// link planted in the record folder, or as it, is followed.
int rmt_oeminfo_write(int id, int length, const void *buffer);

#ifdef __cplusplus
}
#endif
