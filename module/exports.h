/* The module's entry points, as a host declares them. They return nothing and report no
 * error: an error inside one goes to the module's error handler and the call returns. */
#ifndef MAPEAMENTO_EXPORTS_H
#define MAPEAMENTO_EXPORTS_H

#include <stdint.h>

#if defined(_WIN32)
#  define MAPEAMENTO_EXPORT __declspec(dllexport)
#  if !defined(_WIN64)
#    define MAPEAMENTO_CALL __stdcall
#  endif
#else
#  define MAPEAMENTO_EXPORT __attribute__((visibility("default")))
#endif
#ifndef MAPEAMENTO_CALL
#  define MAPEAMENTO_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* modal: a one-byte Boolean, non-zero for a modal window. */
MAPEAMENTO_EXPORT void MAPEAMENTO_CALL Ex_F_RMapeamentoExpedicaoSaida(int32_t ignored, uint8_t modal);
/* handle: the host's open database handle. */
MAPEAMENTO_EXPORT void MAPEAMENTO_CALL DBSync(int32_t ignored1, uint32_t handle, int32_t ignored2);
MAPEAMENTO_EXPORT void MAPEAMENTO_CALL LibExit(void);

typedef void(MAPEAMENTO_CALL* Ex_F_RMapeamentoExpedicaoSaida_fn)(int32_t, uint8_t);
typedef void(MAPEAMENTO_CALL* DBSync_fn)(int32_t, uint32_t, int32_t);
typedef void(MAPEAMENTO_CALL* LibExit_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
