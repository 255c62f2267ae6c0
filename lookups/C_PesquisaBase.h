#pragma once
#include "ui/guard.h"

#include "db/query.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QAbstractItemModel;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TForm5ToolStrip;
class QVariant;

namespace kv::ui {
class DataGrid;
class QueryTableModel;
}

// A chosen value as the lookups write it out: dates in the module's format, numbers plainly,
// null as the empty text.
QString TextoDoValor(const QVariant& valor);

// The lookups' presentation style: the list alone, or the list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// What the lookup dialogs of every generation share: the tool bar with "&OK" and "&Cancela", the
// search panel's place, the read-only grid over `Query`, the popup menu with its three shortcuts,
// and one key filter for Enter, Esc and F3 (two shortcuts on one key would cancel each other).
// Down in the search box goes into the grid; the grid's current row is always the highlighted
// one, and it is the row OK returns. `Query` is made at the first Open, on the data module's
// connection, never at load.
class TPesquisaBase : public kv::ui::Guarded<QDialog> {
    Q_OBJECT
public:
    // Where the keys act, generation by generation.
    struct Teclas {
        // Enter searches in the whole search panel, not only in the search box.
        bool enterEmTodoOPainel = false;
        // Esc and F3 act only while the grid has the focus.
        bool escF3SoNaGrade = false;
    };

    TPesquisaBase(const Teclas& teclas, QSize areaCliente, QWidget* parent = nullptr);
    ~TPesquisaBase() override;

    TForm5ToolStrip* Panel_ToolBar;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Tabela;
    QWidget* Panel1; // the search panel; each generation fills it
    QLineEdit* Word_Search;
    kv::ui::DataGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* N1;
    QAction* OK1;
    QAction* Cancela1;

    std::unique_ptr<kv::db::Query> Query;

    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);

    // The search of the generation (B_LocalizaClick, B_PesquisaClick).
    virtual void Pesquisar() = 0;
    // A column title was clicked.
    virtual void DBGrid1TitleClick(int coluna) = 0;

    // The grid's model over `Query`: rows fetched as the grid scrolls.
    kv::ui::QueryTableModel* modelo() const { return modelo_; }
    // Row the user is on; -1 on an empty result.
    int linhaAtual() const;
    // Value of field `campo` (0-based over all fields) in row `linha`; null outside the result.
    QVariant valor(int linha, int campo) const;
    // How the last modal run ended: with OK, and with OK on a row (an empty grid offers none).
    bool confirmou() const { return confirmou_; }
    bool confirmouUmaLinha() const { return confirmouUmaLinha_; }

    // The query on the data module's connection, made on first use.
    kv::db::Query& consulta();

protected:
    // Writes `linhas` into the query and opens it; the grid shows the new result from its first
    // row. On failure the grid is left empty and the error goes on.
    void abrir(const QStringList& linhas);
    // Opens the query as it stands (its statement and parameters already set).
    void reabrir();
    // Ends the modal run and forgets the result's rows.
    void fecharConsulta();
    // Runs the window modally; true when it closed with OK.
    bool executar();
    // True when the result holds two rows or more; fetches at most the second.
    bool temSegundaLinha();
    // Called after every open of the query.
    virtual void QueryAfterOpen() {}

    void moverFocoParaAGrade();
    // A tool-bar caption as plain as the window's own text; only "&OK" stands out.
    static void legendaSimples(QToolButton* botao);
    // A popup menu of `dono` (for the search box, the panel, the grid or the window itself).
    QMenu* menuDe(QWidget* dono, const char* nome, QMenu* existente = nullptr);
    // An entry of `menu` whose shortcut is shown there; the key filter is what acts on the key.
    static QAction* acaoDeMenu(QMenu* menu, const char* nome, const QString& texto, int tecla);
    QVBoxLayout* layoutPrincipal() const { return layout_; }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Regiao { CaixaDeBusca, Painel, Grade, Outra };
    Regiao regiao(QWidget* foco) const;
    void tecla(int key, QWidget* foco);

    Teclas teclas_;
    bool confirmou_ = false;
    bool confirmouUmaLinha_ = false;
    QVBoxLayout* layout_;
    kv::ui::QueryTableModel* modelo_;
};
