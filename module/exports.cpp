#include "exports.h"
#include "U_Mapeamento.h"

#include "ui/guard.h"

// Nothing may leave an export: an exception crossing into a host written in another language
// ends the host's process.

extern "C" {

void MAPEAMENTO_CALL Ex_F_RMapeamentoExpedicaoSaida(int32_t, uint8_t modal)
{
    kv::ui::guarded(nullptr, [&] {
        GarantirCarga();
        AbrirRelatorio(modal != 0);
    });
}

void MAPEAMENTO_CALL DBSync(int32_t, uint32_t handle, int32_t)
{
    kv::ui::guarded(nullptr, [&] {
        GarantirCarga();
        SincronizarBiblioteca(handle);
    });
}

void MAPEAMENTO_CALL LibExit(void)
{
    kv::ui::guarded(nullptr, [] {
        GarantirCarga();
        LiberarBiblioteca();
    });
}

} // extern "C"
