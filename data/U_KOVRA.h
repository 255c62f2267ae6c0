#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// Company and server lookups: one statement on Data_Base per call, nothing cached.

// The company's legal name upper-cased (a to z only); "<Todas>" for a code of 0 or less;
// empty when no company has the code.
QString NomeEmpresa(double codigo);
// The current company's logo (a bitmap); a null image when the company has none (or what it
// stores is not a bitmap). A failing statement raises its error.
QImage LogotipoEmpresa();
// The session's current company, as a 32-bit integer.
QVariant EmpresaAtual();
// The server's current date and time.
QDateTime DataServidor();
// The server's wording of a raw database error message; empty when the server cannot say.
QString MensagemErroServidor(const QString& mensagemTecnica);
