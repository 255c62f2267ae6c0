#include "U_RMapeamentoExpedicaoSaida_Partes.h"

#include "db/database.h"
#include "db/date_time.h"
#include "db/driver.h"
#include "db/query.h"
#include "db/query_prefetch.h"

#include <QThread>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <optional>

namespace U_RMapeamentoExpedicaoSaida {

using kv::db::Query;

namespace {

// The lines a run for every line may print: those of the companies the user may see, active or
// not (the master statement does not ask whether a line is active; the filter's list does).
const char* const kLinhasPermitidas =
    "select id_linha_producao from kovra_pcp.linha_producao"
    " where codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)"
    " order by id_linha_producao";

// The shipping days on which order-item lots moved within the run's range, and whether one
// moved after 0.99999 of its day: the master takes such a lot into its day unless that day ends
// the range, so a part that ends on that day would leave it out.
const char* const kDiasComMovimento =
    "select trunc(data_movimentacao) dia,"
    " max(case when data_movimentacao > trunc(data_movimentacao) + 0.99999 then 1 else 0 end) fim_do_dia"
    " from kovra_ven.item_pedido_lote"
    " where data_movimentacao between trunc(:data_inicial) and (trunc(:data_final)+0.99999)"
    " group by trunc(data_movimentacao) order by 1";

// The master orders and partitions its rows by DESCRICAO_LINHA (the line's number as
// to_char(..., '00000000'), then its description) and the shipping day before anything else, and
// counts over the whole result only in TOTAL_GERAL. A part bound for one span of days therefore
// holds exactly the whole run's rows of those days, in the whole run's order, and the lines'
// blocks follow one another in the order of their numbers while those print as eight digits.
bool numeroOrdenado(double idLinha) { return idLinha >= 0 && idLinha < 1e8 && std::floor(idLinha) == idLinha; }

struct Plano {
    std::vector<std::pair<QDate, QDate>> dias; // the parts' first and last shipping days, in order
    double primeiraLinha = 0;                  // the line whose rows come first
};

std::optional<Plano> planejar(kv::db::Database& db, const Filtro& filtro)
{
    if (!filtro.dataInicial.isValid() || !filtro.dataFinal.isValid() || filtro.dataInicial >= filtro.dataFinal)
        return std::nullopt;
    // On a server the parts read one view only when the run holds one for them to join.
    if (db.connection().sharesSnapshots() && db.snapshot().isEmpty())
        return std::nullopt;

    Plano plano;
    if (filtro.idLinhaProducao != 0) {
        plano.primeiraLinha = filtro.idLinhaProducao;
        if (!numeroOrdenado(filtro.idLinhaProducao))
            return std::nullopt;
    } else {
        Query linhas(db);
        linhas.setSqlText(QString::fromLatin1(kLinhasPermitidas));
        linhas.open();
        if (linhas.eof())
            return std::nullopt;
        plano.primeiraLinha = linhas.field(0).asFloat();
        for (; !linhas.eof(); linhas.next())
            if (!numeroOrdenado(linhas.field(0).asFloat()))
                return std::nullopt;
    }

    Query dias(db);
    dias.setSqlText(QString::fromLatin1(kDiasComMovimento));
    dias.bindDateTime(QStringLiteral("DATA_INICIAL"), kv::db::calendarDateTime(filtro.dataInicial));
    dias.bindDateTime(QStringLiteral("DATA_FINAL"), kv::db::calendarDateTime(filtro.dataFinal));
    dias.open();
    std::vector<std::pair<QDate, bool>> movimento; // day, a lot moved after 0.99999 of it
    for (; !dias.eof(); dias.next())
        movimento.emplace_back(dias.field(0).asDateTime().date(), dias.field(1).asInteger() != 0);
    for (size_t i = 0; i < movimento.size(); ++i) {
        const QDate primeiro = movimento[i].first;
        QDate ultimo = primeiro;
        // A day whose last moments count goes on to the next day with shipments, or to the day
        // after it (which has none) when no other follows.
        while (movimento[i].second && ultimo < filtro.dataFinal) {
            if (i + 1 == movimento.size()) {
                ultimo = ultimo.addDays(1);
                break;
            }
            ultimo = movimento[++i].first;
        }
        plano.dias.emplace_back(primeiro, ultimo);
    }
    if (plano.dias.size() < 2)
        return std::nullopt; // one part is the run in one piece
    return plano;
}

// The rows of the whole run from its parts: the first line's rows of each part as soon as that
// part is in (and every part before it), the other lines' once the last part is in, line after
// line in their order; within a line, the parts' rows in their order.
class CursorEmPartes final : public kv::db::Cursor {
public:
    CursorEmPartes(kv::db::Database& db, const Filtro& filtro, Plano plano, TotalGeral total,
                   std::unique_ptr<kv::db::QueryPrefetch> leitores)
        : db_(db), parte_(db), filtro_(filtro), plano_(std::move(plano)), leitores_(std::move(leitores))
    {
        prepareQ_Relatorio(parte_);
        for (size_t i = 0; i < plano_.dias.size(); ++i) {
            ligar(i);
            leitores_->enqueue(parte_);
        }
        tomar(true); // the columns, and page 1's rows
        if (total == TotalGeral::EmTodas)
            while (tomar(true)) {
            }
    }

    const QVector<kv::db::Column>& columns() const override { return columns_; }

    bool fetch(QVector<QVariant>& row) override
    {
        while (prontas_.empty())
            if (!tomar(true))
                return false;
        row = std::move(prontas_.front());
        prontas_.pop_front();
        if (colunaTotal_ >= 0)
            row[colunaTotal_] = proxima_ == plano_.dias.size() ? total_ : QVariant();
        return true;
    }

    int fetchable() override
    {
        while (tomar(false)) {
        }
        return int(prontas_.size());
    }

private:
    void ligar(size_t i)
    {
        Filtro f = filtro_;
        f.dataInicial = plano_.dias[i].first;
        f.dataFinal = plano_.dias[i].second;
        setQ_RelatorioParams(parte_, f);
    }

    // Takes in the next part; false when none is left, or (not waiting) when it is still being
    // read. A part that failed fails the run where its rows would come, not before: rows of the
    // parts ahead of it are given out first.
    bool tomar(bool esperar)
    {
        if (falhou_ || proxima_ == plano_.dias.size())
            return false;
        if (erro_) {
            if (!esperar)
                return false;
            falhou_ = true; // told once; the rows given out so far stay what they are
            std::rethrow_exception(std::exchange(erro_, nullptr));
        }
        ligar(proxima_);
        std::unique_ptr<kv::db::Cursor> linhas;
        try {
            linhas = leitores_->takeAhead(parte_, esperar);
            if (!linhas && esperar) // not fetched ahead after all: read here
                linhas = db_.connection().openOnce(parte_.statementForDriver(), parte_.paramValues());
        } catch (...) {
            if (esperar) {
                falhou_ = true;
                throw;
            }
            erro_ = std::current_exception();
            return false;
        }
        if (!linhas)
            return false;
        ++proxima_;
        if (columns_.isEmpty()) {
            columns_ = linhas->columns();
            for (int i = 0; i < columns_.size(); ++i) {
                if (columns_[i].name.compare(u"ID_LINHA_PRODUCAO", Qt::CaseInsensitive) == 0)
                    colunaLinha_ = i;
                else if (columns_[i].name.compare(u"TOTAL_GERAL", Qt::CaseInsensitive) == 0)
                    colunaTotal_ = i;
            }
        }
        QVector<QVariant> row;
        bool contada = false;
        while (linhas->fetch(row)) {
            if (!contada && colunaTotal_ >= 0) { // the part's count, the same in each of its rows
                somar(row[colunaTotal_]);
                contada = true;
            }
            const double linha = colunaLinha_ < 0 ? plano_.primeiraLinha : row[colunaLinha_].toDouble();
            if (linha == plano_.primeiraLinha)
                prontas_.push_back(std::move(row));
            else
                outrasLinhas_[linha].push_back(std::move(row));
        }
        if (proxima_ == plano_.dias.size()) {
            for (auto& [linha, rows] : outrasLinhas_)
                for (auto& r : rows)
                    prontas_.push_back(std::move(r));
            outrasLinhas_.clear();
            // Every part is in: their connections (on a server, sessions holding the run's view)
            // go now rather than when the master rows are closed.
            leitores_.reset();
        }
        return true;
    }

    // Adds a part's count in the type the statement gives it.
    void somar(const QVariant& v)
    {
        if (!v.isValid())
            return;
        if (v.typeId() == QMetaType::LongLong && (!total_.isValid() || total_.typeId() == QMetaType::LongLong))
            total_ = total_.toLongLong() + v.toLongLong();
        else
            total_ = total_.toDouble() + v.toDouble();
    }

    kv::db::Database& db_;
    Query parte_; // the master's text, bound for one part at a time
    Filtro filtro_;
    Plano plano_;
    std::unique_ptr<kv::db::QueryPrefetch> leitores_;
    size_t proxima_ = 0; // the next part to take in
    bool falhou_ = false;
    std::exception_ptr erro_; // a part's failure, met before its rows were wanted
    QVector<kv::db::Column> columns_;
    int colunaLinha_ = -1, colunaTotal_ = -1;
    std::deque<QVector<QVariant>> prontas_;                 // rows to give out, in order
    std::map<double, std::vector<QVector<QVariant>>> outrasLinhas_; // by line, in the parts' order
    QVariant total_;                                         // the parts' counts so far
};

} // namespace

int AbrirQ_Relatorio(Query& master, const Filtro& filtro, TotalGeral total, bool emPartes)
{
    master.close();
    kv::db::Database& db = *master.database();
    std::optional<Plano> plano = emPartes ? planejar(db, filtro) : std::nullopt;
    std::unique_ptr<kv::db::QueryPrefetch> leitores;
    if (plano) {
        // A connection reads two parts at least: opening one costs about what a small part does.
        const int conexoes = std::clamp(QThread::idealThreadCount(), 1, std::min(8, (int(plano->dias.size()) + 1) / 2));
        leitores = kv::db::QueryPrefetch::start(db, int(plano->dias.size()), conexoes);
    }
    if (!leitores) {
        master.open();
        return 1;
    }
    const int partes = int(plano->dias.size());
    master.openWith(std::make_unique<CursorEmPartes>(db, filtro, std::move(*plano), total, std::move(leitores)));
    return partes;
}

} // namespace U_RMapeamentoExpedicaoSaida
