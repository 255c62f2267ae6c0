/*
 * Presents the query's model to the grid under a fixed set of columns and keeps the user's marks
 * beside it. Cell values are read from the source on demand; only the marks are stored, by row
 * number. configurar attaches a source, whose resets and new rows are then passed on to the views.
 * Fetching is handed to the source too, and the rows it adds come back through those same signals.
 */
#include "modelo_pesquisa_report.h"

#include "ui/wait_cursor.h"

#include <QBrush>
#include <QColor>

TModeloPesquisaReport::TModeloPesquisaReport(QObject* parent) : QAbstractTableModel(parent) {}

void TModeloPesquisaReport::configurar(QAbstractItemModel* origem, bool multipla, int campoAtivo)
{
    beginResetModel();
    // The same source may be configured again. Without this its signals would be connected twice,
    // and each insertion would be announced twice to the views.
    if (origem_)
        disconnect(origem_, nullptr, this, nullptr);
    origem_ = origem;
    multipla_ = multipla;
    campoAtivo_ = campoAtivo;
    marcas_.clear();
    if (origem_)
        acompanharOrigem();
    endResetModel();
}

// Each begin call needs its matching end call, so both halves of a source's change are followed. A
// reset brings other rows, so the marks go. Added rows need no entry in marcas_, and existing
// marks stay with their rows as long as new ones come at the end.
void TModeloPesquisaReport::acompanharOrigem()
{
    connect(origem_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(origem_, &QAbstractItemModel::modelReset, this, [this] {
        marcas_.clear();
        endResetModel();
    });
    connect(origem_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int primeira, int ultima) { beginInsertRows({}, primeira, ultima); });
    connect(origem_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

int TModeloPesquisaReport::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !origem_ ? 0 : origem_->rowCount();
}

int TModeloPesquisaReport::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Colunas; }

int TModeloPesquisaReport::campoDaColuna(int coluna) const
{
    if (!origem_)
        return -1;
    // With marks, column 1 shows field 1; without them it shows field 0, and column 0 gives -1. In
    // a result of 3 fields without marks, column 4 would be field 3, which is out of range and
    // also gives -1.
    const int campo = coluna == ColunaAtivo ? campoAtivo_ : (multipla_ ? coluna : coluna - 1);
    return campo >= 0 && campo < origem_->columnCount() ? campo : -1;
}

// The user's own mark wins. A row with no entry, or with -1, falls back to field 0 as the server
// sent it, where only the value 1 counts as marked.
bool TModeloPesquisaReport::marcada(int linha) const
{
    if (linha >= 0 && size_t(linha) < marcas_.size() && marcas_[size_t(linha)] >= 0)
        return marcas_[size_t(linha)] == 1;
    return multipla_ && origem_ && origem_->index(linha, 0).data(Qt::EditRole).toDouble() == 1;
}

void TModeloPesquisaReport::marcar(int linha, bool marca)
{
    if (linha < 0 || linha >= rowCount())
        return;
    // Marking row 5 while the list is empty makes six entries; rows 0 to 4 get -1 and keep reading
    // the server's value.
    if (marcas_.size() <= size_t(linha))
        marcas_.resize(size_t(linha) + 1, -1);
    marcas_[size_t(linha)] = marca ? 1 : 0;
    emit dataChanged(index(linha, 0), index(linha, Colunas - 1));
}

bool TModeloPesquisaReport::ativa(int linha) const
{
    if (campoAtivo_ < 0 || !origem_)
        return true;
    // The text must be exactly "1", so a null flag counts as inactive and its row is shown in red.
    return origem_->index(linha, campoAtivo_).data(Qt::DisplayRole).toString() == u"1";
}

QVariant TModeloPesquisaReport::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !origem_)
        return {};
    const int linha = index.row();
    if (index.column() == ColunaMarca && multipla_) {
        if (role == Qt::CheckStateRole)
            return marcada(linha) ? Qt::Checked : Qt::Unchecked;
        // The grid sorts by EditRole, so these texts let a click on the mark column's title group
        // marked and unmarked rows.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return marcada(linha) ? QStringLiteral("1") : QStringLiteral("0");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    if (role == Qt::ForegroundRole)
        return QBrush(ativa(linha) ? QColor(Qt::black) : QColor(Qt::red));
    const int campo = campoDaColuna(index.column());
    if (campo < 0 || index.column() == ColunaMarca)
        return {};
    return origem_->index(linha, campo).data(role);
}

bool TModeloPesquisaReport::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The mark is the one thing that can be changed, and only through its check box; the data
    // fields stay read-only.
    if (!index.isValid() || index.column() != ColunaMarca || !multipla_ || role != Qt::CheckStateRole)
        return false;
    marcar(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TModeloPesquisaReport::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColunaMarca && multipla_)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TModeloPesquisaReport::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !origem_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (section == ColunaMarca)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const int campo = campoDaColuna(section);
    return campo < 0 ? QVariant() : origem_->headerData(campo, orientation, role);
}

bool TModeloPesquisaReport::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && origem_ && origem_->canFetchMore({});
}

void TModeloPesquisaReport::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && origem_)
        origem_->fetchMore({});
}

void TModeloPesquisaReport::buscarTudo()
{
    // When every row is already here, this returns without showing the hourglass.
    if (!canFetchMore({}))
        return;
    kv::ui::WaitCursor ampulheta;
    while (canFetchMore({}))
        fetchMore({});
}

// Fetching comes first so that rowCount covers the whole result. The new marks are built apart
// from the old, then replace them at once. Inverting server values 1, 0 gives 0, 1, and from then
// on every row has its own entry.
void TModeloPesquisaReport::marcarTodas(const std::function<bool(bool)>& marca)
{
    buscarTudo();
    const int linhas = rowCount();
    if (linhas == 0)
        return;
    std::vector<signed char> novas(static_cast<size_t>(linhas));
    for (int linha = 0; linha < linhas; ++linha)
        novas[size_t(linha)] = marca(marcada(linha)) ? 1 : 0;
    marcas_ = std::move(novas);
    emit dataChanged(index(0, 0), index(linhas - 1, Colunas - 1));
}
