#pragma once
#include "db/engine.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>

// A database driver "FAKEPLANT" standing in for the plant's server: it knows the error handling's
// statements word for word (anything else fails), words errors as the server does, keeps the
// pending and recorded accounting inconsistencies, and logs what it ran.
struct FakePlant {
    struct Inconsistencia {
        double empresa = 1;
        QDate data;
        double chave = 0;
        QString especie, documento, descricao;
    };
    QList<Inconsistencia> pendentes;  // what the next recording finds
    QList<Inconsistencia> registradas; // KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO
    double empresa = 1;
    QHash<double, QString> empresas;
    QDateTime sysdate = QDateTime(QDate(2024, 3, 14), QTime(9, 30));
    QVariant wordingOverride;          // valid: what mensagem_erro returns, null included
    QHash<QString, QString> failures;  // statement (or a fragment of it) -> error text
    int failAt = 0;                    // the statement (counting from 1 in the log) that fails, as on a dropped session
    QStringList log;                   // statements run, with their parameters

    static FakePlant& instance(); // registers the driver on first use
    void reset();
    kv::db::Handle open(); // a handle in the default session

    // The statements the error handling sends.
    static QString lookup();
    static QString record();
    static QString clearing();
    static QString listing();
};
