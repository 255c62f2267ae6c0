/* The engine's C interface, for hosts written in any language. A host opens a database here,
 * gets a 32-bit handle, runs its own statements through it and lends the handle to the module.
 * Every function returns KVDB_OK or KVDB_ERROR; kvdb_last_error() tells why (UTF-8, valid until
 * the next call on the same thread).
 *
 * Threads: a handle belongs to the thread that opened it. Only that thread may run statements on
 * it, close it or lend it to the module; a call from any other thread fails with KVDB_ERROR and
 * leaves the handle as it was. Different threads may each open and use handles of their own. */
#ifndef KVDB_C_API_H
#define KVDB_C_API_H

#include <stdint.h>
#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { KVDB_OK = 0, KVDB_ERROR = 1 };
enum kvdb_type { KVDB_NULL = 0, KVDB_INTEGER = 1, KVDB_FLOAT = 2, KVDB_TEXT = 3, KVDB_DATETIME = 4 };

typedef struct kvdb_param {
    const char* name;  /* without the colon; matched without regard to case */
    int type;          /* a kvdb_type */
    int64_t integer;   /* KVDB_INTEGER */
    double number;     /* KVDB_FLOAT; KVDB_DATETIME as days since 30/12/1899 */
    const char* text;  /* KVDB_TEXT, UTF-8 */
} kvdb_param;

/* params: lines NAME=value separated by '\n'. session: NULL for "Default". */
KVDB_EXPORT int kvdb_open(const char* driver, const char* params, const char* session, uint32_t* handle);
KVDB_EXPORT int kvdb_close(uint32_t handle);
/* One statement; params: `count` parameters (params may be NULL only when count is 0). */
KVDB_EXPORT int kvdb_execute(uint32_t handle, const char* sql, const kvdb_param* params, int count);
KVDB_EXPORT const char* kvdb_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
