#pragma once
#include "db/engine.h"

#include <QDateTime>
#include <QPointer>
#include <exception>

class QObject;
class TF_RMapeamentoExpedicaoSaida;

// The module's lifetime: load, the three entry points and release. The C exports (exports.h)
// call these inside the exception guard.

// The report window most recently opened.
extern QPointer<TF_RMapeamentoExpedicaoSaida> F_RMapeamentoExpedicaoSaida;

enum class EstadoBiblioteca { NaoCarregada, Carregada, Liberada };
EstadoBiblioteca estadoBiblioteca();

// The load step: the load-time instances, hidden, in their order, and the module's date format.
void CarregarBiblioteca();
// Runs the load step the first time an export is called, on the host's thread.
void GarantirCarga();

void SincronizarBiblioteca(kv::db::Handle handle); // DBSync
void AbrirRelatorio(bool modal);                    // Ex_F_RMapeamentoExpedicaoSaida
void ExibirRelatorio(TF_RMapeamentoExpedicaoSaida* janela, bool modal);
void LiberarBiblioteca();                           // LibExit

// True when the two clocks differ by 3 hours or less, either way.
bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local);

// The handler DBSync installs for unhandled errors.
void TratarExcecao(QObject* sender, const std::exception& erro);
