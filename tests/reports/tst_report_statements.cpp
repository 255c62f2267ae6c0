// The report's statements against small plants: hand-made fixtures that each show one rule, and
// random plants checked against the reference model, all through `kovra db import` and
// `kovra report data` as an integration would run them. With KV_REPORT_DRIVER=postgresql the
// plants are databases on the tests' server, and the report runs there as the plant's user.
#include "plant_data.h"
#include "report_model.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Partes.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "tests/support/kovra_process.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pg_cluster.h"

#include "db/database.h"
#include "db/date_time.h"
#include "db/field.h"
#include "db/query.h"
#include "db/sql_lexer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "tests/support/xlsx_reader.h"

#include <QtTest>

Q_DECLARE_METATYPE(plant::Dataset)

using namespace plant;
namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

const QString kUser = QStringLiteral("TESTE");

using Run = kvtest::KovraRun;

// A side shipped from the plant, as the fixtures describe it: everything a sequence code needs.
struct Side {
    Int seq = 1;
    Int banda = 1;
    Text result = QStringLiteral("B");
    Int maturacao = 0;          // chamber opening's maturation, or the transfer's sanitary maturation
    bool traced = false;        // classified by a traced transfer instead of a chamber opening
    Int cirBanda = {};          // transfer's side when it differs from the quartering's
    qint64 idade = 1;           // 1: 24 months, 2: 48 months
    qint64 linha = 10;
    qint64 produto = 1;         // product p has cut reference p (1..4); 5 is composed of 2
    Text sif = QStringLiteral("1234");
    std::vector<qint64> almox = {1}; // one lot per warehouse, all in the same box
    Days movimento = day(2024, 3, 2, 10);
    Days abate = day(2024, 3, 1);
};

// Two companies (only the first one's lines are the user's), three lines (10 active, 11
// inactive, 20 of the other company), two warehouses, age classes of 24 and 48 months, products
// with cut references 1 to 4 and one composed product.
Dataset base()
{
    Dataset d;
    d.empresas = {{1, 1234, QStringLiteral("Goiânia"), QStringLiteral("GO")},
                  {2, 999, QStringLiteral("Cuiabá"), QStringLiteral("MT")}};
    d.usuarios = {{kUser, 1}};
    d.linhas = {{10, QStringLiteral("Desossa"), 1, 1}, {11, QStringLiteral("Antiga"), 1, 0}, {20, QStringLiteral("Outra"), 2, 1}};
    d.almoxarifados = {{1, 1, QStringLiteral("Câmara")}, {2, 1, QStringLiteral("Expedição")}, {3, 2, QStringLiteral("Fora")}};
    d.idades = {{1, 24}, {2, 48}};
    for (qint64 i = 1; i <= 4; ++i) {
        d.materiais.push_back({i});
        d.familias.push_back({i, i});
        d.familiasMp.push_back({i, i});
        d.produtos.push_back({i, i, 1});
    }
    d.produtos.push_back({5, 4, 0});
    d.composicoes.push_back({5, 2});
    d.historicos = {{1, 0}, {2, 1}};
    return d;
}

void add(Dataset& d, const Side& s)
{
    const qint64 n = qint64(d.registros.size()) + 1;
    Int empresa = 1; // slaughtered by the company of the line that quartered it
    for (const auto& l : d.linhas)
        if (l.id == s.linha)
            empresa = l.codigoEmpresa;
    d.registros.push_back({n, s.seq, s.abate, empresa, s.idade});
    d.itens.push_back({n, s.movimento});
    const qint64 caixa = n;
    for (qint64 a : s.almox) {
        const qint64 lote = qint64(d.lotes.size()) + 1;
        d.lotes.push_back({lote, caixa, n, s.traced ? Int(n) : Int(), s.produto, s.sif, a});
    }
    const qint64 lq = qint64(d.lotes.size()); // the quartering produced the box's last lot
    d.quarteios.push_back({n, n, lq, s.linha, s.banda});
    if (s.traced)
        d.consistencias.push_back({n, n, s.cirBanda ? s.cirBanda : s.banda, s.result, s.maturacao, s.linha});
    else
        d.historicoItens.push_back({s.maturacao == Int(1) ? 2 : 1, n, s.banda, s.result});
}

Dataset plantOf(std::initializer_list<Side> sides)
{
    Dataset d = base();
    for (const auto& s : sides)
        add(d, s);
    return d;
}

// Only what the case names: the columns of each master row, "itens" as its sequence codes.
QStringList project(const QJsonArray& master, const QStringList& columns)
{
    QStringList rows;
    for (const auto& v : master) {
        const QJsonObject o = v.toObject();
        QStringList cells;
        for (const auto& c : columns) {
            if (c == u"itens") {
                QStringList seqs;
                for (const auto& i : o.value(c).toArray())
                    seqs << i.toObject().value(QStringLiteral("SEQUENCIA")).toString();
                cells << seqs.join(u' ');
            } else {
                const QJsonValue x = o.value(c);
                cells << (x.isNull() ? QStringLiteral("null") : x.isDouble() ? kv::db::numberText(x.toDouble()) : x.toString());
            }
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QString show(const Int& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString show(const Text& v) { return v ? u'"' + *v + u'"' : QStringLiteral("null"); }
QString show(const Days& v) { return v ? kv::db::isoDateTime(kv::db::fromDays(*v)) : QStringLiteral("null"); }
QString show(qint64 v) { return QString::number(v); }

QString show(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    if (v.isDouble())
        return kv::db::numberText(v.toDouble());
    return u'"' + v.toString() + u'"';
}

const QStringList kMasterColumns{
    "SIF", "NOME_USUARIO", "DESCRICAO_LINHA", "DATA_MOVIMENTACAO", "DATA_ABATE", "ALMOXARIFADO",
    "REFERENCIA_RASTREABILIDADE", "DESCRICAO", "RESULTADO_CLASSIFICACAO", "TOTAL_CLASSIFICACAO", "TOTAL_GERAL",
    "CODIGO_SIF", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", "TOTAL_ALMOXARIFADO"};
const QStringList kItemColumns{"SEQUENCIA", "CODIGO_SIF", "CODIGO_ALMOXARIFADO", "TOTAL", "TOTAL_POR_ALMOXARIFADO"};

// Rows as comparable lines. Dates in a report row are written as kovra writes them, so both
// sides print the same text for the same value.
QStringList lines(const std::vector<model::Master>& rows)
{
    QStringList out;
    for (const auto& m : rows) {
        QStringList c{show(m.sif), show(m.nomeUsuario), show(m.descricaoLinha)};
        c << (m.dataMovimentacao ? u'"' + show(m.dataMovimentacao) + u'"' : QStringLiteral("null"))
          << (m.dataAbate ? u'"' + show(m.dataAbate) + u'"' : QStringLiteral("null"))
          << show(m.almoxarifado) << show(m.referencia) << show(m.descricao) << show(m.resultado)
          << show(m.totalClassificacao) << show(m.totalGeral) << show(m.codigoSif) << show(m.codigoAlmoxarifado)
          << show(m.codigoEmpresa) << show(m.idLinha) << show(m.totalAlmoxarifado);
        out << c.join(u'|');
        for (const auto& i : m.itens)
            out << QStringLiteral("    ") + QStringList{show(i.sequencia), show(i.codigoSif), show(i.codigoAlmoxarifado),
                                                        show(i.total), show(i.totalPorAlmoxarifado)}
                                              .join(u'|');
    }
    return out;
}

QStringList lines(const QJsonArray& master)
{
    QStringList out;
    for (const auto& v : master) {
        const QJsonObject o = v.toObject();
        QStringList c;
        for (const auto& k : kMasterColumns)
            c << show(o.value(k));
        if (o.size() != kMasterColumns.size() + 1)
            c << QStringLiteral("<%1 members>").arg(o.size());
        out << c.join(u'|');
        // Rows that tie on the list's order (same code and SIF, another warehouse) may come in
        // any order: put them in the model's.
        std::vector<QJsonObject> items;
        for (const auto& i : o.value(QStringLiteral("itens")).toArray())
            items.push_back(i.toObject());
        auto tie = [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("SEQUENCIA")) == b.value(QStringLiteral("SEQUENCIA"))
                && a.value(QStringLiteral("CODIGO_SIF")) == b.value(QStringLiteral("CODIGO_SIF"));
        };
        for (size_t s = 0; s < items.size();) {
            size_t e = s + 1;
            while (e < items.size() && tie(items[s], items[e]))
                ++e;
            std::sort(items.begin() + long(s), items.begin() + long(e), [](const QJsonObject& a, const QJsonObject& b) {
                const QJsonValue x = a.value(QStringLiteral("CODIGO_ALMOXARIFADO"));
                const QJsonValue y = b.value(QStringLiteral("CODIGO_ALMOXARIFADO"));
                if (x.isNull() || y.isNull())
                    return !x.isNull() && y.isNull();
                return x.toDouble() < y.toDouble();
            });
            s = e;
        }
        for (const auto& i : items) {
            QStringList c;
            for (const auto& k : kItemColumns)
                c << show(i.value(k));
            out << QStringLiteral("    ") + c.join(u'|');
        }
    }
    return out;
}

} // namespace

class TstReportStatements : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString emptyDb; // the schema without rows, copied for every plant
    int plants = 0;
    const bool onServer = qEnvironmentVariable("KV_REPORT_DRIVER") == u"postgresql";
    QString userPassword; // the plant user's login on the server

    // Reports run as the plant's user, who logs in to the server with a password of their own.
    Run run(const QStringList& args)
    {
        return onServer && args.first() == u"report" ? kvtest::runKovra(args, kvtest::pgLoginEnvironment(userPassword))
                                                     : kvtest::runKovra(args);
    }

    // A database holding this plant; empty string (and a failed check) when it cannot be made.
    QString load(const Dataset& d)
    {
        QString error;
        const QString dir = tmp.filePath(QStringLiteral("plant%1").arg(++plants));
        const QString db = onServer ? d.loadOnServer(dir, &error) : d.load(emptyDb, dir, &error);
        if (db.isEmpty())
            qWarning("%s", qPrintable(error));
        return db;
    }

    QJsonArray data(const QString& db, const QStringList& options, QString* failure)
    {
        const Run r = run(QStringList{QStringLiteral("report"), QStringLiteral("data"), db, QStringLiteral("--user"), kUser}
                          + options);
        if (r.code != 0) {
            *failure = QStringLiteral("exit %1: %2").arg(r.code).arg(QString::fromUtf8(r.err));
            return {};
        }
        QJsonParseError pe;
        const auto doc = QJsonDocument::fromJson(r.out, &pe);
        if (pe.error != QJsonParseError::NoError) {
            *failure = QStringLiteral("not JSON: ") + pe.errorString();
            return {};
        }
        return doc.object().value(QStringLiteral("master")).toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(QFileInfo(kvtest::kovraPath()).isExecutable(), qPrintable(kvtest::kovraPath()));
        emptyDb = tmp.filePath(QStringLiteral("empty.db"));
        const Run r = run({QStringLiteral("db"), QStringLiteral("create"), emptyDb});
        QVERIFY2(r.code == 0, r.err.constData());
        if (onServer) {
            userPassword = QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128);
            QVERIFY(kvtest::pgPlantUser(kUser, userPassword));
        }
    }

    // Every occurrence of a parameter takes the value set under its name; a lost or mangled line
    // shows up as a wrong count.
    void parameterOccurrences_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        const QString m = QStringLiteral("master"), s = QStringLiteral("sequence list");
        QTest::newRow("master data_inicial") << m << QStringLiteral("DATA_INICIAL") << 8;
        QTest::newRow("master data_final") << m << QStringLiteral("DATA_FINAL") << 8;
        QTest::newRow("master id_linha_producao") << m << QStringLiteral("ID_LINHA_PRODUCAO") << 16;
        QTest::newRow("master quebrar_almoxarifado") << m << QStringLiteral("QUEBRAR_ALMOXARIFADO") << 9;
        QTest::newRow("list classificacao") << s << QStringLiteral("CLASSIFICACAO") << 10;
        QTest::newRow("list referencia") << s << QStringLiteral("REFERENCIA") << 2;
        QTest::newRow("list data_abate") << s << QStringLiteral("DATA_ABATE") << 2;
        QTest::newRow("list data_movimentacao") << s << QStringLiteral("DATA_MOVIMENTACAO") << 4;
        QTest::newRow("list id_linha_producao") << s << QStringLiteral("ID_LINHA_PRODUCAO") << 2;
        QTest::newRow("list codigo_almoxarifado") << s << QStringLiteral("CODIGO_ALMOXARIFADO") << 4;
        QTest::newRow("list codigo_sif") << s << QStringLiteral("CODIGO_SIF") << 4;
    }
    void parameterOccurrences()
    {
        QFETCH(QString, statement);
        QFETCH(QString, name);
        QFETCH(int, count);
        const QStringList& sql = statement == u"master" ? stm::Q_RelatorioSql() : stm::Q_RelatorioItemSql();
        QHash<QString, int> seen;
        for (const auto& t : kv::db::tokenizeSql(sql.join(u'\n')))
            if (t.kind == kv::db::SqlToken::Param)
                ++seen[t.paramName()];
        QCOMPARE(seen.value(name), count);
        QCOMPARE(seen.size(), statement == u"master" ? 4 : 7);
        QVERIFY(kv::db::tokenizeSql(stm::Q_LinhaSql().join(u'\n')).size() > 0);
    }

    // The one binding of the sequence list: values from the master row, the two switches
    // deciding warehouse and SIF, each with the type the statement compares it as.
    void sequenceListBinding_data()
    {
        QTest::addColumn<bool>("emptyMaster");
        QTest::addColumn<bool>("quebrar");
        QTest::addColumn<bool>("exibirSif");
        QTest::addColumn<QString>("expected");
        // Date parameters read back as dates, bound as day counts.
        const QString rest = QStringLiteral("EX / MATURADO:text|2:real|01/03/2024:real|02/03/2024:real|10:real|");
        QTest::newRow("switches off") << false << false << false << rest + "0:real|0:text";
        QTest::newRow("warehouse break") << false << true << false << rest + "3:real|0:text";
        QTest::newRow("SIF origin") << false << false << true << rest + "0:real|567:text";
        QTest::newRow("both") << false << true << true << rest + "3:real|567:text";
        // An empty master reads empty text (bound as NULL), 0 and the zero date.
        QTest::newRow("empty master") << true << true << true
                                      << QStringLiteral(":null|0:real|30/12/1899:real|30/12/1899:real|0:real|0:real|:null");
    }
    void sequenceListBinding()
    {
        QFETCH(bool, emptyMaster);
        QFETCH(bool, quebrar);
        QFETCH(bool, exibirSif);
        QFETCH(QString, expected);
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setParams({QStringLiteral("SERVER NAME=:memory:"), QStringLiteral("USER NAME=") + kUser});
        kv::db::Query master(db);
        master.setSqlText(QStringLiteral(
            "select 'EX / MATURADO' resultado_classificacao, 2 referencia_rastreabilidade, 45352.0 data_abate, "
            "45353.0 data_movimentacao, 10 id_linha_producao, 3 codigo_almoxarifado, '567' codigo_sif from dual")
            + (emptyMaster ? QStringLiteral(" where 1 = 0") : QString()));
        master.setDeclaredTypes(stm::Q_RelatorioFieldTypes());
        master.open();
        kv::db::Query item(db);
        // Each value and the type the driver received it as.
        QStringList probe;
        int n = 0;
        for (const char* p : {"classificacao", "referencia", "data_abate", "data_movimentacao", "ID_LINHA_PRODUCAO",
                              "CODIGO_ALMOXARIFADO", "codigo_sif"}) {
            probe << QStringLiteral(":%1 v%2, typeof(:%1) t%2").arg(QString::fromLatin1(p)).arg(n);
            ++n;
        }
        item.setSqlText(QStringLiteral("select ") + probe.join(QStringLiteral(", ")) + QStringLiteral(" from dual"));
        stm::bindQ_RelatorioItem(item, master, {.quebrarAlmoxarifado = quebrar, .exibirSIFOrigem = exibirSif});
        item.open();
        QStringList got;
        for (int i = 0; i < item.fieldCount(); i += 2)
            got << item.field(i).asString() + u':' + item.field(i + 1).asString();
        QCOMPARE(got.join(u'|'), expected);
    }

    // Master rows that bind the same values share one run of the list: it stays open, back on its
    // first row. A value that differs (here the origin SIF once its switch is on) runs it again.
    void sequenceListKeptForEqualValues_data()
    {
        QTest::addColumn<bool>("exibirSif");
        QTest::addColumn<bool>("keptForSecondRow");
        QTest::newRow("switches off: rows differ only in SIF") << false << true;
        QTest::newRow("SIF origin on: the SIF is a value") << true << false;
    }
    void sequenceListKeptForEqualValues()
    {
        QFETCH(bool, exibirSif);
        QFETCH(bool, keptForSecondRow);
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setParams({QStringLiteral("SERVER NAME=:memory:"), QStringLiteral("USER NAME=") + kUser});
        kv::db::Query master(db);
        const QString row = QStringLiteral(
            "select '%1' resultado_classificacao, 2 referencia_rastreabilidade, 45352.0 data_abate, 45353.0 "
            "data_movimentacao, 10 id_linha_producao, 3 codigo_almoxarifado, '%2' codigo_sif, %3 n from dual");
        master.setSqlText(row.arg(u"B", u"567").arg(1) + QStringLiteral(" union all ") + row.arg(u"B", u"890").arg(2)
                       + QStringLiteral(" union all ") + row.arg(u"C", u"890").arg(3));
        master.setDeclaredTypes(stm::Q_RelatorioFieldTypes());
        master.open();
        kv::db::Query item(db);
        // Every run of this statement gives a new number, so a kept list shows as a repeated one.
        item.setSqlText(QStringLiteral("select :classificacao c, random() r from dual union all select :codigo_sif, 0 from dual "
                                    "where :referencia + :data_abate + :data_movimentacao + :ID_LINHA_PRODUCAO + "
                                    ":CODIGO_ALMOXARIFADO is not null"));
        QList<qint64> runs;
        for (; !master.eof(); master.next()) {
            stm::bindQ_RelatorioItem(item, master, {.exibirSIFOrigem = exibirSif});
            item.open();
            QCOMPARE(item.recNo(), 0);
            QCOMPARE(item.field(0).asString(), master.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString());
            runs << item.field(1).asInteger();
            while (!item.eof()) // the report walks each list to its end
                item.next();
        }
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[1] == runs[0], keptForSecondRow);
        QVERIFY(runs[2] != runs[1]);
    }

    void lineList()
    {
        const QString db = load(plantOf({}));
        QVERIFY(!db.isEmpty());
        const Run r = run({QStringLiteral("report"), QStringLiteral("lines"), db, QStringLiteral("--user"), kUser});
        QVERIFY2(r.code == 0, r.err.constData());
        // "<Todas>" first; only active lines of the user's companies.
        QCOMPARE(QJsonDocument::fromJson(r.out).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"DESCRICAO":"<Todas>","ID_LINHA_PRODUCAO":0},{"DESCRICAO":"10 - Desossa","ID_LINHA_PRODUCAO":10}])"));
    }

    // The whole output of one side, as an integration reads it: member order, dates, numbers,
    // NULL, and the texts the report prints.
    void exactOutput()
    {
        const QString db = load(plantOf({Side{}}));
        QVERIFY(!db.isEmpty());
        const Run r = run({QStringLiteral("report"), QStringLiteral("data"), db, QStringLiteral("--user"), kUser,
                           QStringLiteral("--from"), QStringLiteral("2024-03-02"), QStringLiteral("--to"),
                           QStringLiteral("2024-03-02")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QByteArray expected =
            "{\"master\": [\n {\"SIF\": \"Serviço de Inspeção Federal - SIF 1234           Goiânia - GO\", "
            "\"NOME_USUARIO\": \"TESTE\", \"DESCRICAO_LINHA\": \" 00000010 - Desossa\", "
            "\"DATA_MOVIMENTACAO\": \"2024-03-02 00:00:00\", \"DATA_ABATE\": \"2024-03-01 00:00:00\", "
            "\"ALMOXARIFADO\": null, \"REFERENCIA_RASTREABILIDADE\": 1, \"DESCRICAO\": \"TRASEIRO\", "
            "\"RESULTADO_CLASSIFICACAO\": \"B\", \"TOTAL_CLASSIFICACAO\": 1, \"TOTAL_GERAL\": 1, "
            "\"CODIGO_SIF\": \"1234\", \"CODIGO_ALMOXARIFADO\": 0, \"CODIGO_EMPRESA\": 1, \"ID_LINHA_PRODUCAO\": 10, "
            "\"TOTAL_ALMOXARIFADO\": 1, \"itens\": [{\"SEQUENCIA\": \"1A\", \"CODIGO_SIF\": \"1234\", "
            "\"CODIGO_ALMOXARIFADO\": 1, \"TOTAL\": 1, \"TOTAL_POR_ALMOXARIFADO\": 1}]}]}\n";
        QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8(expected));
    }

    // The master rows as the spreadsheet export writes them: header, types, NULL as a blank cell.
    void masterRowsToWorkbook()
    {
        const QString db = load(plantOf({Side{}}));
        QVERIFY(!db.isEmpty());
        const QString out = tmp.filePath(QStringLiteral("mestre.xlsx"));
        const QStringList filter{QStringLiteral("--user"), kUser, QStringLiteral("--from"), QStringLiteral("2024-03-02"),
                                 QStringLiteral("--to"), QStringLiteral("2024-03-02")};
        const Run r = run(QStringList{QStringLiteral("report"), QStringLiteral("xlsx"), db, QStringLiteral("--out"), out}
                          + filter);
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(r.out, out.toUtf8() + ": 1 master rows\n");
        const auto book = kvtest::readXlsx(out);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.sheets, QStringList{QStringLiteral("Relatório")});
        QCOMPARE(book.cells, (QStringList{
            "A1=text:SIF|General", "B1=text:NOME_USUARIO|General", "C1=text:DESCRICAO_LINHA|General",
            "D1=text:DATA_MOVIMENTACAO|General", "E1=text:DATA_ABATE|General", "F1=text:ALMOXARIFADO|General",
            "G1=text:REFERENCIA_RASTREABILIDADE|General", "H1=text:DESCRICAO|General",
            "I1=text:RESULTADO_CLASSIFICACAO|General", "J1=text:TOTAL_CLASSIFICACAO|General",
            "K1=text:TOTAL_GERAL|General", "L1=text:CODIGO_SIF|General", "M1=text:CODIGO_ALMOXARIFADO|General",
            "N1=text:CODIGO_EMPRESA|General", "O1=text:ID_LINHA_PRODUCAO|General", "P1=text:TOTAL_ALMOXARIFADO|General",
            QStringLiteral("A2=text:Serviço de Inspeção Federal - SIF 1234           Goiânia - GO|General"),
            "B2=text:TESTE|General", "C2=text: 00000010 - Desossa|General",
            "D2=date:2024-03-02T00:00:00|dd/mm/yyyy", "E2=date:2024-03-01T00:00:00|dd/mm/yyyy",
            "G2=number:1|0", "H2=text:TRASEIRO|General", "I2=text:B|General", "J2=number:1|0",
            "K2=number:1|0", "L2=text:1234|General", "M2=number:0|0", "N2=number:1|0",
            "O2=number:10|0", "P2=number:1|0"}));

        // Refused: nothing is written, the old file stays.
        const Run noFolder = run(QStringList{QStringLiteral("report"), QStringLiteral("xlsx"), db, QStringLiteral("--out"),
                                             tmp.filePath(QStringLiteral("none/x.xlsx"))} + filter);
        QCOMPARE(noFolder.code, 1);
        const Run badLine = run(QStringList{QStringLiteral("report"), QStringLiteral("xlsx"), db, QStringLiteral("--out"),
                                            out, QStringLiteral("--line"), QStringLiteral("99")} + filter);
        QCOMPARE(badLine.code, 1);
        QCOMPARE(kvtest::readXlsx(out).cells.size(), 31);
    }

    // The sides workbook lists what the report prints: one row per side, each once per
    // classification group (a side in lots of two warehouses too), against the report's data,
    // the PDF's count and codes; its totals, its filter sheet, and the same rows as CSV.
    void sidesWorkbookIsTheReportsContent_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QStringList>("header");
        QTest::newRow("plain") << QStringList{}
                               << QStringList{"Linha de Produção", "SIF", "Data Expedição", "Data Abate", "Corte",
                                              "Classificação", "Sequência", "Lado"};
        QTest::newRow("warehouse break and origin SIF")
            << QStringList{"--warehouse-break", "--sif-origin"}
            << QStringList{"Linha de Produção", "SIF", "Data Expedição", "Data Abate", "Almoxarifado", "Corte",
                           "Classificação", "SIF Origem", "Sequência", "Lado"};
    }
    void sidesWorkbookIsTheReportsContent()
    {
        QFETCH(QStringList, switches);
        QFETCH(QStringList, header);
        const bool almox = switches.contains("--warehouse-break"), sif = switches.contains("--sif-origin");
        const QString db = load(plantOf({{.seq = 1}, {.seq = 2, .banda = 2}, {.seq = 3, .almox = {1, 2}},
                                         {.seq = 4, .result = "C"}, {.seq = 5, .produto = 3},
                                         {.seq = 6, .sif = "5678"}, {.seq = 7, .movimento = day(2024, 3, 3, 9)}}));
        QVERIFY(!db.isEmpty());
        const QStringList filter = QStringList{"--user", kUser, "--from", "2024-03-02", "--to", "2024-03-03"} + switches;
        const QString out = tmp.filePath(QStringLiteral("lados.xlsx"));
        const Run r = run(QStringList{"report", "xlsx", db, "--sides", "--out", out} + filter);
        QVERIFY2(r.code == 0, r.err.constData());
        const Run pdf = run(QStringList{"report", "pdf", db, "--out", tmp.filePath("lados.pdf")} + filter);
        QVERIFY2(pdf.code == 0, pdf.err.constData());
        const Run data = run(QStringList{"report", "data", db} + filter);
        QVERIFY2(data.code == 0, data.err.constData());

        // The report's sides per classification group, from its data: each side once.
        QMap<QString, QSet<QString>> esperados;
        int linhasMestre = 0;
        for (const auto& m : QJsonDocument::fromJson(data.out).object().value("master").toArray()) {
            const QJsonObject o = m.toObject();
            ++linhasMestre;
            const QString grupo = QStringList{o.value("DATA_MOVIMENTACAO").toString().left(10),
                                              almox ? o.value("ALMOXARIFADO").toString() : QString(),
                                              o.value("DESCRICAO").toString(), o.value("RESULTADO_CLASSIFICACAO").toString()}
                                      .join(u'|');
            for (const auto& i : o.value("itens").toArray())
                esperados[grupo] << (sif ? i.toObject().value("CODIGO_SIF").toString() + u' ' : QString())
                                        + i.toObject().value("SEQUENCIA").toString();
        }
        // The side in lots of two warehouses: once, or once under each warehouse when they break.
        QCOMPARE(std::count_if(esperados.begin(), esperados.end(),
                               [&](const QSet<QString>& g) { return g.contains(sif ? "1234 3A" : "3A"); }),
                 almox ? 2 : 1);
        qsizetype ladosEsperados = 0;
        for (const auto& g : esperados)
            ladosEsperados += g.size();
        QCOMPARE(r.out, out.toUtf8() + QStringLiteral(": %1 sides, %2 master rows\n").arg(ladosEsperados).arg(linhasMestre).toUtf8());
        QVERIFY2(pdf.out.contains(QStringLiteral(", %1 sides").arg(ladosEsperados).toUtf8()), pdf.out.constData());

        const QJsonObject book = kvtest::readXlsxLayout(out);
        QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
        QCOMPARE(book.value("title").toString(), QStringLiteral("Mapeamento de Expedição (Saída)"));
        QCOMPARE(book.value("author").toString(), kUser);
        const QJsonArray sheets = book.value("sheets").toArray();
        QCOMPARE(sheets.size(), 3);
        const QJsonObject lados = sheets[0].toObject(), totais = sheets[1].toObject(), filtro = sheets[2].toObject();
        QCOMPARE((QStringList{lados.value("name").toString(), totais.value("name").toString(), filtro.value("name").toString()}),
                 (QStringList{"Lados", "Totais", "Filtro"}));
        const QJsonArray linhas = lados.value("rows").toArray();
        QCOMPARE(linhas.first().toArray().toVariantList(), QVariant(header).toList());
        QCOMPARE(linhas.size(), ladosEsperados + 1);
        QCOMPARE(lados.value("freeze").toString(), QString("A2"));
        QCOMPARE(lados.value("filter").toString(), QStringLiteral("A1:%1%2").arg(QChar(char16_t(u'A' + header.size() - 1))).arg(linhas.size()));
        QCOMPARE(lados.value("printTitles").toString(), QString("$1:$1"));
        QVERIFY(lados.value("headerBold").toBool() && lados.value("landscape").toBool() && lados.value("fitToPage").toBool());
        // Fitted, and the line's SIF text (longer than a screen's share) within its bound.
        const QJsonObject widths = lados.value("widths").toObject();
        QCOMPARE(widths.size(), header.size());
        QVERIFY(widths.value("B").toDouble() > 50 && widths.value("B").toDouble() <= 61);

        const int cCorte = int(header.indexOf("Corte")), cSeq = int(header.indexOf("Sequência"));
        QMap<QString, QSet<QString>> escritos;
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QJsonArray l = linhas[i].toArray();
            QVERIFY(l[2].toString().startsWith("date:2024-03-0") && l[3].toString() == "date:2024-03-01T00:00:00");
            QVERIFY2(l[cSeq].isDouble() && lados.value("formats").toArray()[i].toArray() == QJsonArray{"0"},
                     qPrintable(QJsonDocument(l).toJson()));
            const QString grupo = QStringList{l[2].toString().mid(5, 10), almox ? l[4].toString() : QString(),
                                              l[cCorte].toString(), l[cCorte + 1].toString()}
                                      .join(u'|');
            const QString codigo = QString::number(l[cSeq].toInt()) + l[cSeq + 1].toString();
            // With its origin SIF when that is shown (no code of the fixture is in two SIFs).
            const QString lado = sif ? l[cSeq - 1].toString() + u' ' + codigo : codigo;
            QVERIFY2(!escritos[grupo].contains(lado), qPrintable(grupo + u' ' + lado));
            escritos[grupo] << lado;
        }
        QCOMPARE(escritos, esperados);

        // Every code the PDF prints is a side of the workbook, and the other way round.
        QProcess text;
        text.start("pdftotext", {tmp.filePath("lados.pdf"), "-"});
        QVERIFY(text.waitForFinished() && text.exitCode() == 0);
        QSet<QString> impressos, listados;
        static const QRegularExpression codigoImpresso(QStringLiteral("\\b(\\d+[AB])\\b"));
        for (const auto& m : codigoImpresso.globalMatch(QString::fromUtf8(text.readAllStandardOutput())))
            impressos << m.captured(1);
        for (const auto& g : std::as_const(escritos))
            for (const QString& lado : g)
                listados << lado.section(u' ', -1);
        QCOMPARE(impressos, listados);

        // Totals as the footers print them, the general one last.
        const QJsonArray t = totais.value("rows").toArray();
        QCOMPARE(t.first().toArray().first().toString(), QString("Total de"));
        QCOMPARE(t.last().toArray().first().toString(), QString("Geral"));
        QCOMPARE(t.last().toArray().last().toInt(), 8); // the master's TOTAL_GERAL
        int porClassificacao = 0, porAlmoxarifado = 0;
        for (const auto& row : t) {
            const QJsonArray l = row.toArray();
            const QString nivel = l.first().toString();
            porAlmoxarifado += nivel == u"Almoxarifado";
            if (nivel != u"Classificação")
                continue;
            ++porClassificacao;
            // A classification's total is the count of its sides, as its footer prints it.
            const QString grupo = QStringList{l[3].toString().mid(5, 10), almox ? l[5].toString() : QString(),
                                              l[cCorte + 1].toString(), l[cCorte + 2].toString()}
                                      .join(u'|');
            QCOMPARE(l.last().toInt(), int(escritos.value(grupo).size()));
        }
        QCOMPARE(porClassificacao, esperados.size());
        QCOMPARE(porAlmoxarifado > 0, almox);

        QMap<QString, QJsonValue> campos;
        for (const auto& row : filtro.value("rows").toArray())
            campos[row.toArray()[0].toString()] = row.toArray()[1];
        QCOMPARE(campos.value("Linha de Produção").toString(), QString("<Todas>"));
        QCOMPARE(campos.value("Data Expedição inicial").toString(), QString("date:2024-03-02T00:00:00"));
        QCOMPARE(campos.value("Data Expedição final").toString(), QString("date:2024-03-03T00:00:00"));
        QCOMPARE(campos.value("Quebrar por Almoxarifado").toString(), QString(almox ? "Sim" : "Não"));
        QCOMPARE(campos.value("Exibir SIF de Origem").toString(), QString(sif ? "Sim" : "Não"));
        QCOMPARE(campos.value("Usuário").toString(), kUser);
        QVERIFY(campos.value("Gerado em").toString().startsWith("date:"));
        const QString banco = campos.value("Banco de dados").toString();
        QVERIFY2(onServer ? banco.startsWith("postgresql://") && !banco.contains(userPassword) && !banco.contains(u'@')
                          : banco == QFileInfo(db).fileName(),
                 qPrintable(banco));
        QVERIFY(!campos.value("Versão do módulo").toString().isEmpty());

        // Where LibreOffice is installed, it opens the workbook as it stands: the same rows.
        if (const QString soffice = QStandardPaths::findExecutable("soffice"); !soffice.isEmpty()) {
            QTemporaryDir convertido;
            QProcess lo;
            lo.start(soffice, {"-env:UserInstallation=file://" + convertido.filePath("perfil"), "--headless",
                               "--convert-to", "csv", "--outdir", convertido.path(), out});
            QVERIFY(lo.waitForFinished(180000) && lo.exitCode() == 0);
            QFile c(convertido.filePath("lados.csv"));
            QVERIFY2(c.open(QIODevice::ReadOnly), lo.readAllStandardError().constData());
            QCOMPARE(c.readAll().count('\n'), linhas.size());
        }

        // The same rows as CSV: dates as dd/mm/yyyy, numbers as they print.
        const QString csvPath = tmp.filePath(QStringLiteral("lados.csv"));
        const Run csv = run(QStringList{"report", "xlsx", db, "--sides", "--csv", "--out", csvPath} + filter);
        QVERIFY2(csv.code == 0, csv.err.constData());
        const QJsonObject lido = kvtest::readCsv(csvPath);
        QVERIFY(lido.value("bom").toBool());
        const QJsonArray csvRows = lido.value("rows").toArray();
        QCOMPARE(csvRows.size(), linhas.size());
        QCOMPARE(csvRows.first().toArray().toVariantList(), QVariant(header).toList());
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QJsonArray x = linhas[i].toArray(), c = csvRows[i].toArray();
            QCOMPARE(c[2].toString(), QDate::fromString(x[2].toString().mid(5, 10), Qt::ISODate).toString("dd/MM/yyyy"));
            QCOMPARE(c[cSeq].toString(), QString::number(x[cSeq].toInt()));
            QCOMPARE(c[cCorte].toString(), x[cCorte].toString());
        }
    }

    void rules_data()
    {
        QTest::addColumn<Dataset>("plant");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        const QStringList day2{"--from", "2024-03-02", "--to", "2024-03-02"};
        const QStringList cls{"RESULTADO_CLASSIFICACAO", "TOTAL_CLASSIFICACAO", "itens"};

        QTest::newRow("range edges: 23:59:59 of the last day in, 00:00:00 of the next out")
            << plantOf({{.seq = 1, .movimento = day(2024, 3, 2, 23, 59, 59)},
                        {.seq = 2, .movimento = day(2024, 3, 3)},
                        {.seq = 3, .movimento = day(2024, 3, 2)},
                        {.seq = 4, .movimento = day(2024, 3, 1, 23, 59, 59)}})
            << day2 << cls << QStringList{"B|2|1A 3A"};
        QTest::newRow("cut references 1 to 3 only, composed product by its child")
            << plantOf({{.seq = 1, .produto = 1}, {.seq = 2, .produto = 3}, {.seq = 3, .produto = 4},
                        {.seq = 4, .produto = 5}})
            << day2 << QStringList{"REFERENCIA_RASTREABILIDADE", "DESCRICAO", "itens"}
            << QStringList{"3|DIANTEIRO|2A", "2|PONTA DE AGULHA|4A", "1|TRASEIRO|1A"};
        QTest::newRow("eight branches, each with its class")
            << plantOf({{.seq = 1, .result = "EX", .maturacao = 1},
                        {.seq = 2, .result = "EX", .maturacao = 2, .traced = true},
                        {.seq = 3, .result = "EX", .maturacao = 0, .idade = 1},
                        {.seq = 4, .result = "EX", .maturacao = {}, .traced = true, .idade = 1},
                        {.seq = 5, .result = "EX", .maturacao = 0, .idade = 2},
                        {.seq = 6, .result = "EX", .maturacao = 0, .traced = true, .idade = 2},
                        {.seq = 7, .result = "B"},
                        {.seq = 8, .result = "C", .traced = true}})
            << day2 << cls << QStringList{"B|1|7A", "C|1|8A", "EX|4|3A 4A 5A 6A", "EX / MATURADO|2|1A 2A"};
        QTest::newRow("side letters: banda 1 A, anything else B")
            << plantOf({{.seq = 1, .banda = 1}, {.seq = 2, .banda = 2}, {.seq = 3, .banda = 3},
                        // counted by the transfer, but the list matches the transfer's side to
                        // the quartering's, which a NULL never equals
                        {.seq = 4, .banda = {}, .traced = true, .cirBanda = 1}})
            << day2 << cls << QStringList{"B|4|1A 2B 3B"};
        const Dataset warehouses = plantOf({{.seq = 1, .almox = {1}}, {.seq = 2, .almox = {2}}, {.seq = 3, .almox = {1, 2}}});
        const QStringList almoxCols{"ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "TOTAL_CLASSIFICACAO", "TOTAL_ALMOXARIFADO", "itens"};
        QTest::newRow("warehouse break off: one group, every warehouse row counted")
            << warehouses << day2 << almoxCols << QStringList{"null|0|4|4|1A 2A 3A 3A"};
        QTest::newRow("warehouse break on: a group per warehouse")
            << warehouses << day2 + QStringList{"--warehouse-break"} << almoxCols
            << QStringList{"1 - Câmara|1|2|2|1A 3A", "2 - Expedição|2|2|2|2A 3A"};
        const Dataset sifs = plantOf({{.seq = 1, .sif = "1234"}, {.seq = 2, .sif = "567"}});
        QTest::newRow("SIF origin off: each row lists every origin")
            << sifs << day2 << QStringList{"CODIGO_SIF", "TOTAL_CLASSIFICACAO", "itens"}
            << QStringList{"1234|1|1A 2A", "567|1|1A 2A"};
        QTest::newRow("SIF origin on: each row lists its own origin")
            << sifs << day2 + QStringList{"--sif-origin"} << QStringList{"CODIGO_SIF", "TOTAL_CLASSIFICACAO", "itens"}
            << QStringList{"1234|1|1A", "567|1|2A"};
        QTest::newRow("totals by slaughter date and overall")
            << plantOf({{.seq = 1, .result = "B"}, {.seq = 2, .result = "C"},
                        {.seq = 3, .result = "B", .abate = day(2024, 2, 29)}})
            << day2 << QStringList{"DATA_ABATE", "RESULTADO_CLASSIFICACAO", "TOTAL_CLASSIFICACAO", "TOTAL_ALMOXARIFADO", "TOTAL_GERAL"}
            << QStringList{"2024-02-29 00:00:00|B|1|1|3", "2024-03-01 00:00:00|B|1|2|3", "2024-03-01 00:00:00|C|1|2|3"};
        const Dataset lines = plantOf({{.seq = 1, .linha = 10}, {.seq = 2, .linha = 11}, {.seq = 3, .linha = 20, .almox = {3}}});
        QTest::newRow("every line: inactive ones too, other companies' never")
            << lines << day2 << QStringList{"ID_LINHA_PRODUCAO", "itens"} << QStringList{"10|1A", "11|2A"};
        QTest::newRow("one line") << lines << day2 + QStringList{"--line", "10"} << QStringList{"ID_LINHA_PRODUCAO", "itens"}
                                  << QStringList{"10|1A"};
        // A first day after the last is refused by the command (emptyAndReversedRuns); the window
        // runs it and finds nothing (tst_report_window).
    }
    void rules()
    {
        QFETCH(Dataset, plant);
        QFETCH(QStringList, options);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        const QString db = load(plant);
        QVERIFY(!db.isEmpty());
        QString failure;
        const QJsonArray master = data(db, options, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(project(master, columns), expected);
    }

    // Every branch of the master statement and both parts of the sequence list take the shipping
    // days whole: 00:00:00 of a day and 23:59:59 of it in, the second before and after out. The
    // days are the ones around a midnight some zones skip (daylight saving began at 00:00 on
    // 2018-11-04 in Sao Paulo): a shipping day is a calendar day wherever the machine is.
    void dayWindowEdges_data()
    {
        QTest::addColumn<Dataset>("plant");
        QTest::addColumn<QStringList>("expected");
        struct Kind {
            const char* name;
            Side side;
            const char* cls;
        };
        const Side ex{.result = QStringLiteral("EX")};
        auto traced = [](Side s) {
            s.traced = true;
            return s;
        };
        auto aged = [](Side s, qint64 idade, Int maturacao) {
            s.idade = idade;
            s.maturacao = maturacao;
            return s;
        };
        const Kind kinds[] = {
            {"chamber, matured EX", aged(ex, 1, 1), "EX / MATURADO"},
            {"transfer, matured EX", traced(aged(ex, 1, 1)), "EX / MATURADO"},
            {"chamber, EX up to 36 months", aged(ex, 1, 0), "EX"},
            {"transfer, EX up to 36 months", traced(aged(ex, 1, 0)), "EX"},
            {"chamber, EX over 36 months", aged(ex, 2, 0), "EX"},
            {"transfer, EX over 36 months", traced(aged(ex, 2, 0)), "EX"},
            {"chamber, other class", Side{}, "B"},
            {"transfer, other class", traced(Side{}), "B"},
        };
        const Days moves[] = {day(2018, 11, 4), day(2018, 11, 4, 23, 59, 59), day(2018, 11, 5), day(2018, 11, 5, 23, 59, 59),
                              day(2018, 11, 3, 23, 59, 59), day(2018, 11, 6)};
        for (const Kind& k : kinds) {
            Dataset d = base();
            for (int i = 0; i < 6; ++i) {
                Side s = k.side;
                s.seq = i + 1;
                s.movimento = moves[i];
                add(d, s);
            }
            const QString cls = QString::fromUtf8(k.cls);
            QTest::newRow(k.name) << d
                                  << QStringList{"2018-11-04 00:00:00|" + cls + "|2|1A 2A", "2018-11-05 00:00:00|" + cls + "|2|3A 4A"};
        }
    }
    void dayWindowEdges()
    {
        QFETCH(Dataset, plant);
        QFETCH(QStringList, expected);
        const QString db = load(plant);
        QVERIFY(!db.isEmpty());
        QString failure;
        const QJsonArray master = data(db, {"--from", "2018-11-04", "--to", "2018-11-05"}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(project(master, {"DATA_MOVIMENTACAO", "RESULTADO_CLASSIFICACAO", "TOTAL_CLASSIFICACAO", "itens"}), expected);
    }

    // What a user or a script gets wrong: nothing on stdout; a command line that is wrong in
    // itself exits 2 with the usage line, a run the database refuses exits 1 with one line.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        const QStringList range{"--from", "2024-03-02", "--to", "2024-03-02"};
        QTest::newRow("bad date") << QStringList{"--from", "2024-02-30", "--to", "2024-03-02"} << QStringLiteral("not a date") << 2;
        QTest::newRow("date with time") << QStringList{"--from", "2024-03-02 10:00:00", "--to", "2024-03-02"}
                                        << QStringLiteral("not a date") << 2;
        QTest::newRow("missing --to") << QStringList{"--from", "2024-03-02"} << QStringLiteral("--to is required") << 2;
        QTest::newRow("unknown line") << range + QStringList{"--line", "99"} << QStringLiteral("unknown line: 99") << 1;
        QTest::newRow("inactive line") << range + QStringList{"--line", "11"} << QStringLiteral("unknown line: 11") << 1;
        QTest::newRow("not a number") << range + QStringList{"--line", "dez"} << QStringLiteral("not a line identifier") << 2;
        QTest::newRow("no database") << range + QStringList{"--db-missing"} << QStringLiteral("database not found") << 1;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(int, code);
        static const QString db = load(plantOf({}));
        QVERIFY(!db.isEmpty());
        QString path = db;
        if (args.removeAll(QStringLiteral("--db-missing")))
            path = tmp.filePath(QStringLiteral("nowhere.db"));
        const Run r = run(QStringList{QStringLiteral("report"), QStringLiteral("data"), path, QStringLiteral("--user"), kUser} + args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(err.count(u'\n'), code == 2 ? 2 : 1);
        QCOMPARE(err.contains(u"\nusage: kovra report data "), code == 2);
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("nowhere.db"))));
    }

    // A run with no rows says why and ends well, with its file written; a range whose end comes
    // before its start is refused before anything is written.
    void emptyAndReversedRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QStringList empty{"--from", "2024-03-03", "--to", "2024-03-03"};
        const QStringList reversed{"--from", "2024-03-02", "--to", "2024-03-01"};
        for (const QString command : {"pdf", "data", "xlsx"}) {
            QTest::addRow("%s, no shipments", qPrintable(command))
                << command << empty << 0 << QStringLiteral("kovra: Nenhuma expedição no período.\n");
            QTest::addRow("%s, reversed", qPrintable(command))
                << command << reversed << 2 << QStringLiteral("kovra: A data final é anterior à inicial.\nusage: kovra report ");
        }
    }
    void emptyAndReversedRuns()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, range);
        QFETCH(int, code);
        QFETCH(QString, message);
        static const QString db = load(plantOf({Side{}}));
        QVERIFY(!db.isEmpty());
        const QString out = tmp.filePath(QStringLiteral("vazio.") + command);
        QFile::remove(out);
        QStringList args{QStringLiteral("report"), command, db, QStringLiteral("--user"), kUser};
        if (command != u"data")
            args << QStringLiteral("--out") << out;
        const Run r = run(args + range);
        QCOMPARE(r.code, code);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(code == 0 ? err.endsWith(message) : err.contains(message), qPrintable(err)); // after what the toolkit may say
        QCOMPARE(QFile::exists(out), code == 0 && command != u"data");
        if (code != 0)
            QVERIFY(r.out.isEmpty());
        else if (command == u"data")
            QCOMPARE(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("master")).toArray().size(), 0);
    }

    // A writer holds the database locked: every command that reads it ends within the bounded
    // wait, non-zero, in the words the window uses, and writes nothing.
    void aLockedDatabaseEndsTheRun_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("pdf") << QStringLiteral("pdf");
        QTest::newRow("data") << QStringLiteral("data");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }
    void aLockedDatabaseEndsTheRun()
    {
        if (onServer)
            QSKIP("the writer holds a database file locked");
        QFETCH(QString, command);
        static const QString db = load(plantOf({Side{}}));
        QVERIFY(!db.isEmpty());
        const QString out = tmp.filePath(QStringLiteral("bloqueado.") + command);
        QStringList args{QStringLiteral("report"), command, db, QStringLiteral("--user"), kUser,
                         QStringLiteral("--from"), QStringLiteral("2024-03-02"), QStringLiteral("--to"), QStringLiteral("2024-03-02")};
        if (command != u"data")
            args << QStringLiteral("--out") << out;
        kvtest::LockHolder writer;
        QVERIFY(writer.hold(db));
        const Run r = run(args);
        writer.release();
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.endsWith("kovra: O registro está sendo alterado por outro usuário. Aguarde um momento e tente novamente.\n"),
                 r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(out));
    }

    // Enough master rows for `kovra report data` to share the lists out among connections: what it
    // prints must be what one connection gives, row by row, binding each list in turn.
    void manyRowsMatchOneConnection()
    {
        const QString db = tmp.filePath(QStringLiteral("month.db"));
        const Run created = run({QStringLiteral("db"), QStringLiteral("create"), db, QStringLiteral("--demo"), QStringLiteral("month")});
        QVERIFY2(created.code == 0, created.err.constData());
        const QDate from(2024, 3, 10), to(2024, 3, 11);
        const QString user = QStringLiteral("GERENTE"); // a demo user with every company
        const Run r = run({QStringLiteral("report"), QStringLiteral("data"), db, QStringLiteral("--user"), user, QStringLiteral("--from"),
                           from.toString(Qt::ISODate), QStringLiteral("--to"), to.toString(Qt::ISODate),
                           QStringLiteral("--warehouse-break")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonArray got = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("master")).toArray();

        kv::db::Database one(QStringLiteral("Data_Base"));
        one.setParams({QStringLiteral("SERVER NAME=") + db, QStringLiteral("USER NAME=") + user});
        kv::db::Query master(one), item(one);
        stm::prepareQ_Relatorio(master);
        stm::prepareQ_RelatorioItem(item);
        stm::setQ_RelatorioParams(master, {.dataInicial = from, .dataFinal = to, .quebrarAlmoxarifado = true});
        master.open();
        qsizetype row = 0, sides = 0;
        for (; !master.eof(); master.next(), ++row) {
            QVERIFY(row < got.size());
            stm::bindQ_RelatorioItem(item, master, {.quebrarAlmoxarifado = true});
            item.open();
            const QJsonArray itens = got[row].toObject().value(QStringLiteral("itens")).toArray();
            qsizetype i = 0;
            for (; !item.eof(); item.next(), ++i) {
                QVERIFY(i < itens.size());
                const QJsonObject o = itens[i].toObject();
                QCOMPARE(o.value(QStringLiteral("SEQUENCIA")).toString(), item.fieldByName(QStringLiteral("SEQUENCIA")).asString());
                QCOMPARE(o.value(QStringLiteral("CODIGO_ALMOXARIFADO")).toDouble(),
                         item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
                QCOMPARE(o.value(QStringLiteral("TOTAL_POR_ALMOXARIFADO")).toDouble(),
                         item.fieldByName(QStringLiteral("TOTAL_POR_ALMOXARIFADO")).asFloat());
            }
            QCOMPARE(i, itens.size());
            sides += i;
        }
        QCOMPARE(row, got.size());
        QVERIFY2(row > 512 && sides > row, qPrintable(QStringLiteral("%1 rows, %2 sides").arg(row).arg(sides)));
    }

    // Read by line and shipping day, the master rows are the one run's, value for value and type
    // for type: random plants (inactive lines, NULLs, lots moved at a day's edges) under
    // every switch, for every line and for one, over ranges with days without shipments
    // at both ends and one that ends on a day whose last second moved lots. `kovra report data`
    // prints the same bytes both ways.
    void partsMatchOneRun_data()
    {
        QTest::addColumn<Dataset>("plant");
        QTest::addColumn<bool>("edges");
        const int seeds = qEnvironmentVariableIsSet("KV_REPORT_SEEDS") ? qEnvironmentVariableIntValue("KV_REPORT_SEEDS") : onServer ? 2 : 5; // a part costs the server a plan of its own
        for (int seed = 1; seed <= seeds; ++seed)
            QTest::addRow("seed %d", seed) << randomDataset(quint32(seed), kUser) << false;
        // Lots moved in a day's last second on days of the range and around it (moved on to half a
        // second before midnight below, where on 01, 02, 04 and 05/03), on an active and an
        // inactive line.
        Dataset edges = base();
        const Days moves[] = {day(2024, 3, 1, 23, 59, 59), day(2024, 3, 2, 23, 59, 59), day(2024, 3, 3, 8),
                              day(2024, 3, 3, 23, 59, 59), day(2024, 3, 4, 23, 59, 59), day(2024, 3, 5, 23, 59, 59),
                              day(2024, 3, 7, 12)};
        qint64 seq = 0;
        for (const Days& m : moves)
            for (qint64 linha : {10, 11})
                add(edges, {.seq = ++seq, .result = seq % 3 ? QStringLiteral("B") : QStringLiteral("EX"), .linha = linha,
                            .almox = {1 + seq % 2}, .movimento = m});
        QTest::newRow("last seconds of days") << edges << true;
    }
    void partsMatchOneRun()
    {
        QFETCH(Dataset, plant);
        QFETCH(bool, edges);
        const QString db = load(plant);
        QVERIFY(!db.isEmpty());
        kv::db::Database conexao(QStringLiteral("Data_Base"));
        if (onServer)
            conexao.setDriverName(QStringLiteral("POSTGRESQL"));
        conexao.setParams({"SERVER NAME=" + db, "USER NAME=" + kUser, "PASSWORD=" + userPassword});
        conexao.open();
        if (onServer)
            kvtest::pgEnableRole(conexao); // as the host does; the parts' sessions carry it over
        if (edges && !onServer) {
            // After 0.99999 of its day, where the master still counts a lot in that day unless the
            // day ends the range (no import writes a fraction of a second; a host's session may).
            // The server's owner cannot run this update through the statement front end yet.
            kv::db::Query later(conexao);
            later.setSqlText(QStringLiteral("UPDATE KOVRA_VEN.ITEM_PEDIDO_LOTE SET DATA_MOVIMENTACAO = DATA_MOVIMENTACAO + 0.5 / 86400 "
                                            "WHERE ID_ITEM_PEDIDO_LOTE IN (1, 2, 3, 4, 9, 10, 11, 12)"));
            later.execute();
        }
        // Every line, and the first line offered (the other lines print after all of its rows).
        std::vector<double> lines{0};
        {
            kv::db::Query linhas(conexao);
            stm::prepareQ_Linha(linhas);
            linhas.open();
            linhas.next();
            if (!linhas.eof())
                lines.push_back(linhas.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
        }
        // Every value with its type, row by row.
        const auto read = [&](const stm::Filtro& f, bool emPartes, int* partes) {
            kv::db::SnapshotScope vista(conexao);
            kv::db::Query master(conexao);
            stm::prepareQ_Relatorio(master);
            stm::setQ_RelatorioParams(master, f);
            *partes = stm::AbrirQ_Relatorio(master, f, stm::TotalGeral::EmTodas, emPartes);
            QStringList rows;
            for (; !master.eof(); master.next()) {
                QStringList cells;
                for (int i = 0; i < master.fieldCount(); ++i) {
                    const QVariant v = master.field(i).value();
                    cells << QString::fromLatin1(v.typeName()) + u':' + v.toString();
                }
                rows << cells.join(u'|');
            }
            return rows;
        };
        const std::pair<QDate, QDate> ranges[] = {{QDate(2024, 2, 27), QDate(2024, 3, 8)}, {QDate(2024, 3, 2), QDate(2024, 3, 4)}};
        int parted = 0;
        for (const auto& [from, to] : ranges) {
            for (int k = 0; k < 4; ++k) {
                for (double line : lines) {
                    const stm::Filtro f{.dataInicial = from, .dataFinal = to, .idLinhaProducao = line,
                                        .quebrarAlmoxarifado = bool(k & 1), .exibirSIFOrigem = bool(k & 2)};
                    int partes = 0, uma = 0;
                    const QStringList parts = read(f, true, &partes);
                    const QStringList whole = read(f, false, &uma);
                    QCOMPARE(uma, 1);
                    QVERIFY2(parts == whole, qPrintable(QStringLiteral("%1..%2 line %3 switches %4:\n%5\none run:\n%6")
                                                            .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                                                            .arg(line).arg(k)
                                                            .arg(parts.join(u'\n'), whole.join(u'\n'))));
                    parted += partes > 1 && !whole.isEmpty();
                }
            }
        }
        QVERIFY(parted > 0); // the parts were read, not only the one run
        if (!edges)
            return;
        for (int k = 0; k < 4; ++k) {
            QStringList options{QStringLiteral("report"), QStringLiteral("data"), db, QStringLiteral("--user"), kUser,
                                "--from", "2024-02-27", "--to", "2024-03-08"};
            if (k & 1)
                options << "--warehouse-break";
            if (k & 2)
                options << "--sif-origin";
            const Run parts = run(options);
            const Run whole = run(options + QStringList{QStringLiteral("--one-run")});
            QVERIFY2(parts.code == 0 && whole.code == 0, parts.err.constData());
            QCOMPARE(parts.out, whole.out);
            QVERIFY(parts.out.contains("\"SEQUENCIA\""));
        }
    }

    // Random plants, many filters: the statements must give exactly what the rules give.
    // Five plants a row, so that each row stays well inside the test function's time limit.
    void matchesReferenceModel_data()
    {
        QTest::addColumn<int>("firstSeed");
        const int seeds = qEnvironmentVariableIsSet("KV_REPORT_SEEDS") ? qEnvironmentVariableIntValue("KV_REPORT_SEEDS") : 15;
        for (int first = 1; first <= seeds; first += 5)
            QTest::addRow("seeds %d-%d", first, first + 4) << first;
    }
    void matchesReferenceModel()
    {
        QFETCH(int, firstSeed);
        int compared = 0, rows = 0;
        for (int seed = firstSeed; seed < firstSeed + 5; ++seed) {
            const Dataset d = randomDataset(quint32(seed), kUser);
            const QString db = load(d);
            QVERIFY2(!db.isEmpty(), qPrintable(QStringLiteral("seed %1").arg(seed)));

            const auto linhas = model::linhas(d, kUser);
            const Run lr = run({QStringLiteral("report"), QStringLiteral("lines"), db, QStringLiteral("--user"), kUser});
            QCOMPARE(lr.code, 0);
            QStringList got, want;
            for (const auto& v : QJsonDocument::fromJson(lr.out).array())
                got << show(v.toObject().value(QStringLiteral("ID_LINHA_PRODUCAO"))) + u'|'
                        + show(v.toObject().value(QStringLiteral("DESCRICAO")));
            for (const auto& l : linhas)
                want << show(l.id) + u'|' + show(Text(l.descricao));
            QVERIFY2(got == want, qPrintable(QStringLiteral("seed %1 lines:\n%2\nexpected:\n%3").arg(seed).arg(got.join(u'\n'), want.join(u'\n'))));

            QRandomGenerator rng(quint32(seed) * 7919u);
            for (int k = 0; k < 4; ++k) {
                model::Filter f;
                f.user = kUser;
                f.from = QDate(2024, 3, 1 + int(rng.bounded(3)));
                f.to = f.from.addDays(int(rng.bounded(4)));
                f.quebrarAlmoxarifado = k & 1;
                f.exibirSifOrigem = k & 2;
                f.linha = rng.bounded(3) == 0 ? 0 : linhas[rng.bounded(int(linhas.size()))].id;
                QStringList options{"--from", f.from.toString(Qt::ISODate), "--to", f.to.toString(Qt::ISODate)};
                if (f.linha)
                    options << "--line" << QString::number(f.linha);
                if (f.quebrarAlmoxarifado)
                    options << "--warehouse-break";
                if (f.exibirSifOrigem)
                    options << "--sif-origin";
                QString failure;
                const QJsonArray master = data(db, options, &failure);
                QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("seed %1 %2: %3").arg(seed).arg(options.join(u' '), failure)));
                const QStringList actual = lines(master);
                const QStringList expected = lines(model::report(d, f));
                if (actual != expected) {
                    QString diff;
                    for (int i = 0; i < std::max(actual.size(), expected.size()); ++i) {
                        const QString a = actual.value(i), e = expected.value(i);
                        diff += (a == e ? QStringLiteral("  ") : QStringLiteral("! ")) + e
                            + (a == e ? QString() : QStringLiteral("\n  got: ") + a) + u'\n';
                    }
                    QFAIL(qPrintable(QStringLiteral("seed %1, kovra report data %2 %3 (CSV in %4):\n%5")
                                         .arg(seed).arg(db, options.join(u' '), QFileInfo(db).path(), diff)));
                }
                // The printed report lists each side once per classification group: one filter a
                // plant, through the whole report (the lists as the window reads them).
                if (k == seed % 4) {
                    const QString pdf = tmp.filePath(QStringLiteral("plant%1.pdf").arg(plants));
                    const Run pr = run(QStringList{"report", "pdf", db, "--user", kUser, "--out", pdf} + options);
                    QVERIFY2(pr.code == 0, pr.err.constData());
                    const QString sides = QString::fromUtf8(pr.out).trimmed().section(u',', -1).trimmed();
                    QCOMPARE(sides, QStringLiteral("%1 sides").arg(model::printedSides(model::report(d, f), f)));
                }
                ++compared;
                rows += int(expected.size());
            }
        }
        qInfo("%d runs compared, %d master and sequence rows", compared, rows);
    }
};

QTEST_GUILESS_MAIN(TstReportStatements)
#include "tst_report_statements.moc"
