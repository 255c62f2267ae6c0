/*
 * Explains a failed write by repeating it on a small scale in the same folder, and stops at the
 * first check that fails.
 */
#include "motivo_da_falha.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

QString MotivoDaFalhaAoGravar(const QString& caminho, const QString& mensagem)
{
    const QFileInfo alvo(caminho);
    const QString pasta = QDir::toNativeSeparators(alvo.absolutePath());
    if (!QFileInfo(alvo.absolutePath()).isDir())
        return QStringLiteral("A pasta \"%1\" não existe.").arg(pasta);
    // The folder itself answers: a file that cannot be made there, or a disk without room.
    QTemporaryFile ensaio(alvo.absoluteDir().filePath(QStringLiteral(".kovra-XXXXXX")));
    if (!ensaio.open())
        return QStringLiteral("Não é permitido gravar na pasta \"%1\".").arg(pasta);
    // An empty file can often be created on a full disk, so 64 KiB are really written and flushed.
    // QTemporaryFile deletes the trial file on return.
    const QByteArray bloco(64 * 1024, '\0');
    if (ensaio.write(bloco) != bloco.size() || !ensaio.flush() || QStorageInfo(pasta).bytesAvailable() == 0)
        return QStringLiteral("Não há espaço livre no disco da pasta \"%1\".").arg(pasta);
    return mensagem;
}
