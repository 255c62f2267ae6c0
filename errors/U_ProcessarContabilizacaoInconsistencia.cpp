/*
 * Shows the recorded accounting inconsistencies in a grid with a row count and prints the same
 * rows as a report. One query, Q_Inconsistencia, feeds both: the grid's model copies its rows,
 * while the report's pipeline reads the query itself. The constructor builds toolbar, grid, footer
 * and report, then opens the query, fills the model and fetches the company and period texts.
 * After reopening the query, a caller must call AtualizarGrade, or the grid and count keep the old
 * rows. The report's company and period captions are filled just before printing.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"

#include "db/date_time.h"
#include "report/print_run.h"
#include "report/query_pipeline.h"
#include "report/report.h"
#include "ui/dialogs.h"
#include "ui/format_settings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

// Being a QPointer, it turns null by itself when the window is destroyed.
QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

namespace {

// One grid column: its heading, the query field it shows and its width in pixels. Headings are
// decoded as UTF-8 because they carry accents; field names are plain ASCII.
struct Coluna {
    const char* titulo;
    const char* campo;
    int largura; // 0: the rest of the grid
};
// The order here is the order of the model's columns, and every stored row is an array of this
// size. The five fixed widths add up to 491 pixels; the last column has none and stretches over
// what remains.
const std::array<Coluna, 6> kColunas{{
    {"Empresa", "CODIGO_EMPRESA", 76},
    {"Data", "DATA", 74},
    {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},
    {"Documento", "DOCUMENTO", 146},
    {"Descrição", "DESCRICAO", 0},
}};

// The grid's rows, read from the query once it is open. The footer counts every row anyway, so
// the whole result is read at once; it is the handful of rows of one failed posting.
class ModeloInconsistencia final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces all rows with those of the query, between the reset calls so that views drop their
    // old indexes. A query that is not open leaves the model empty.
    void carregar(kv::db::Query& q)
    {
        beginResetModel();
        linhas_.clear();
        if (q.isOpen()) {
            // Field positions are looked up once, before the loop, and reused for each row.
            std::array<int, kColunas.size()> indices;
            for (size_t c = 0; c < kColunas.size(); ++c)
                indices[c] = q.fieldIndex(QString::fromLatin1(kColunas[c].campo));
            for (q.first(); !q.eof(); q.next()) {
                std::array<QVariant, kColunas.size()> linha;
                // A field with a negative index or a null value leaves an invalid QVariant, which
                // texto shows as an empty cell.
                for (size_t c = 0; c < kColunas.size(); ++c)
                    if (indices[c] >= 0 && !q.field(indices[c]).isNull())
                        linha[c] = q.field(indices[c]).value();
                linhas_.push_back(std::move(linha));
            }
            // Reading ran the query to its end, so it is put back on the first row for whoever
            // reads it next, such as the report.
            q.first();
        }
        endResetModel();
    }

    // In a table model the cells have no children, so a valid parent gets 0 rows and columns;
    // otherwise each cell would appear to contain the whole table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(linhas_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(kColunas.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QVariant& v = linhas_[size_t(index.row())][size_t(index.column())];
        if (role == Qt::DisplayRole)
            return texto(v);
        // Alignment follows the type of the stored value, not the column: numbers go right, while
        // dates, texts and empty cells go left.
        if (role == Qt::TextAlignmentRole) {
            const bool numero = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                                || v.typeId() == QMetaType::Int;
            return QVariant::fromValue(Qt::AlignVCenter | (numero ? Qt::AlignRight : Qt::AlignLeft));
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(kColunas.size()))
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(kColunas[size_t(section)].titulo);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }

private:
    // Gives a value the text the grid shows, following the module's own formats and not the system
    // locale. Types without a case of their own, invalid values included, use QVariant's
    // conversion.
    static QString texto(const QVariant& v)
    {
        const auto& formato = kv::ui::moduleFormat();
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            // Midnight is taken to mean a value without a time: 00:00:00 shows only the date,
            // 14:30 shows date and time.
            return dt.time() == QTime(0, 0) ? formato.formatDate(dt.date()) : formato.formatDateTime(dt);
        }
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int: {
            // Only the point is replaced, with no thousands separators added: the text "1234.5"
            // becomes "1234,5" where the decimal separator is a comma.
            QString t = kv::db::numberText(v.toDouble());
            return t.replace(u'.', formato.decimalSeparator);
        }
        default:
            return v.toString();
        }
    }

    std::vector<std::array<QVariant, kColunas.size()>> linhas_;
};

} // namespace

// The whole row is selected so the report can print the full DESCRICAO_ERRO, while the alias
// descricao gives the grid at most 250 characters of it. The lines have no spaces at their ends
// ("descricao" is followed by "from"), so they must be passed as separate lines and not joined
// directly.
QStringList TF_ProcessarContabilizacaoInconsistencia::textoInconsistencia()
{
    return {QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("from kovra_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
            QStringLiteral("i.especie"), QStringLiteral(" ")};
}

// The query is bound to Data_Base() in the initializer list, so the data module must exist before
// the window is created. The base class must already have made ToolBar1, Panel_ToolBar and B_Sair,
// which the code below positions against.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(Data_Base())
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(885, 560);

    // Toolbar: a divider after "&Sair", then "&Imprime".
    auto* divisor = new QFrame(ToolBar1);
    divisor->setObjectName(QStringLiteral("ToolButton1"));
    divisor->setFrameShape(QFrame::VLine);
    divisor->setFrameShadow(QFrame::Sunken);
    divisor->setGeometry(B_Sair->geometry().right() + 4, 4, 2, 22);
    B_Imprime = Panel_ToolBar->addSpeedButton("B_Imprime", B_Sair->geometry().right() + 9, QStringLiteral("&Imprime"),
                                              QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    connect(B_Imprime, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_ImprimeClick(B_Imprime); }));

    Q_Inconsistencia.setSql(textoInconsistencia());
    // The window owns the model as its QObject parent. DS_Inconsistencia keeps it under a more
    // general type, which AtualizarGrade casts back.
    auto* modelo = new ModeloInconsistencia(this);
    DS_Inconsistencia = modelo;

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("cxGrid1"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1DBTableView1 = new QTableView(area);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(modelo);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setAlternatingRowColors(true);
    cxGrid1DBTableView1->verticalHeader()->setVisible(false);
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(19);
    auto* cabecalho = cxGrid1DBTableView1->horizontalHeader();
    cabecalho->setDefaultAlignment(Qt::AlignCenter);
    cabecalho->setStretchLastSection(true);
    // Stops before the last column, whose width of 0 means stretched and must not be applied as a
    // size.
    for (size_t c = 0; c + 1 < kColunas.size(); ++c)
        cabecalho->resizeSection(int(c), kColunas[c].largura);
    layout->addWidget(cxGrid1DBTableView1, 1);

    // The footer: the row count under the first column, following its position and width.
    auto* rodape = new QFrame(area);
    rodape->setObjectName(QStringLiteral("Rodape"));
    rodape->setFrameShape(QFrame::StyledPanel);
    rodape->setFixedHeight(21);
    L_Total = new QLabel(rodape);
    L_Total->setObjectName(QStringLiteral("L_Total"));
    L_Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Total->setFrameShape(QFrame::Panel);
    L_Total->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rodape);
    // Captures the widgets, not the window: the header still signals while the window is being
    // destroyed and hides its children.
    auto alinharRodape = [grade = cxGrid1DBTableView1, total = L_Total, cabecalho] {
        const int x = cabecalho->sectionViewportPosition(0) + grade->viewport()->x();
        total->setGeometry(x + 1, 2, cabecalho->sectionSize(0) - 2, 17);
    };
    // L_Total is the context object, so Qt drops these connections when the label is destroyed and
    // the lambda cannot run on a dead label.
    connect(cabecalho, &QHeaderView::sectionResized, L_Total, alinharRodape);
    connect(cabecalho, &QHeaderView::geometriesChanged, L_Total, alinharRodape);
    connect(cxGrid1DBTableView1->horizontalScrollBar(), &QScrollBar::valueChanged, L_Total, alinharRodape);
    // Places the label once now, without waiting for the first signal from the header or scroll
    // bar.
    alinharRodape();
    // The window is sizeable: the strip keeps its height, the grid takes the rest.
    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->setSpacing(0);
    Panel_ToolBar->setFixedHeight(37);
    janela->addWidget(Panel_ToolBar);
    janela->addWidget(area, 1);

    // The report: A4 portrait, every row of Q_Inconsistencia.
    Q_Relatorio = std::make_unique<kv::report::QueryPipeline>(Q_Inconsistencia);
    Relatorio = std::make_unique<kv::report::Report>();
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->documentName = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->allowPrintToFile = true;
    Relatorio->allowArchive = true;
    montarRelatorio();

    // Open, load, count: the model reads only an open query, and the total is taken from the
    // model's rows.
    Q_Inconsistencia.open();
    modelo->carregar(Q_Inconsistencia);
    atualizarTotal();
    FormCreate(this);
}

// Defined here, where Report and QueryPipeline are complete types, as destroying them through a
// unique_ptr requires.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Lays out the report once; later prints reuse it. Sizes and positions are in millimetres, as the
// A4 paper size shows, and each element's rectangle is relative to its band. It stores pplbEmpresa
// and pplbPeriodo, which RelatorioBeforePrint needs.
void TF_ProcessarContabilizacaoInconsistencia::montarRelatorio()
{
    using namespace kv::report;
    Report& r = *Relatorio;
    r.page.paper = QSizeF(210.079, 296.863);
    r.page.orientation = QPageLayout::Portrait;
    // The order is left, top, right, bottom, so the larger 19.05 is at the foot of the page. The
    // sides leave 210.079 - 2 × 6.35 = 197.379 mm of width.
    r.page.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    r.pipeline = Q_Relatorio.get();
    r.beforePrint = [this](Report&) { RelatorioBeforePrint(Relatorio.get()); };

    const Font titulo{QStringLiteral("Arial"), 14, true, false};
    const Font italico{QStringLiteral("Arial"), 9, false, true};
    const Font coluna{QStringLiteral("Arial"), 8, false, false};
    const Font rodape{QStringLiteral("Arial"), 9, false, false};
    const double alturaTitulo = 6.085, alturaItalico = 3.969, alturaColuna = 3.440;

    Band& cab = r.pageHeader;
    cab.name = QStringLiteral("ppHeaderBand1");
    cab.height = 38.1;
    cab.addLabel(QStringLiteral("ppLabel1"), QRectF(99.748, 11.377, 97.102, alturaTitulo),
                 QStringLiteral("Relação Inconsistências Contabilização"), titulo, HAlign::Right);
    cab.add<Line>(QStringLiteral("ppLine1"), QRectF(0.265, 18.256, 202.142, 0.265));
    cab.addLabel(QStringLiteral("ppLabel2"), QRectF(0.794, 20.638, 14.552, alturaItalico), QStringLiteral("Empresa:"),
                 italico);
    // The dash is a placeholder: RelatorioBeforePrint writes the company here, and does the same
    // with the period below.
    pplbEmpresa = cab.addLabel(QStringLiteral("pplbEmpresa"), QRectF(15.610, 20.638, 113.242, alturaItalico),
                               QStringLiteral("-"), italico);
    cab.addLabel(QStringLiteral("ppLabel3"), QRectF(2.117, 25.4, 13.229, alturaItalico), QStringLiteral("Período:"),
                 italico);
    pplbPeriodo = cab.addLabel(QStringLiteral("pplbPeriodo"), QRectF(15.610, 25.4, 67.733, alturaItalico),
                               QStringLiteral("-"), italico);
    cab.add<Line>(QStringLiteral("ppLine2"), QRectF(0, 32.808, 202.142, 0.265));
    cab.add<Line>(QStringLiteral("ppLine3"), QRectF(0, 37.306, 202.142, 0.265));
    // Headings have their own left edges, close to but not always equal to those of the detail
    // fields, so moving a column means changing both places. Their row, from 33.338 to 36.778,
    // fits between the lines at 32.808 and 37.306.
    const std::array<std::pair<const char*, double>, 6> titulos{{{"Empresa", 0.794},
                                                                 {"Data", 13.229},
                                                                 {"Chave", 40.217},
                                                                 {"Espécie", 49.477},
                                                                 {"Documento", 86.519},
                                                                 {"Descrição", 107.950}}};
    // Numbering continues from ppLabel3: the six headings become ppLabel4 to ppLabel9, and the
    // footer goes on with ppLabel10.
    int n = 4;
    for (const auto& [texto, esquerda] : titulos)
        cab.addLabel(QStringLiteral("ppLabel%1").arg(n++), QRectF(esquerda, 33.338, 20, alturaColuna),
                     QString::fromUtf8(texto), coluna);

    Band& det = r.detail;
    det.name = QStringLiteral("ppDetailBand1");
    det.height = 3.704;
    // The band must be allowed to grow for the stretching description below; 3.704 is the height
    // for a single line of text.
    det.canGrow = true;
    det.addDataText(QStringLiteral("ppDBText1"), QRectF(0.529, 0, 11.113, alturaColuna), QStringLiteral("CODIGO_EMPRESA"),
                    coluna, HAlign::Right);
    det.addDataText(QStringLiteral("ppDBText2"), QRectF(13.229, 0, 16.933, alturaColuna), QStringLiteral("DATA"), coluna);
    det.addDataText(QStringLiteral("ppDBText3"), QRectF(30.956, 0, 17.463, alturaColuna), QStringLiteral("CHAVE"),
                    coluna, HAlign::Right);
    det.addDataText(QStringLiteral("ppDBText4"), QRectF(49.213, 0, 35.983, alturaColuna), QStringLiteral("ESPECIE"),
                    coluna);
    det.addDataText(QStringLiteral("ppDBText5"), QRectF(86.519, 0, 20.638, alturaColuna), QStringLiteral("DOCUMENTO"),
                    coluna);
    // Prints the full error text, not the 250-character alias the grid shows. Word wrap and
    // stretch work together: a long text breaks within 85.461 mm and takes more lines instead of
    // being cut.
    DataText* descricao = det.addDataText(QStringLiteral("ppDBMemo1"), QRectF(107.950, 0, 85.461, alturaColuna),
                                          QStringLiteral("DESCRICAO_ERRO"), coluna);
    descricao->wordWrap = true;
    descricao->stretch = true;

    Band& pe = r.pageFooter;
    pe.name = QStringLiteral("ppFooterBand1");
    pe.height = 5.027;
    pe.add<Line>(QStringLiteral("ppLine4"), QRectF(0, 0, r.page.printableWidth(), 0.265));
    pe.addLabel(QStringLiteral("ppLabel10"), QRectF(0, 0.794, 80, alturaItalico),
                QStringLiteral("Kovra - Sistemas Corporativos - RB"), rodape);
    pe.addLabel(QStringLiteral("ppLabel11"), QRectF(138.377, 0.794, 14.552, alturaItalico), QStringLiteral("Emissão:"),
                rodape);
    auto* emissao = pe.add<SystemVariable>(QStringLiteral("ppSystemVariable1"),
                                           QRectF(153.723, 0.794, 21.167, alturaItalico));
    emissao->variable = SystemVariable::Variable::DateTime;
    // The variable holds date and time, and this format prints only the date.
    emissao->displayFormat = QStringLiteral("dd/mm/yyyy");
    emissao->font = rodape;
    pe.addLabel(QStringLiteral("ppLabel12"), QRectF(178.859, 0.794, 8.996, alturaItalico), QStringLiteral("Pag.:"),
                rodape);
    // The width is what remains up to the right edge of the printable area: 197.379 - 194.998 =
    // 2.381 mm. Changing the side margins therefore changes the room for the page number.
    auto* pagina = pe.add<SystemVariable>(QStringLiteral("ppSystemVariable2"),
                                          QRectF(194.998, 0.794, r.page.printableWidth() - 194.998, alturaItalico));
    pagina->variable = SystemVariable::Variable::PageNumber;
    pagina->font = rodape;
    pagina->alignment = HAlign::Right;
}

// The base's creation steps have already run from its constructor.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject*)
{
    // These texts are fetched once, when the window is created, and every print uses them, so a
    // later change of the session's company does not reach an open window. A current company of 0
    // or less gives "<Todas>".
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const auto& formato = kv::ui::moduleFormat();
    const QString de = formato.formatDate(DataServidor().date());
    const QString ate = formato.formatDate(DataServidor().date());
    // Both ends come from the server's clock, not this computer's, so the period normally reads as
    // the same day twice, joined by " a ".
    sPeriodoContabil = de + QStringLiteral(" a ") + ate;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) { TF_Single_Form5::FormShow(Sender); }

// Runs as the report's beforePrint callback and writes the texts FormCreate prepared over the
// placeholder dashes.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}

// The cast is valid because the constructor stores a ModeloInconsistencia there. The query must be
// open when this is called, or the grid is emptied and the total becomes 0.
void TF_ProcessarContabilizacaoInconsistencia::AtualizarGrade()
{
    static_cast<ModeloInconsistencia*>(DS_Inconsistencia)->carregar(Q_Inconsistencia);
    atualizarTotal();
}

// Counts the rows the model holds, not those of the query, so it must run after carregar. Three
// rows give "Total:" directly followed by 3.
void TF_ProcessarContabilizacaoInconsistencia::atualizarTotal()
{
    L_Total->setText(QStringLiteral("Total:")
                     + kv::ui::moduleFormat().formatNumber(DS_Inconsistencia->rowCount(), 0));
}

// Passes on whether the printing was done, so a caller can tell a finished run from one that was
// not.
bool TF_ProcessarContabilizacaoInconsistencia::Imprimir(QPrinter& printer)
{
    return kv::report::printAsChosen(*Relatorio, printer).done;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // The report object is kept between prints, so each click sets the device back to the printer,
    // whatever an earlier run left there.
    Relatorio->deviceType = kv::report::DeviceType::Printer;
    QPrinter printer(QPrinter::HighResolution);
    Imprimir(printer);
}
