/*
 * Simulates the plant's server for the error tests, with the inconsistency table and the error
 * wording kept in one FakePlant shared by its connections. Every statement passes through enter(),
 * which logs it and may make it fail, before its text is matched. Recording moves test-supplied
 * pending rows into the table, listing reads them back in order, and clearing empties both lists.
 * Unknown text throws, so the statement functions at the end must match what the module sends
 * character for character.
 */
#include "fake_plant.h"

#include "server/error_wording.h"

#include "db/date_time.h"
#include "db/driver.h"
#include "db/error.h"
#include "tests/support/rows_cursor.h"

using namespace kv::db;

namespace {

using kvtest::oneRow;
using kvtest::Rows;

class PlantConnection final : public kv::db::Connection {
public:
    FakePlant& s = FakePlant::instance();

    // Logging comes first, so failAt counts from 1 and includes the failing statement: with failAt
    // 2 the first one runs and the second throws. Keys in failures match anywhere in the text, so
    // a procedure name is enough.
    void enter(const QString& sql, const ParamMap& params)
    {
        s.log << kvtest::described(sql, params);
        if (s.log.size() == s.failAt)
            throw DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        for (auto it = s.failures.begin(); it != s.failures.end(); ++it)
            if (sql.contains(it.key()))
                throw DatabaseError(it.value());
    }

    std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) override
    {
        enter(sql, params);
        if (sql == FakePlant::lookup()) {
            const QString raw = params.value(QStringLiteral("1")).value.toString();
            // A valid override replaces the real wording, which lets a test dictate the answer;
            // otherwise the raw error text bound as parameter "1" goes through errorWording.
            const QVariant wording = s.wordingOverride.isValid() ? s.wordingOverride
                                                                 : QVariant(kv::server::errorWording(raw));
            return oneRow({"MENSAGEM", FieldType::Text}, wording.isNull() ? QVariant() : wording);
        }
        if (sql == FakePlant::listing()) {
            std::vector<QVector<QVariant>> out;
            auto rows = s.registradas;
            // Repeats the listing's "order by" on a copy: date first, then especie, with ties left
            // in the order they were recorded.
            std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) {
                return std::pair(a.data, a.especie) < std::pair(b.data, b.especie);
            });
            // The description goes out twice, as the statement asks: in full and cut to 250
            // characters. A text of 300 characters gives columns of 300 and 250.
            for (const auto& r : rows)
                out.push_back({r.empresa, toDays(r.data.startOfDay()), r.chave, r.especie, r.documento, r.descricao,
                               r.descricao.left(250)});
            return std::make_unique<Rows>(
                QVector<Column>{{"CODIGO_EMPRESA", FieldType::Float}, {"DATA", FieldType::DateTime},
                                {"CHAVE", FieldType::Float}, {"ESPECIE", FieldType::Text},
                                {"DOCUMENTO", FieldType::Text}, {"DESCRICAO_ERRO", FieldType::Text},
                                {"DESCRICAO", FieldType::Text}},
                std::move(out));
        }
        // The host hands over no parameters here, so the module's start-up query succeeds with an
        // empty result.
        if (sql == u"select * from kovra.kovra_session where name like '*BDE*%' order by n_value")
            return std::make_unique<Rows>(QVector<Column>{{"NAME", FieldType::Text}, {"C_VALUE", FieldType::Text},
                                                          {"N_VALUE", FieldType::Float}},
                                          std::vector<QVector<QVariant>>{});
        if (auto answer = kvtest::lookupAnswer(sql, params, s.sysdate, s.empresa, s.empresas))
            return answer;
        throw DatabaseError(QStringLiteral("fake plant: unexpected query: ") + sql);
    }

    void execute(const QString& sql, const ParamMap& params) override
    {
        enter(sql, params);
        if (sql == FakePlant::record()) {
            // The pending rows are kept, so recording twice without clearing in between lists them
            // twice.
            s.registradas += s.pendentes;
            return;
        }
        if (sql == FakePlant::clearing()) {
            s.pendentes.clear();
            s.registradas.clear();
            return;
        }
        if (sql == u"delete kovra.kovra_session where name like '*BDE*%'")
            return;
        throw DatabaseError(QStringLiteral("fake plant: unexpected statement: ") + sql);
    }
};

class PlantDriver final : public kv::db::Driver {
public:
    std::unique_ptr<kv::db::Connection> connect(const QStringList&) override { return std::make_unique<PlantConnection>(); }
};

} // namespace

FakePlant& FakePlant::instance()
{
    // Registers "FAKEPLANT" once, on first use, and keeps the object for the life of the process.
    static FakePlant* plant = [] {
        Engine::instance().registerDriver(QStringLiteral("FAKEPLANT"), [] { return std::make_unique<PlantDriver>(); });
        return new FakePlant;
    }();
    return *plant;
}

// Overwrites the fields in place, so connections already open see the emptied state.
void FakePlant::reset() { *this = FakePlant(); }

Handle FakePlant::open()
{
    auto& engine = Engine::instance();
    if (!engine.hasSession(Engine::defaultSession()))
        engine.createSession(Engine::defaultSession());
    return engine.open(QStringLiteral("FAKEPLANT"), {QStringLiteral("USER NAME=host")}, Engine::defaultSession());
}

QString FakePlant::lookup() { return QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"); }

QString FakePlant::record()
{
    return QStringLiteral("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
}

QString FakePlant::clearing()
{
    return QStringLiteral("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                          "  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
}

QString FakePlant::listing()
{
    // The line breaks and the trailing space belong to the statement, because open() compares the
    // whole text.
    return QStringLiteral("select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\n"
                          "from kovra_fis.inconsistencia_contabilizacao i\norder by i.data,\ni.especie\n ");
}
