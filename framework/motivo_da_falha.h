#pragma once
#include <QString>

// Why a file could not be written at `caminho`, in words a person can act on: the folder is
// missing, cannot be written in, or the disk is full; otherwise `mensagem`, the writer's own.
QString MotivoDaFalhaAoGravar(const QString& caminho, const QString& mensagem);
