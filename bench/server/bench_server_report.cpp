// The report's two heavy statements on a demo database: the master query over a range of
// shipping days with all lines, then the sequence-list query once for every master row.
//   bench_server_report DB FROM TO [USER] [--plan | --master]      (dates YYYY-MM-DD)
// --plan prints the query plan of both statements as SQLite runs them, instead of timing;
// --master runs the master query alone (to count its instructions under a profiler, say).
#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/query.h"
#include "db/oracle/dialect.h"
#include "db/oracle/sqlite_backend.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "server/server_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv::db;

// Arguments are sorted into switches and positionals, then one Database serves whichever mode was
// chosen. Plan mode returns before any timing. Otherwise the master query is opened and counted
// first, and its rows then drive the list query, which is prepared once and bound again for each
// master row. The exit code is 2 for wrong usage, 1 for a database error and 0 otherwise.
int main(int argc, char** argv)
{
    QStringList positional;
    bool plan = false;
    bool masterOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Switches may stand anywhere among the arguments. An unknown one counts as a positional,
        // so a mistyped switch after the two dates is taken as USER.
        if (a == u"--plan")
            plan = true;
        else if (a == u"--master")
            masterOnly = true;
        else
            positional << a;
    }
    if (positional.size() < 3 || positional.size() > 4) {
        std::fprintf(stderr, "usage: bench_server_report DB FROM TO [USER] [--plan | --master]\n");
        return 2;
    }
    const QString path = positional[0];
    const QDateTime from = parseIsoDateTime(positional[1]);
    const QDateTime to = parseIsoDateTime(positional[2]);
    const QString user = positional.value(3, QStringLiteral("GERENTE"));
    QTextStream out(stdout);
    try {
        Database db(QStringLiteral("Data_Base"));
        db.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user});
        if (plan) {
            const std::pair<const char*, QString> statements[] = {
                {"master query", U_RMapeamentoExpedicaoSaida::Q_RelatorioSql().join(u'\n')},
                {"sequence list", U_RMapeamentoExpedicaoSaida::Q_RelatorioItemSql().join(u'\n')}};
            for (const auto& [file, sql] : statements) {
                // The statement is translated here, before the prefix goes on, so that the plan is
                // that of the SQLite text.
                const auto t = oracle::translate(sql, oracle::SqliteBackend(), kv::server::serverSchemas());
                Query q(db);
                q.setSqlText(QStringLiteral("EXPLAIN QUERY PLAN ") + t.sql);
                // Every parameter gets a placeholder 0, since the plan is wanted and not the rows.
                for (const QString& name : q.paramNames())
                    q.bindFloat(name, 0);
                q.open();
                out << file << "\n";
                // Column 3 of SQLite's plan rows is the readable detail; the columns before it are
                // ids and an unused one.
                for (; !q.eof(); q.next())
                    out << "  " << q.field(3).asString() << "\n";
            }
            return 0;
        }

        QElapsedTimer t;
        Query master(db);
        U_RMapeamentoExpedicaoSaida::prepareQ_Relatorio(master);
        U_RMapeamentoExpedicaoSaida::setQ_RelatorioParams(master, {.dataInicial = from.date(), .dataFinal = to.date()});
        // The clock starts after preparing and binding, so the first-row time covers open() alone.
        // The second reading runs from the same start and therefore includes the first.
        t.start();
        master.open();
        const double firstRow = t.nsecsElapsed() / 1e9;
        const int rows = master.rowCount();
        const double masterSeconds = t.nsecsElapsed() / 1e9;
        out << "master query: " << rows << " rows, first row " << QString::number(firstRow, 'f', 2) << " s, all rows "
            << QString::number(masterSeconds, 'f', 2) << " s\n";
        out.flush();
        if (masterOnly)
            return 0;

        Query list(db);
        U_RMapeamentoExpedicaoSaida::prepareQ_RelatorioItem(list);
        std::vector<double> times;
        times.reserve(size_t(rows));
        qint64 sequences = 0;
        QElapsedTimer total;
        total.start();
        // Counting comes before this loop, so the master goes back to its first row here.
        for (master.first(); !master.eof(); master.next()) {
            t.restart();
            U_RMapeamentoExpedicaoSaida::bindQ_RelatorioItem(list, master, {});
            list.open();
            sequences += list.rowCount();
            list.close(); // every row runs the statement: this measures one run, not a kept list
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        // This also covers stepping through the master, so it exceeds the sum of the single times.
        const double totalSeconds = total.nsecsElapsed() / 1e9;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        // The index is cut down to a whole number: with 10 times, the median takes index 4 (from
        // 4.5) and p95 index 8 (from 8.55). The empty check comes first because size() - 1 would
        // wrap around on an empty list.
        auto pct = [&](double p) { return sorted.empty() ? 0.0 : sorted[size_t(p * double(sorted.size() - 1))]; };
        out << "sequence lists: " << times.size() << " lists, " << sequences << " rows, median "
            << QString::number(pct(0.5), 'f', 3) << " ms, p95 " << QString::number(pct(0.95), 'f', 3) << " ms, max "
            << QString::number(pct(1.0), 'f', 3) << " ms, total " << QString::number(totalSeconds, 'f', 2) << " s\n";
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
