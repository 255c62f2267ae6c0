#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

// The eleven columns of the report lookup's grid over the rows of the query's model: position 0
// the selection mark, 1 to 9 the data fields, 10 the active flag. Marks live here, on the
// fetched copy of the rows; nothing is written to the database. Rows come in as the grid
// scrolls, like the query's own model.
class TModeloPesquisaReport : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Colunas = 11;
    static constexpr int ColunaMarca = 0;
    static constexpr int ColunaAtivo = 10;

    explicit TModeloPesquisaReport(QObject* parent = nullptr);

    // `origem`: the query's model. `multipla`: field i lands in column i, so that "SEL" lands in
    // the mark column; otherwise field i lands in column i + 1. `campoAtivo`: the active flag's
    // field, -1 for none.
    void configurar(QAbstractItemModel* origem, bool multipla, int campoAtivo);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Every row of the result, fetching what has not come yet.
    void buscarTudo();
    bool marcada(int linha) const;
    void marcar(int linha, bool marca);
    // Every row's mark from its current one, after fetching them all.
    void marcarTodas(const std::function<bool(bool)>& marca);
    // The field of a column, -1 when the column shows none.
    int campoDaColuna(int coluna) const;
    // True when the row's active flag reads "1", or when there is no flag.
    bool ativa(int linha) const;

private:
    void acompanharOrigem();
    QPointer<QAbstractItemModel> origem_;
    bool multipla_ = false;
    int campoAtivo_ = -1;
    std::vector<signed char> marcas_; // -1: as the row came from the server
};
