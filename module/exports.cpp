#include "exports.h"
#include "U_Mapeamento.h"

#include "db/error.h"
#include "ui/guard.h"

#include <QCoreApplication>
#include <QThread>

// Nothing may leave an export: an exception crossing into a host written in another language
// ends the host's process.

namespace {

// Windows, timers and the load-time instances belong to the thread the application object runs
// on; a call from another thread would create or destroy them under it. Such a call does
// nothing: its refusal reaches the module's error handler on the application's thread, the next
// time that thread handles its events. True when the call was refused.
bool RecusadaForaDaLinhaDaAplicacao(const char* exportacao)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return false;
    const QString texto = QStringLiteral("%1 foi chamada fora da linha de execução das janelas do sistema e não foi "
                                         "executada.")
                              .arg(QLatin1String(exportacao));
    QMetaObject::invokeMethod(
        app, [texto] { kv::ui::guarded(nullptr, [&] { throw kv::Error(texto); }); }, Qt::QueuedConnection);
    return true;
}

} // namespace

extern "C" {

void MAPEAMENTO_CALL Ex_F_RMapeamentoExpedicaoSaida(int32_t, uint8_t modal)
{
    if (RecusadaForaDaLinhaDaAplicacao("Ex_F_RMapeamentoExpedicaoSaida"))
        return;
    kv::ui::guarded(nullptr, [&] {
        GarantirCarga();
        AbrirRelatorio(modal != 0);
    });
}

void MAPEAMENTO_CALL DBSync(int32_t, uint32_t handle, int32_t)
{
    if (RecusadaForaDaLinhaDaAplicacao("DBSync"))
        return;
    kv::ui::guarded(nullptr, [&] {
        GarantirCarga();
        SincronizarBiblioteca(handle);
    });
}

void MAPEAMENTO_CALL LibExit(void)
{
    if (RecusadaForaDaLinhaDaAplicacao("LibExit"))
        return;
    kv::ui::guarded(nullptr, [] {
        GarantirCarga();
        LiberarBiblioteca();
    });
}

} // extern "C"
