/* A host written in plain C: opens a database through the engine's C API, runs statements with
 * typed parameters, and checks that errors come back as codes and text, never as crashes. */
#include "db/c_api.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>

#define CHECK(cond)                                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            fprintf(stderr, "FAIL line %d: %s (%s)\n", __LINE__, #cond, kvdb_last_error()); \
            return 1;                                                                 \
        }                                                                             \
    } while (0)

/* What another thread gets from a handle it did not open. */
static void* fromAnotherThread(void* handle)
{
    static int refused;
    const uint32_t h = *(const uint32_t*)handle;
    refused = kvdb_execute(h, "select 1 from dual", NULL, 0) == KVDB_ERROR && kvdb_close(h) == KVDB_ERROR
        && strstr(kvdb_last_error(), "another thread") != NULL;
    return &refused;
}

int main(int argc, char** argv)
{
    char params[512];
    uint32_t h = 0;
    remove(argv[1]);
    snprintf(params, sizeof params, "SERVER NAME=%s\nUSER NAME=operador\nCREATE=TRUE", argv[1]);
    CHECK(kvdb_open("SQLITE", params, NULL, &h) == KVDB_OK);
    CHECK(h != 0);
    CHECK(kvdb_execute(h, "create table t (n number, s varchar2(10), d date)", NULL, 0) == KVDB_OK);

    kvdb_param p[3];
    memset(p, 0, sizeof p);
    p[0].name = "n"; p[0].type = KVDB_FLOAT; p[0].number = 2.5;
    p[1].name = "S"; p[1].type = KVDB_TEXT; p[1].text = "texto";
    p[2].name = "d"; p[2].type = KVDB_DATETIME; p[2].number = 45356.0;
    CHECK(kvdb_execute(h, "insert into t values (:n, :s, :d)", p, 3) == KVDB_OK);

    /* A parameter without a value is refused and named. */
    CHECK(kvdb_execute(h, "insert into t values (:n, :missing, null)", p, 1) == KVDB_ERROR);
    CHECK(strstr(kvdb_last_error(), "missing") != NULL);

    /* Server errors come back in the server's wording. */
    CHECK(kvdb_execute(h, "insert into nowhere values (1)", NULL, 0) == KVDB_ERROR);
    CHECK(strstr(kvdb_last_error(), "ORA-00942: table or view does not exist") != NULL);

    /* Arguments that do not match are errors, not crashes. */
    CHECK(kvdb_execute(h, "insert into t values (:n, null, null)", NULL, 1) == KVDB_ERROR);
    CHECK(kvdb_execute(h, "select 1 from dual", p, -1) == KVDB_ERROR);
    CHECK(kvdb_execute(h, NULL, NULL, 0) == KVDB_ERROR);

    /* One statement per call: the second is refused before the first runs. */
    CHECK(kvdb_execute(h, "delete from t; drop table t", NULL, 0) == KVDB_ERROR);
    CHECK(kvdb_execute(h, "insert into t (n) values (1); -- a comment after the only statement", NULL, 0) == KVDB_OK);
    CHECK(kvdb_execute(h, "delete from t where n = 2.5", NULL, 0) == KVDB_OK); /* the table and its row were still there */

    /* Another thread's calls on the handle fail; the handle stays usable here. */
    {
        pthread_t other;
        void* result = NULL;
        CHECK(pthread_create(&other, NULL, fromAnotherThread, &h) == 0);
        CHECK(pthread_join(other, &result) == 0);
        CHECK(*(int*)result);
        CHECK(kvdb_execute(h, "select 1 from dual", NULL, 0) == KVDB_OK);
    }

    /* Made-up and closed handles are errors, not crashes. */
    CHECK(kvdb_execute(12345, "select 1", NULL, 0) == KVDB_ERROR);
    CHECK(kvdb_close(h) == KVDB_OK);
    CHECK(kvdb_close(h) == KVDB_ERROR);
    CHECK(kvdb_execute(h, "select 1", NULL, 0) == KVDB_ERROR);
    printf("c api host: all checks passed\n");
    return 0;
}
