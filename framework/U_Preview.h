#pragma once
#include <QDialog>
#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace kv::report { class Document; class NavigationPanel; class Report; class Viewer; }

// The preview window: a report on screen page by page, with paging buttons, a page-number box,
// a zoom choice, a status line and a print button.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Shows `report` (the caller's, set to the screen) modally; returns when the window closes.
    void Execute(kv::report::Report* report);
    // Shows pages laid out earlier (a report archive) modally, with no report behind them.
    void Execute(std::shared_ptr<kv::report::Document> pages);

    kv::report::Viewer* ppViewer1;
    QLabel* L_Status;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    TNumEdit* NumEdit1;
    QLabel* L_Paginas; // "de N" beside the page box: the pages laid out, "..." while more come
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;
    // Zooming in and out by steps from the keyboard (Ctrl+plus, Ctrl+minus); Ctrl+wheel too.
    QAction* AmpliarZoom1;
    QAction* ReduzirZoom1;
    // The find bar (Ctrl+F), below the pages: the text, "n de m", closed by Esc.
    QFrame* PainelLocalizar;
    QLineEdit* EdLocalizar;
    QLabel* L_Localizar;
    QAction* Localizar1;
    // The outline and page miniatures beside the pages, shown and hidden by B_Indice.
    QToolButton* B_Indice;
    kv::report::NavigationPanel* PainelNavegacao;

    bool Executed = false; // regenerated for the page box since the window was last shown

    // Handlers, named after the component and event.
    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();
    void AdrockComboBox1Change();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The paging keys of the page box, also read in the page area; false for any other key.
    bool TeclaDePaginacao(int key, Qt::KeyboardModifiers modifiers);
    void ppViewer1PagesChange();
    void ppViewer1ZoomChange();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void Localizar1Click();
    void Localizar(bool anterior);
    void FecharLocalizar();
    void B_IndiceClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMaximisedModal();
    int zoomApplied_ = 0; // the zoom item last applied
};

extern TF_Preview* F_Preview;
