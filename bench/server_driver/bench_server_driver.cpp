// Both drivers side by side on the same plant: `kovra report data` of the workloads people run on a
// database file and on a database server (a throwaway cluster of its own, on a Unix socket),
// their outputs compared byte for byte; the server's plan of the sequence list; the typical run
// again in one host's open session; then eight hosts running reports on the server while a
// writer loads a day of production: throughput, the slowest run, the writer's slowest statement,
// and whether every run read one consistent view.
//
//   bench_server_driver [WORKDIR] [--hosts-only] [--plant DIR]
//     --hosts-only: only the eight hosts and the writer
//     --plant DIR:  a plant's extracts (kovra db import), loaded into a file and into the server,
//                   instead of the month demo
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "bench/support/demo_runs.h"
#include "db/database.h"
#include "db/postgresql/pg_session.h"
#include "db/query.h"
#include "server/server_access.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

// Starts the cluster when constructed, stops it however the bench ends.
struct Cluster {
    QString script = QStringLiteral(KV_SOURCE_DIR "/scripts/pg-cluster");
    QString state;
    QString address;
    explicit Cluster(const QString& dir) : state(dir + QStringLiteral("/pg-address"))
    {
        if (QProcess::execute(script, {QStringLiteral("start"), state}) != 0) {
            std::fprintf(stderr, "the database server did not start\n");
            std::exit(1);
        }
        QFile f(state);
        f.open(QIODevice::ReadOnly);
        address = QString::fromUtf8(f.readAll()).trimmed();
        qputenv("PGPASSFILE", (state + QStringLiteral(".pgpass")).toLocal8Bit());
    }
    ~Cluster() { QProcess::execute(script, {QStringLiteral("stop"), state}); }
};

QString withUser(QString address, const QString& user, const QString& database)
{
    const qsizetype at = address.indexOf(u'@');
    const qsizetype slash = address.indexOf(u'/', at);
    const qsizetype query = address.indexOf(u'?');
    return QStringLiteral("postgresql://") + user + address.mid(at, slash - at + 1) + database + address.mid(query);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One report run as a host runs it: the master query, then each master row's list, all in one
// snapshot. Returns whether the master rows read again at the end are the rows read first.
bool reportRun(kv::db::Database& db, QDate day, double line)
{
    db.beginSnapshot();
    kv::db::Query master(db), item(db);
    stm::prepareQ_Relatorio(master);
    stm::prepareQ_RelatorioItem(item);
    stm::Filtro filtro;
    filtro.dataInicial = filtro.dataFinal = day;
    filtro.idLinhaProducao = line;
    stm::setQ_RelatorioParams(master, filtro);
    master.open();
    const int first = master.rowCount();
    for (master.first(); !master.eof(); master.next()) {
        stm::bindQ_RelatorioItem(item, master, filtro);
        item.open();
        item.rowCount();
    }
    master.close();
    master.open();
    const bool same = master.rowCount() == first;
    master.close();
    db.endSnapshot();
    return same;
}

} // namespace

int run(QCoreApplication& app, int argc, char** argv)
{
    const QString dir = kvbench::workDir(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype plantAt = args.indexOf(QStringLiteral("--plant"));
    const QString plant = plantAt > 0 ? args.value(plantAt + 1) : QString();
    QString file;
    if (plant.isEmpty()) {
        file = kvbench::demoDatabase(dir, QStringLiteral("month"));
    } else {
        // The extracts into a file of their own, made anew: the same rows the server gets.
        file = QDir(dir).filePath(QStringLiteral("plant.db"));
        QFile::remove(file);
        double created = 0, imported = 0;
        kvbench::runKovra({QStringLiteral("db"), QStringLiteral("create"), file}, &created);
        kvbench::runKovra({QStringLiteral("db"), QStringLiteral("import"), file, plant}, &imported);
        std::printf("imported %s into a file in %.1f s\n", qPrintable(plant), created + imported);
    }
    Cluster cluster(dir);

    // The same demo on the server, the module's role (which `kovra report` enables), and the demo's
    // operator with a login of its own.
    const QString password = QStringLiteral("B") + QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString rolePassword = QStringLiteral("R") + QString::number(QRandomGenerator::system()->generate64(), 36);
    qputenv("KOVRA_ROLE_NAME", "KOVRA_USER");
    qputenv("KOVRA_ROLE_PASSWORD", rolePassword.toUtf8());
    {
        kv::db::Database admin;
        admin.setAddress(cluster.address);
        admin.open();
        auto& s = *kv::db::postgresql::serverSession(admin.connection());
        s.query(QStringLiteral("create database month"));
    }
    double created = 0;
    const QString adminAddress = withUser(cluster.address, QStringLiteral("kovra_admin"), QStringLiteral("month"));
    if (plant.isEmpty()) {
        kvbench::runKovra({QStringLiteral("db"), QStringLiteral("create"), adminAddress, QStringLiteral("--demo"),
                           QStringLiteral("month")},
                          &created);
        std::printf("created the month demo on the server in %.1f s\n", created);
    } else {
        double imported = 0;
        kvbench::runKovra({QStringLiteral("db"), QStringLiteral("create"), adminAddress}, &created);
        kvbench::runKovra({QStringLiteral("db"), QStringLiteral("import"), adminAddress, plant}, &imported);
        std::printf("imported %s into the server in %.1f s\n", qPrintable(plant), created + imported);
    }
    {
        kv::db::Database admin;
        admin.setAddress(withUser(cluster.address, QStringLiteral("kovra_admin"), QStringLiteral("month")));
        admin.open();
        kv::db::postgresql::serverSession(admin.connection())
            ->query(QStringLiteral("alter role operador login password '%1'").arg(password));
    }
    {
        // The operator's password beside the administrator's, for every connection from here on.
        QFile pass(cluster.state + QStringLiteral(".pgpass"));
        const QString host = cluster.address.mid(cluster.address.indexOf(u"host=") + 5);
        if (!pass.open(QIODevice::Append) || pass.write((host + QStringLiteral(":5432:*:operador:") + password + u'\n').toUtf8()) < 0)
            throw std::runtime_error("cannot write the password file");
    }
    const QString server = withUser(cluster.address, QStringLiteral("operador"), QStringLiteral("month"));
    const QString owner = withUser(cluster.address, QStringLiteral("kovra_admin"), QStringLiteral("month"));
    const auto enableRole = [&](kv::db::Database& db) {
        kv::db::Query q(db);
        q.setSqlText(QStringLiteral("SET ROLE KOVRA_USER IDENTIFIED BY ") + rolePassword);
        q.execute();
    };
    // The row security on or off, as the administrator: on the company tables and on the tables
    // whose company follows from their parents.
    const auto setPolicies = [&](bool on) {
        kv::db::Database admin;
        admin.setAddress(owner);
        admin.open();
        for (const QString& table : kv::server::guardedTables())
            kv::db::postgresql::serverSession(admin.connection())
                ->query(QStringLiteral("alter table %1 %2 row level security").arg(table, on ? u"enable"_qs : u"disable"_qs));
    };

    const kvbench::DemoSpan span = kvbench::demoSpan(file);
    const QDate day = span.first.addDays(span.first.daysTo(span.last) / 2);
    struct Workload {
        const char* name;
        QDate from, to;
        double line;
        bool policies; // also timed with and without the row security
    };
    const bool hostsOnly = args.contains(QStringLiteral("--hosts-only"));
    const QDate weekEnd = std::min(span.last, day.addDays(6));
    for (const Workload& w : {Workload{"typical: one line, 1 day", day, day, span.line, true},
                              Workload{"all lines, a week", day, weekEnd, 0, false},
                              Workload{"stress: all lines, month", span.first, span.last, 0, true}}) {
        if (hostsOnly)
            break;
        QStringList report{QStringLiteral("report"), QStringLiteral("data"), QString(), QStringLiteral("--from"),
                           w.from.toString(Qt::ISODate), QStringLiteral("--to"), w.to.toString(Qt::ISODate)};
        if (w.line != 0)
            report << QStringLiteral("--line") << QString::number(w.line);
        double onFile = 0, onServer = 0;
        report[2] = file;
        const QByteArray a = kvbench::runKovraMedian(report, &onFile);
        report[2] = server;
        const QByteArray b = kvbench::runKovraMedian(report, &onServer);
        std::printf("%-26s kovra report data (median of 3): file %.3f s, server %.3f s (%.2fx); output %lld bytes, %s\n",
                    w.name, onFile, onServer, onServer / onFile, qint64(a.size()), a == b ? "identical" : "DIFFERENT");
        std::fflush(stdout);
        if (w.policies) {
            // What the row security costs: runs with and without it, in alternating pairs.
            std::vector<double> with, without;
            bool same = true;
            for (int pair = 0; pair < 5; ++pair) {
                for (const bool on : {false, true}) {
                    setPolicies(on);
                    double seconds = 0;
                    same = kvbench::runKovra(report, &seconds) == b && same;
                    (on ? with : without).push_back(seconds);
                }
            }
            std::printf("%-26s server with row security %.3f s, without %.3f s (medians of 5 pairs; %+.1f%%), "
                        "output %s\n",
                        w.name, median(with), median(without), 100.0 * (median(with) / median(without) - 1),
                        same ? "identical" : "DIFFERENT");
            std::fflush(stdout);
        }
    }

    // The server's plan of the typical day's first sequence list: which day's index it reads,
    // the shipping day's (order items) or the slaughter day's (head slaughtered).
    if (!hostsOnly) {
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setAddress(server);
        db.open();
        enableRole(db);
        kv::db::Query master(db), plan(db);
        stm::prepareQ_Relatorio(master);
        stm::Filtro filtro;
        filtro.dataInicial = filtro.dataFinal = day;
        filtro.idLinhaProducao = span.line;
        stm::setQ_RelatorioParams(master, filtro);
        master.open();
        plan.setSqlText(QStringLiteral("EXPLAIN ") + stm::Q_RelatorioItemSql().join(u'\n'));
        stm::bindQ_RelatorioItem(plan, master, filtro);
        plan.open();
        bool shippingDay = false, slaughterDay = false;
        std::printf("the sequence list's plan on the server:\n");
        for (; !plan.eof(); plan.next()) {
            const QString step = plan.field(0).asString();
            shippingDay = shippingDay || step.contains(QStringLiteral("ix_item_pedido_lote_data"));
            slaughterDay = slaughterDay || step.contains(QStringLiteral("ix_registro_abate_data"));
            std::printf("  %s\n", qPrintable(step));
        }
        std::printf("the list reads the shipping day's index: %s; the slaughter day's: %s\n", shippingDay ? "yes" : "no",
                    slaughterDay ? "yes" : "no");
        std::fflush(stdout);
    }

    // One host's session, open all day as the window's is: its first typical run plans the
    // statements, the runs after it reuse the lists' plan.
    {
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setAddress(server);
        db.open();
        enableRole(db);
        std::vector<double> later;
        double first = 0;
        for (int r = 0; r < 4; ++r) {
            QElapsedTimer t;
            t.start();
            reportRun(db, day, span.line);
            (r == 0 ? first : later.emplace_back()) = t.nsecsElapsed() / 1e9;
        }
        std::printf("typical in an open session: first run %.3f s, later runs (median of 3) %.3f s\n", first, median(later));
        std::fflush(stdout);
    }

    // Eight hosts running the typical report over and over while a writer loads a day of
    // production: the report's day's box lots once more, in statements of 200 rows, each committed.
    constexpr int hosts = 8, runsPerHost = 3;
    std::atomic<bool> writing = true;
    std::atomic<int> inconsistent = 0, failures = 0;
    std::vector<double> runSeconds;
    std::mutex m;
    double slowestWrite = 0;
    qint64 written = 0;
    std::thread writer([&] {
      try {
        kv::db::Database db; // the floor writes through an application of its own, not the module's role
        db.setAddress(owner);
        db.open();
        auto& s = *kv::db::postgresql::serverSession(db.connection());
        const QString dayStart = day.toString(Qt::ISODate);
        for (qint64 offset = 0; writing; offset += 200) {
            QElapsedTimer t;
            t.start();
            const auto rows = s.query(QStringLiteral(
                "insert into kovra_pcp.lote_entrada select l.id_lote_entrada + 1e9, l.numero_caixa, l.sequencial_produto, "
                "l.codigo_almoxarifado, l.codigo_sif, l.id_item_pedido_lote, l.id_item_recepcao_produto, l.peso "
                "from kovra_pcp.lote_entrada l join kovra_ven.item_pedido_lote i on i.id_item_pedido_lote = l.id_item_pedido_lote "
                "where i.data_movimentacao >= $1::timestamp and i.data_movimentacao < $1::timestamp + interval '1 day' "
                "and l.id_lote_entrada < 1e9 order by l.id_lote_entrada offset $2 limit 200 returning 1"),
                {dayStart, offset});
            slowestWrite = std::max(slowestWrite, t.nsecsElapsed() / 1e9);
            written += rows.size();
            if (rows.isEmpty())
                break; // the whole day is in
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "the writer failed: %s\n", e.what());
        ++failures;
      }
    });
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int h = 0; h < hosts; ++h)
        threads.emplace_back([&] {
            try {
                kv::db::Database db(QStringLiteral("Data_Base"));
                db.setAddress(server);
                db.open();
                enableRole(db);
                for (int r = 0; r < runsPerHost; ++r) {
                    QElapsedTimer t;
                    t.start();
                    if (!reportRun(db, day, span.line))
                        ++inconsistent;
                    std::lock_guard lock(m);
                    runSeconds.push_back(t.nsecsElapsed() / 1e9);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "a host failed: %s\n", e.what());
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    writing = false;
    writer.join();
    std::printf("%d hosts x %d typical runs with a writer: %.2f runs/s, run median %.3f s, slowest %.3f s; "
                "writer %lld rows, slowest statement %.3f s; %d runs saw the data change, %d failed\n",
                hosts, runsPerHost, double(runSeconds.size()) / seconds, median(runSeconds),
                *std::max_element(runSeconds.begin(), runSeconds.end()), written, slowestWrite, inconsistent.load(),
                failures.load());
    return failures ? 1 : 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Caught here, so that the cluster is stopped on the way out whatever failed.
    try {
        return run(app, argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server_driver: %s\n", e.what());
        return 1;
    }
}
