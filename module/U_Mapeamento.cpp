/*
 * Carries the module from NaoCarregada through Carregada to Liberada, and never back.
 * GarantirCarga loads only from the first state, so a call made after LiberarBiblioteca finds the
 * instances null: SincronizarBiblioteca then throws, and TratarExcecao falls back to the plain
 * error box. Report windows are not load-time instances: AbrirRelatorio creates one per call and
 * ExibirRelatorio takes over its ownership.
 */
#include "U_Mapeamento.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"
#include "errors/U_Erro.h"
#include "lookups/C_PesquisaGlobal.h"
#include "lookups/C_PesquisaGlobal2.h"
#include "lookups/C_PesquisaGlobal5.h"
#include "lookups/C_PesquisaGlobal5Report.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include "db/date_time.h"
#include "db/error.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/format_settings.h"

#include <QApplication>
#include <cmath>

QPointer<TF_RMapeamentoExpedicaoSaida> F_RMapeamentoExpedicaoSaida;

namespace {

EstadoBiblioteca estado = EstadoBiblioteca::NaoCarregada;

// Takes the instance from its variable, clears the variable, then destroys it.
template<typename T>
void destruir(T*& variavel)
{
    // The variable is cleared first so that code running during the destructor, such as the F_Erro
    // test in TratarExcecao, sees null instead of an object half destroyed.
    T* instancia = variavel;
    variavel = nullptr;
    delete instancia;
}

// Whole milliseconds of a date-time counted in days, so that a difference of exactly 0.125
// day compares equal to the tolerance instead of missing it by a rounding error.
qint64 milissegundos(const QDateTime& dt) { return std::llround(kv::db::toDays(dt) * 86400000.0); }

} // namespace

EstadoBiblioteca estadoBiblioteca() { return estado; }

void CarregarBiblioteca()
{
    auto& app = kv::ui::Application::instance();
    // Qt needs its application object before any window is made, so this comes before the forms.
    app.ensureApplication();
    F_PesquisaGlobal = app.createForm<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app.createForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app.createForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = app.createForm<TF_PesquisaGlobal5Report>();
    F_Erro = app.createForm<TF_Erro>();
    DataModule_Library = app.createForm<TDataModule_Library>();
    kv::ui::moduleFormat().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    // Set last: if a step above throws, the state stays NaoCarregada and the next GarantirCarga
    // runs the load again.
    estado = EstadoBiblioteca::Carregada;
}

void GarantirCarga()
{
    if (estado == EstadoBiblioteca::NaoCarregada)
        CarregarBiblioteca();
}

void TratarExcecao(QObject* sender, const std::exception& erro)
{
    // After LibExit has destroyed the error window, the plain error box shows the message.
    if (F_Erro)
        F_Erro->Translate(sender, erro);
    else
        kv::ui::Application::instance().showDefaultError(kv::ui::errorMessage(erro));
}

void SincronizarBiblioteca(kv::db::Handle handle)
{
    if (!DataModule_Library)
        throw kv::Error(QStringLiteral("DBSync chamado depois de LibExit."));
    DataModule_Library->DBSync(handle, &TratarExcecao);
}

bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local)
{
    constexpr qint64 tolerancia = 86400000 / 8; // 0.125 day
    // Both sides are compared in whole milliseconds against 10,800,000. With the server at
    // 12:00:00.000, a local 15:00:00.000 still agrees and 15:00:00.001 does not.
    const qint64 s = milissegundos(servidor);
    const qint64 l = milissegundos(local);
    return !(l < s - tolerancia || l > s + tolerancia);
}

void ExibirRelatorio(TF_RMapeamentoExpedicaoSaida* janela, bool modal)
{
    if (!modal) {
        // Closed, it goes with its queries instead of holding them until unload.
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
        return;
    }
    // Only the modal path compares the clocks. When they disagree the user sees the warning and
    // the window is never shown.
    const QDateTime servidor = DataServidor();
    const QDateTime local = kv::ui::dialogs().now();
    if (!RelogiosConferem(servidor, local))
        kv::ui::dialogs().message(QMessageBox::Warning,
                                  QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                  QMessageBox::Ok);
    else
        kv::ui::dialogs().exec(*janela);
    // Both modal outcomes end here, so callers must not use `janela` afterwards. The QPointer to
    // it turns null by itself.
    delete janela;
}

void AbrirRelatorio(bool modal)
{
    auto* janela = kv::ui::Application::instance().createForm<TF_RMapeamentoExpedicaoSaida>();
    // Stored before the window is shown, because a modal call returns only after the window has
    // been destroyed.
    F_RMapeamentoExpedicaoSaida = janela;
    ExibirRelatorio(janela, modal);
}

void LiberarBiblioteca()
{
    destruir(F_PesquisaGlobal);
    destruir(F_PesquisaGlobal2);
    destruir(F_PesquisaGlobal5);
    destruir(F_PesquisaGlobal5Report);
    // From here on TratarExcecao uses the plain error box. The data module goes last, so it still
    // exists while the windows are being destroyed.
    destruir(F_Erro);
    destruir(DataModule_Library);
    estado = EstadoBiblioteca::Liberada;
}
