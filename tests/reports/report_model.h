#pragma once
// What the report must show, computed from the raw tables by plain code following the rules the
// report is defined by, with no SQL: the reference the statements are checked against.
#include "plant_data.h"

#include <QDate>

namespace model {

using plant::Days;
using plant::Int;
using plant::Text;

struct Filter {
    QDate from, to;
    qint64 linha = 0; // 0: every line
    bool quebrarAlmoxarifado = false;
    bool exibirSifOrigem = false;
    QString user;
};

struct Linha {
    qint64 id;
    QString descricao;
};

struct Item {
    Text sequencia, codigoSif;
    Int codigoAlmoxarifado;
    qint64 total = 0, totalPorAlmoxarifado = 0;
};

struct Master {
    Text sif, nomeUsuario, descricaoLinha;
    Days dataMovimentacao, dataAbate;
    Text almoxarifado;
    Int referencia;
    Text descricao, resultado;
    qint64 totalClassificacao = 0, totalGeral = 0;
    Text codigoSif;
    Int codigoAlmoxarifado, codigoEmpresa, idLinha;
    qint64 totalAlmoxarifado = 0;
    std::vector<Item> itens;
};

// The line list: "<Todas>" (0) and the active lines of the user's companies, by identifier.
std::vector<Linha> linhas(const plant::Dataset& d, const QString& user);

// The master rows in report order, each with its sequence list as the report opens it.
std::vector<Master> report(const plant::Dataset& d, const Filter& f);

// The sides the printed report lists: each side once per classification group (a line, shipping
// day, slaughter date, warehouse when broken by it, cut and classification), whatever the number
// of list rows (lots) that carry it; with the origin SIF shown, once per origin.
qint64 printedSides(const std::vector<Master>& rows, const Filter& f);

} // namespace model
