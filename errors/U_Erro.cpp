/*
 * Turns an exception into something the user can read, in one of two ways chosen by its message.
 * Ordinary errors go from Translate through the server's wording to mostrar, which fills the memo
 * and runs this window. Messages containing CTB_ONLINE go to tratarInconsistencias, which records
 * the inconsistencies, lists them in a window of their own and then clears them. The raw text is
 * kept in sMensagemTecnica until the next ordinary error, and the copy command combines it with
 * the memo's text.
 */
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"

#include "db/error.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kAzul(0x1f, 0x4e, 0x9c);
const QColor kMarinho(0, 0, 128);

// The pair CR LF comes first in the pattern so it counts as one break: "a\r\nb\nc" becomes
// "a\r\nb\r\nc". With the single characters first, the pair would turn into two breaks.
QString comCrLf(QString texto)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    return texto.replace(quebra, QStringLiteral("\r\n"));
}

// The statement texts are the lines joined with nothing between them.
const QString kGravaInconsistencia = QStringLiteral("BEGIN") + QStringLiteral(
    "  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") + QStringLiteral("END;");
// As nothing is put between the parts, the leading spaces keep BEGIN apart from the name after it,
// and the semicolons end each statement. Both steps travel in one block, so one call to the server
// runs them.
const QString kZeraInconsistencia = QStringLiteral("BEGIN")
    + QStringLiteral("  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
    + QStringLiteral("  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");

// Runs a block that returns no rows; a failure leaves as an exception, so callers decide what must
// still happen afterwards.
void executar(const QString& texto)
{
    kv::db::Query q(Data_Base());
    q.setSqlText(texto);
    q.execute();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : Guarded<QDialog>(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // Created first so it lies at the bottom of the stacking order: sibling widgets made later are
    // drawn over it. Creating it after them would cover the memo and the button.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(QPixmap::fromImage(figuraFundo()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(QPixmap::fromImage(figuraExclamacao()));
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    // Read-only, yet the caret and the keyboard still work so the user can select and Enter closes.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::white);
    memo.setColor(QPalette::Text, kMarinho);
    Memo1->setPalette(memo);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus); // the memo is the only control that takes the focus
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont negrito = font();
    negrito.setBold(true);
    SpeedButton1->setFont(negrito);
    QPalette botao = SpeedButton1->palette();
    botao.setColor(QPalette::ButtonText, kMarinho);
    SpeedButton1->setPalette(botao);
    connect(SpeedButton1, &QToolButton::clicked, this, kv::ui::guard(this, [this] { SpeedButton1Click(SpeedButton1); }));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            kv::ui::guard(this, [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); }));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(Fechar1, &QAction::triggered, this, kv::ui::guard(this, [this] { SpeedButton1Click(Fechar1); }));

    // The menu belongs to the memo: its shortcuts work while the memo has the focus.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the viewport and not
    // the memo itself must map it to the screen.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(p)); });
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    Copiarinformaestcnicas1->setShortcutContext(Qt::WidgetShortcut);
    // A widget-scoped shortcut reacts only on widgets that hold the action, so adding the actions
    // to the menu alone would not let Enter close the window from the memo.
    Memo1->addAction(Copiarinformaestcnicas1);
    Memo1->addAction(Fechar1);

    Memo1->setFocus();
}

QString TF_Erro::memoText() const { return comCrLf(Memo1->toPlainText()); }

// Breaks are reduced to LF for the editor and memoText turns them back into CR LF, so text read
// back may differ from what was set in its line breaks.
void TF_Erro::setMemoText(const QString& text)
{
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QString t = text;
    Memo1->setPlainText(t.replace(quebra, QStringLiteral("\n")));
}

// Decides by the text of the message, not by the exception's type, whether this is a posting
// error. That path returns early and leaves sMensagemTecnica and the memo as the previous error
// set them.
void TF_Erro::Translate(QObject*, const std::exception& E)
{
    const QString mensagem = kv::ui::errorMessage(E);
    if (mensagem.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        tratarInconsistencias();
        return;
    }
    sMensagemTecnica = mensagem;
    // A statement the database could not run keeps the database's own words here only.
    if (const auto* banco = dynamic_cast<const kv::db::DatabaseError*>(&E); banco && !banco->technical().isEmpty())
        sMensagemTecnica += QStringLiteral("\r\n") + banco->technical();
    // Left empty for errors that are not the database's, and also when the server cannot be asked,
    // so both cases meet in the fallback below. Only the message is sent to the server, without
    // the technical lines added above.
    QString texto;
    // Only the database's errors are worded by the server; the others already speak to the user.
    if (dynamic_cast<const kv::db::DatabaseError*>(&E))
        texto = MensagemErroServidor(mensagem);
    // Without the server's wording the user still learns that something failed: the raw message
    // takes its place rather than showing nothing at all.
    if (texto.trimmed().isEmpty())
        texto = mensagem;
    mostrar(texto);
}

// Puts the caret at the start so a long message is read from its first line, and gives the memo
// the focus so its Enter shortcut works as soon as the window runs.
void TF_Erro::mostrar(const QString& texto)
{
    setMemoText(texto);
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
    kv::ui::dialogs().exec(*this);
}

void TF_Erro::tratarInconsistencias()
{
    // Outside the try: if recording fails, the error leaves at once, with no window created and
    // nothing cleared.
    executar(kGravaInconsistencia);

    // The recorded rows are reset and deleted however the listing ends.
    std::exception_ptr falha;
    // A QPointer becomes null if the window is destroyed while it runs, and the cleanup below then
    // skips it.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> janela;
    try {
        janela = kv::ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
        F_ProcessarContabilizacaoInconsistencia = janela.data();
        // The query is reopened to fetch the rows just recorded. AtualizarGrade must follow,
        // because the grid shows a copy of the rows and not the query itself.
        janela->Q_Inconsistencia.close();
        janela->Q_Inconsistencia.open();
        janela->AtualizarGrade();
        // With no rows the window is never shown, yet it is still released and the clearing block
        // still runs.
        if (!janela->Q_Inconsistencia.isEmpty())
            kv::ui::dialogs().exec(*janela);
    } catch (...) {
        falha = std::current_exception();
    }
    if (janela) {
        // Closed now so the delete below does not run under the window's open cursor.
        janela->Q_Inconsistencia.close();
        kv::ui::Application::release(janela.data());
    }
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    executar(kZeraInconsistencia);
    // The stored error is raised only now, once the window is released and the clearing block has
    // run.
    if (falha)
        std::rethrow_exception(falha);
}

// Shared by the OK button and "Fechar": done hides the dialog and ends its run with Accepted,
// leaving the object ready for the next error.
void TF_Erro::SpeedButton1Click(QObject*) { done(QDialog::Accepted); }

// Every entry gets its own CR LF, the last one included: "A" shown and "B" technical end as
// heading, A, blank line, heading, B and a final break. A technical text with several lines adds
// more lines to the result.
QString TF_Erro::informacoesTecnicas() const
{
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), memoText(), QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& l : linhas)
        texto += l + QStringLiteral("\r\n");
    return texto;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) { kv::ui::dialogs().setClipboardText(informacoesTecnicas()); }

void TF_Erro::keyPressEvent(QKeyEvent* e)
{
    // The window closes only by OK, "Fechar" or Enter; Escape does nothing here.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would reject the window on Escape, so the key is accepted here and not passed to
        // the base class.
        e->accept();
        return;
    }
    Guarded<QDialog>::keyPressEvent(e);
}

QImage TF_Erro::figuraFundo()
{
    QImage img(479, 209, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect faixa(0, 0, 148, 209);
    QLinearGradient g(faixa.topLeft(), faixa.bottomLeft());
    g.setColorAt(0, kAzul.lighter(115));
    g.setColorAt(1, kAzul.darker(120));
    p.fillRect(faixa, g);
    QFont marca(QStringLiteral("Arial"), 24, QFont::Bold, true);
    p.setFont(marca);
    p.setPen(Qt::white);
    p.drawText(faixa, Qt::AlignCenter, QStringLiteral("KOVRA"));
    // Antialiasing is switched off so the one-pixel frame stays sharp. The rectangle is shortened
    // by one because drawRect puts its far edge at x + width: 0 + 478 is the last of the 479
    // columns.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kAzul, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

QImage TF_Erro::figuraExclamacao()
{
    QImage img(53, 57, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(2.5, 4.5, 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(kMarinho);
    p.drawEllipse(circulo);
    p.setBrush(Qt::white);
    // The centre is 2.5 + 48 / 2 = 26.5, half the picture's 53 pixels. The stem narrows from
    // 22..31 at the top to 24..29 at its foot, and the dot, spanning 39.9 to 47.1, leaves a gap
    // below the stem's end at 37.
    const double cx = circulo.center().x();
    QPainterPath haste;
    haste.moveTo(cx - 4.5, 13);
    haste.lineTo(cx + 4.5, 13);
    haste.lineTo(cx + 2.5, 37);
    haste.lineTo(cx - 2.5, 37);
    haste.closeSubpath();
    p.drawPath(haste);
    p.drawEllipse(QPointF(cx, 43.5), 3.6, 3.6);
    return img;
}
