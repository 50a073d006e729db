/*
 * Builds and drives the screen that lists the fiscal documents received from SEFAZ. Filtra is the
 * centre: it loads BufDados from the model, puts the cursor back on its document and refreshes the
 * counter, the buttons and the title. The buttons that change documents pass ids to the controller
 * and call Filtra again when it reports success. FPronto guards this cycle: while it is false,
 * changes to the dates or the status box start no query. The constructor only builds the widgets;
 * Iniciar then sets the period and loads the first rows.
 */
#include "purchases/view.dfe_distribuicao.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "widgets/view.vendas_comum.h"
#include "purchases/controller.dfe_distribuicao.h"
#include "purchases/model.dfe_distribuicao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace VendasTela;

namespace {

const QString Separador = QStringLiteral("   -   ");

// The delegate, ArrumaGrade and AjustaLarguras each receive this same list, so names, order and
// formats agree among them. The single column with width 0 is the one meant to take the space the
// others leave.
QList<TColunaGrade> Colunas()
{
    return {
        {QStringLiteral("SEL"), QStringLiteral("X"), {}, 34, true},
        {QStringLiteral("DATA"), QStringLiteral("Emissão"), {}, 90, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Tipo"), {}, 110, false},
        // A chave da nota; do documento recusado, o NSU e o motivo.
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Chave"), {}, 0, true},
        {QStringLiteral("VNF"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, true},
        {QStringLiteral("SITUACAO_DESCR"), QStringLiteral("Situação"), {}, 90, true},
        {QStringLiteral("MANIF_DESCR"), QStringLiteral("Manifestação"), {}, 110, true},
        {QStringLiteral("ESTOQUE_DESCR"), QStringLiteral("Estoque"), {}, 90, true},
    };
}

} // namespace

// The order of the steps matters: the grid needs BufDados, the row-change signal needs the grid,
// and AtualizaBotoes needs the buttons to exist. FPronto becomes true last, so nothing set up here
// starts a query.
TDFeView::TDFeView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("DFeView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Documentos da SEFAZ:"));
    topo->addWidget(LabelTitulo, 1);
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* filtros = new QHBoxLayout();
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    GroupBoxPeriodo = new QGroupBox(QStringLiteral("Período"), this);
    GroupBoxPeriodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    auto* aPeriodo = new QHBoxLayout(GroupBoxPeriodo);
    dtpInicio = new QDateEdit(GroupBoxPeriodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(GroupBoxPeriodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        aPeriodo->addWidget(d);
        // setDate called from code fires dateChanged just like the user does. Methods that move
        // the dates set FPronto to false first and then call Filtra once, instead of querying with
        // a half-changed period.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (FPronto) Filtra();
        });
    }
    filtros->addWidget(GroupBoxPeriodo);

    auto* aSituacao = new QVBoxLayout();
    auto* LabelSituacao = new QLabel(QStringLiteral("Mostrar"), this);
    LabelSituacao->setObjectName(QStringLiteral("LabelSituacao"));
    ComboBoxSituacao = new QComboBox(this);
    ComboBoxSituacao->setObjectName(QStringLiteral("ComboBoxSituacao"));
    ComboBoxSituacao->addItems({QStringLiteral("Todos"), QStringLiteral("Sem manifestação"),
                                QStringLiteral("Manifestados"), QStringLiteral("A importar"),
                                QStringLiteral("No estoque")});
    ComboBoxSituacao->setCurrentIndex(0);
    LabelSituacao->setBuddy(ComboBoxSituacao);
    aSituacao->addWidget(LabelSituacao);
    aSituacao->addWidget(ComboBoxSituacao);
    connect(ComboBoxSituacao, &QComboBox::currentIndexChanged, this, [this] {
        if (FPronto) Filtra();
    });
    filtros->addLayout(aSituacao);

    auto* aBusca = new QVBoxLayout();
    auto* LabelBusca = new QLabel(QStringLiteral("Busca"), this);
    LabelBusca->setObjectName(QStringLiteral("LabelBusca"));
    // No signal is connected here: the text takes effect at the next Filtra, for instance through
    // btnFiltrar.
    EditBusca = new QLineEdit(this);
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    LabelBusca->setBuddy(EditBusca);
    aBusca->addWidget(LabelBusca);
    aBusca->addWidget(EditBusca);
    filtros->addLayout(aBusca, 1);
    btnFiltrar = Botao(this, QStringLiteral("btnFiltrar"), QStringLiteral("Filtrar"), QString(),
                       [this] { btnFiltrarClick(); });
    btnFiltrar->SetTextoAguarde(QStringLiteral("Aguarde..."));
    filtros->addWidget(btnFiltrar, 0, Qt::AlignBottom);

    GroupBoxNSU = new QGroupBox(QStringLiteral("NSU"), this);
    GroupBoxNSU->setObjectName(QStringLiteral("GroupBoxNSU"));
    auto* aNSU = new QHBoxLayout(GroupBoxNSU);
    LabelNSU = new QLabel(QStringLiteral("0 de 0"), GroupBoxNSU);
    LabelNSU->setObjectName(QStringLiteral("LabelNSU"));
    aNSU->addWidget(LabelNSU);
    filtros->addWidget(GroupBoxNSU);
    GroupBoxMarcados = new QGroupBox(QStringLiteral("Marcados"), this);
    GroupBoxMarcados->setObjectName(QStringLiteral("GroupBoxMarcados"));
    auto* aMarcados = new QHBoxLayout(GroupBoxMarcados);
    LabelMarcados = new QLabel(QStringLiteral("0"), GroupBoxMarcados);
    LabelMarcados->setObjectName(QStringLiteral("LabelMarcados"));
    LabelMarcados->setAlignment(Qt::AlignCenter);
    aMarcados->addWidget(LabelMarcados);
    filtros->addWidget(GroupBoxMarcados);
    arranjo->addLayout(filtros);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    // The first match wins, so the order of the tests is the priority: refused, then the greys,
    // then in stock, then without manifestation, then complete notes, then the rest. A complete
    // note with no manifestation (type 2, manif 0) therefore gets the red pair and not the yellow
    // one.
    delegado->CorLinha = [this](int linha) -> TCoresLinha {
        // While Filtra refills the model, rows may be incomplete; they get no colours until it is
        // done.
        if (!FPronto || BufDados->rowCount() == 0) return {};
        const int tipo = Inteiro(BufDados, linha, QStringLiteral("TIPO"));
        const int situacao = Inteiro(BufDados, linha, QStringLiteral("SITUACAO"));
        const int manif = Inteiro(BufDados, linha, QStringLiteral("MANIFESTACAO"));
        if (tipo == 5) return {QColor(255, 255, 255), QColor(192, 0, 0)};
        if (tipo == 3 || tipo == 4 || situacao == 2 || situacao == 3)
            return {QColor(214, 214, 214), QColor(128, 128, 128)};
        if (Inteiro(BufDados, linha, QStringLiteral("ID_ENTRADA")) > 0)
            return {QColor(239, 251, 239), QColor(0, 128, 0)};
        if (manif == 0) return {QColor(245, 169, 169), QColor(128, 0, 0)};
        if (tipo == 2) return {QColor(245, 233, 169), QColor(192, 96, 0)};
        return {QColor(245, 201, 169), QColor(192, 48, 0)};
    };
    DBGridDados->setItemDelegate(delegado);
    // Only a click on the SEL column changes a mark; elsewhere a click just moves the cursor.
    connect(DBGridDados, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == Coluna(BufDados, QStringLiteral("SEL"))) MarcaLinha();
    });
    // Runs the first action that is open for the row. A complete note that is not in stock and has
    // no manifestation has both import and acknowledgement enabled, and import wins.
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] {
        if (btnImportar->isEnabled()) btnImportarClick();
        else if (btnCiencia->isEnabled()) btnCienciaClick();
        else if (btnBaixarXML->isEnabled()) btnBaixarXMLClick();
    });
    // Must come after the grid has received BufDados: Qt creates a new selection model when a view
    // gets another model, and this connection would stay with the old one.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        AtualizaBotoes();
        AtualizaTitulo();
    });
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg, 1);
    LabelEspera = new QLabel(this);
    LabelEspera->setObjectName(QStringLiteral("LabelEspera"));
    LabelEspera->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    LabelEspera->setVisible(false);
    rodape->addWidget(LabelEspera);
    arranjo->addLayout(rodape);

    TimerEspera = new QTimer(this);
    TimerEspera->setObjectName(QStringLiteral("TimerEspera"));
    // Every 30 seconds the waiting state is read again, so the search button comes back without
    // any user action. AtualizaNSU starts and stops this timer.
    TimerEspera->setInterval(30000);
    connect(TimerEspera, &QTimer::timeout, this, [this] { AtualizaNSU(); });

    // botao is the address of the member pointer, which lets the loop below fill btnBuscar and the
    // others; tratador is the member function a click will call. The position in the table decides
    // the place on the screen.
    struct TDefBotao {
        TBotao** botao;
        const char* nome;
        const char* legenda;
        const char* dica;
        const char* aguarde;
        void (TDFeView::*tratador)();
    };
    const TDefBotao defs[] = {
        {&btnBuscar, "btnBuscar", "F1 - Buscar na SEFAZ", "Busca na SEFAZ os documentos emitidos contra o seu CNPJ",
         "Buscando...", &TDFeView::btnBuscarClick},
        {&btnCiencia, "btnCiencia", "F2 - Dar Ciência",
         "Dá ciência nos marcados (ou no da linha) e destrava o XML completo", "Manifestando...",
         &TDFeView::btnCienciaClick},
        {&btnImportar, "btnImportar", "F3 - Importar p/ Estoque", "Leva a nota completa para a entrada de estoque",
         "Importando...", &TDFeView::btnImportarClick},
        {&btnDanfe, "btnDanfe", "F4 - DANFE", "Imprime o DANFE da nota completa", "Abrindo...",
         &TDFeView::btnDanfeClick},
        {&btnConfirmar, "btnConfirmar", "F5 - Confirmar Operação", "Confirma que a operação aconteceu",
         "Manifestando...", &TDFeView::btnConfirmarClick},
        {&btnRejeitar, "btnRejeitar", "F6 - Rejeitar", "Desconhecimento da Operação: esta nota não é sua",
         "Manifestando...", &TDFeView::btnRejeitarClick},
        {&btnChave, "btnChave", "F7 - Por Chave", "Traz um documento pela chave digitada, para poder rejeitar",
         "Consultando...", &TDFeView::btnChaveClick},
        {&btnExcluir, "btnExcluir", "F8 - Excluir", "Apaga a linha do sistema (não desfaz manifestação)",
         "Excluindo...", &TDFeView::btnExcluirClick},
        {&btnBaixarXML, "btnBaixarXML", "F9 - Baixar XML",
         "Pede de novo à SEFAZ o XML completo da nota já manifestada", "Baixando...", &TDFeView::btnBaixarXMLClick},
        {&btnExportarSelecionada, "btnExportarSelecionada", "F10 - Exportar Selecionada",
         "Grava o XML e o PDF da nota em foco numa pasta", "Exportando...",
         &TDFeView::btnExportarSelecionadaClick},
    };
    // Duas fileiras de cinco: as dez legendas inteiras cabem em 1366 de largura.
    auto* fileira1 = new QHBoxLayout();
    auto* fileira2 = new QHBoxLayout();
    int n = 0;
    // n is compared before it grows, so entries 0 to 4 go to the first row and 5 to 9 to the
    // second. A button inserted in the middle of the table pushes the fifth one down.
    for (const TDefBotao& d : defs) {
        // Copied so that the lambda keeps the pointer itself: defs is a local array and is gone
        // when the clicks arrive.
        const auto tratador = d.tratador;
        *d.botao = Botao(this, QString::fromUtf8(d.nome), QString::fromUtf8(d.legenda), QString::fromUtf8(d.dica),
                         [this, tratador] { (this->*tratador)(); });
        (*d.botao)->SetTextoAguarde(QString::fromUtf8(d.aguarde));
        (n++ < 5 ? fileira1 : fileira2)->addWidget(*d.botao);
    }
    // Comes after the loop so that it reaches the ten buttons of the table as well as btnFechar
    // and btnFiltrar, created earlier.
    for (TBotao* b : findChildren<TBotao*>()) b->AjustaLarguraALegenda();
    fileira1->addStretch(1);
    fileira2->addStretch(1);
    auto* painelBtn = new QVBoxLayout();
    painelBtn->setObjectName(QStringLiteral("PanelBtn"));
    painelBtn->addLayout(fileira1);
    painelBtn->addLayout(fileira2);
    arranjo->addLayout(painelBtn);

    QWidget* ordem[] = {dtpInicio, dtpFim, ComboBoxSituacao, EditBusca, btnFiltrar, DBGridDados,
                        btnBuscar, btnCiencia, btnImportar, btnDanfe, btnConfirmar, btnRejeitar,
                        btnChave, btnExcluir, btnBaixarXML, btnExportarSelecionada, btnFechar};
    // setTabOrder joins two widgets at a time, hence the start at 1. btnFechar is created among
    // the first but closes the chain.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    AtualizaBotoes();
    FPronto = true;
}

TDFeView::~TDFeView() = default;

// Starts with the current month, the date being that of AgoraNaUFDaEmpresa and not the
// workstation's. The columns are adjusted after the load and outside the FPronto guard, because
// AjustaColunas does nothing while it is false.
void TDFeView::Iniciar()
{
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    FPronto = false;
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    FPronto = true;
    Filtra();
    // Documento esperando manifestação nunca fica escondido pelo filtro do mês.
    if (FLinhas == 0 && NovoDFeModel()->naoManifestados() > 0) {
        FPronto = false;
        // Only the start moves; the end stays on the last day of the month. On 30 June the period
        // becomes 1 April to 30 June.
        dtpInicio->setDate(hoje.addDays(-90));
        FPronto = true;
        Filtra();
    }
    AjustaColunas();
    AtualizaBotoes();
    AtualizaNSU();
    // FID is the document to show on arrival. If the filter left it out, LinhaDoID gives a
    // negative number and the row chosen by Filtra stands.
    if (FID > 0) {
        const int linha = LinhaDoID(BufDados, FID);
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    }
    if (BufDados->rowCount() > 0) DBGridDados->setFocus();
}

// Remembers the document by its ID, because row numbers change with the reload; FID serves when
// there is no current row. If that ID is no longer listed, the cursor goes to the first row.
// FPronto goes back to the value it had and is not forced to true, so a caller that turned it off
// stays in control.
void TDFeView::Filtra()
{
    const int atual = IDAtual() > 0 ? IDAtual() : FID;
    const bool pronto = FPronto;
    FPronto = false;
    {
        // The inner block keeps painting suspended until both the rows and the columns are in
        // place, and ends before the cursor is moved.
        TPinturaSuspensa pintura(DBGridDados);
        NovoDFeModel()->get(*BufDados, std::max(0, ComboBoxSituacao->currentIndex()), dtpInicio->date(),
                            dtpFim->date(), EditBusca->text().trimmed());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
    }
    FLinhas = BufDados->rowCount();
    LabelQtdReg->setText(QStringLiteral("%1 documento(s) encontrado(s)").arg(FLinhas));
    const int linha = LinhaDoID(BufDados, atual);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    FPronto = pronto;
    ContaMarcados();
    AtualizaBotoes();
    AtualizaTitulo();
}

// 0 means no current document; callers test for more than 0 before they use the value.
int TDFeView::IDAtual() const
{
    const int l = LinhaAtual(DBGridDados);
    return l < 0 || BufDados->rowCount() == 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

// Marks win over the cursor, which counts only when nothing is marked. With documents 4 and 7
// marked and the cursor on 9, the list holds 4 and 7; with no marks it holds 9.
QStringList TDFeView::Marcados() const
{
    QStringList ids;
    for (int l = 0; l < BufDados->rowCount(); ++l)
        if (Texto(BufDados, l, QStringLiteral("SEL")) == QLatin1String("X"))
            ids << QString::number(Inteiro(BufDados, l, QStringLiteral("ID")));
    if (ids.isEmpty() && IDAtual() > 0) ids << QString::number(IDAtual());
    return ids;
}

// Counts real marks only: the label shows 0 even when Marcados would fall back to the current row.
int TDFeView::ContaMarcados()
{
    int n = 0;
    for (int l = 0; l < BufDados->rowCount(); ++l)
        if (Texto(BufDados, l, QStringLiteral("SEL")) == QLatin1String("X")) ++n;
    LabelMarcados->setText(QString::number(n));
    return n;
}

void TDFeView::MarcaLinha()
{
    if (!FPronto || BufDados->rowCount() == 0) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    const bool marcada = Texto(BufDados, l, QStringLiteral("SEL")) == QLatin1String("X");
    // Unmarked is written as a space. The readers compare with X alone, so any other text counts
    // as unmarked.
    DefineCelula(BufDados, l, QStringLiteral("SEL"), marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    ContaMarcados();
}

// Looks at the current row and not at the marked ones. Without a row the codes are 0 and the
// buttons set here go off. The click handlers ask isEnabled before they act, and so does the
// double click, so a rule changed here changes what those can do as well. btnBuscar is left to
// AtualizaNSU.
void TDFeView::AtualizaBotoes()
{
    const int l = LinhaAtual(DBGridDados);
    const bool tem = BufDados->rowCount() > 0 && l >= 0;
    const int tipo = tem ? Inteiro(BufDados, l, QStringLiteral("TIPO")) : 0;
    const int situacao = tem ? Inteiro(BufDados, l, QStringLiteral("SITUACAO")) : 0;
    const int manif = tem ? Inteiro(BufDados, l, QStringLiteral("MANIFESTACAO")) : 0;
    // Types 1 and 2 are treated as notes, but only type 2 as complete; import, DANFE and export
    // depend on that.
    const bool nota = tipo == 1 || tipo == 2;
    const bool completa = tipo == 2;
    const bool noEstoque = tem && Inteiro(BufDados, l, QStringLiteral("ID_ENTRADA")) > 0;
    const bool valida = nota && situacao != 2 && situacao != 3;
    // After 200 (confirmed), 220 (rejected) or 240 no further manifestation is offered. 210
    // (acknowledged) is not in the list: such a note can still be confirmed or rejected, while
    // btnCiencia, which asks for 0, goes off.
    const bool manifestavel = valida && manif != 200 && manif != 220 && manif != 240;
    btnCiencia->setEnabled(manifestavel && manif == 0);
    btnConfirmar->setEnabled(manifestavel);
    btnRejeitar->setEnabled(manifestavel);
    btnImportar->setEnabled(valida && completa && !noEstoque);
    btnDanfe->setEnabled(completa);
    btnExportarSelecionada->setEnabled(completa);
    // Only for a note that is not complete yet and was acknowledged or confirmed. After a
    // rejection (220) the button stays off.
    btnBaixarXML->setEnabled(valida && tipo == 1 && (manif == 200 || manif == 210));
    // O recusado fica guardado: o NSU dele não volta da SEFAZ.
    btnExcluir->setEnabled(tem && !noEstoque && tipo != 5);
}

// Starts again from the fixed text each time, so parts of the previous row do not pile up. An
// empty name or CNPJ, or a value of zero, is left out together with its separator. For type 5 the
// reason for the refusal comes first.
void TDFeView::AtualizaTitulo()
{
    QString titulo = QStringLiteral("Documentos da SEFAZ");
    const int l = LinhaAtual(DBGridDados);
    if (l >= 0 && BufDados->rowCount() > 0) {
        const QString razao = Texto(BufDados, l, QStringLiteral("RAZAO_EMIT")).trimmed();
        const QString cnpj = Texto(BufDados, l, QStringLiteral("CNPJ_EMIT")).trimmed();
        const Currency valor = Valor(BufDados, l, QStringLiteral("VNF"));
        if (Inteiro(BufDados, l, QStringLiteral("TIPO")) == 5)
            titulo += Separador + QStringLiteral("RECUSADO na conferência: ")
                      + Texto(BufDados, l, QStringLiteral("MOTIVO_RECUSA")).trimmed();
        if (!razao.isEmpty()) titulo += Separador + razao;
        if (!cnpj.isEmpty()) titulo += Separador + Tools->FormataCNPJCPF(cnpj);
        if (valor > Currency(0)) titulo += Separador + QStringLiteral("R$ ") + valor.ParaTextoBR(2, true);
    }
    LabelTitulo->setText(titulo);
}

// Shows how far the NSU sequence has been read and decides whether a new search is open now.
// Called on arrival, after a search or a download, and by TimerEspera while the wait lasts.
void TDFeView::AtualizaNSU()
{
    qint64 ult = 0, max = 0;
    QDateTime quando;
    int cStat = 0;
    NovoDFeModel()->lerNSU(55, ult, max, quando, cStat);
    LabelNSU->setText(QStringLiteral("%1 de %2").arg(ult).arg(max));
    QDateTime proxima;
    QString mensagem;
    // Without Dox there is nothing to ask, and the search counts as allowed.
    const bool liberada = Dox ? Dox->DistribuicaoLiberada(proxima, mensagem) : true;
    btnBuscar->setEnabled(liberada);
    LabelEspera->setVisible(!liberada);
    LabelEspera->setText(liberada ? QString()
                                  : QStringLiteral("Liberado às ") + proxima.toString(QStringLiteral("hh:mm")));
    // The timer runs only during a wait. Calling start on a running QTimer begins its interval
    // again, so the isActive test leaves the current count alone.
    if (liberada) TimerEspera->stop();
    else if (!TimerEspera->isActive()) TimerEspera->start();
}

void TDFeView::btnFiltrarClick()
{
    Filtra();
}

// After a search the period is only widened, never narrowed: a start later than 90 days ago moves
// back to that day, and an end before today moves to the end of the month. Documents just received
// may carry older dates and would stay hidden in a short period.
void TDFeView::btnBuscarClick()
{
    if (!btnBuscar->isEnabled()) return;
    if (NovoDFeController()->Buscar()) {
        const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
        FPronto = false;
        if (dtpInicio->date() > hoje.addDays(-90)) dtpInicio->setDate(hoje.addDays(-90));
        if (dtpFim->date() < hoje) dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
        FPronto = true;
        Filtra();
    }
    // Runs after a failed search too, because the counters and the waiting time may have changed
    // all the same.
    AtualizaNSU();
}

// Shared by the acknowledge, confirm and reject buttons. The reload happens only when the
// controller reports success; otherwise the rows and their marks stay as they were, ready for
// another try.
void TDFeView::Manifesta(int manifestacao)
{
    const QStringList ids = Marcados();
    if (ids.isEmpty()) {
        Tools->Aviso(QStringLiteral("%1 - %2").arg(QStringLiteral("TDFeView"), QStringLiteral("Manifesta")),
                     QStringLiteral("Selecione ao menos um documento."));
        return;
    }
    if (NovoDFeController()->Manifestar(ids, manifestacao)) Filtra();
}

void TDFeView::btnCienciaClick()
{
    // 210 here, and 200 and 220 in the next two handlers, are the same codes that AtualizaBotoes
    // compares with the MANIFESTACAO column.
    if (btnCiencia->isEnabled()) Manifesta(210);
}

void TDFeView::btnConfirmarClick()
{
    if (btnConfirmar->isEnabled()) Manifesta(200);
}

void TDFeView::btnRejeitarClick()
{
    if (btnRejeitar->isEnabled()) Manifesta(220);
}

// Takes all the marked documents, unlike import, delete, export and DANFE, which use the current
// row whatever is marked. The NSU panel is refreshed even if the download fails.
void TDFeView::btnBaixarXMLClick()
{
    if (!btnBaixarXML->isEnabled()) return;
    if (NovoDFeController()->BaixarXML(Marcados())) Filtra();
    AtualizaNSU();
}

void TDFeView::btnImportarClick()
{
    if (!btnImportar->isEnabled() || IDAtual() <= 0) return;
    if (NovoDFeController()->Importar(IDAtual())) Filtra();
}

void TDFeView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled() || IDAtual() <= 0) return;
    // Filtra still looks for the ID of the deleted row, does not find it and puts the cursor on
    // the first row.
    if (NovoDFeController()->Excluir(IDAtual())) Filtra();
}

// Returns without touching the filters when no document was added. The end date is stretched if
// today lies outside the period, so that the new document has a chance to appear in the list.
void TDFeView::btnChaveClick()
{
    int id = 0;
    if (!NovoDFeController()->AdicionarPorChave(id)) return;
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    FPronto = false;
    if (dtpFim->date() < hoje) dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    FPronto = true;
    FID = id;
    Filtra();
    // Filtra prefers the row that was current over FID, so without this step the cursor would stay
    // on the earlier document. If the filters still hide the new one, nothing moves.
    const int linha = LinhaDoID(BufDados, id);
    if (linha >= 0) PosicionaLinha(DBGridDados, linha);
}

// Export and DANFE end without Filtra, unlike the actions that change a document.
void TDFeView::btnExportarSelecionadaClick()
{
    if (!btnExportarSelecionada->isEnabled() || IDAtual() <= 0) return;
    NovoDFeController()->Exportar(IDAtual());
}

void TDFeView::btnDanfeClick()
{
    if (!btnDanfe->isEnabled() || IDAtual() <= 0) return;
    NovoDFeController()->ImprimirDanfe(IDAtual());
}

// Does not close the widget: it asks the navigator for the start page, and does nothing when there
// is no navigator.
void TDFeView::btnFecharClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

// Shares out the width again on each resize, so the key column follows the window.
void TDFeView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

void TDFeView::AjustaColunas()
{
    if (!FPronto) return;
    const int largura = DBGridDados->viewport()->width();
    // 657 pixels are set aside for the other columns and the remainder is passed on for the key
    // column, with a floor of 320. A viewport of 1200 gives 543, and 977 gives exactly 320, so
    // there is no jump where the floor begins. If a width in Colunas changes, 657 and 977 must
    // change with it.
    AjustaLarguras(DBGridDados, Colunas(), largura >= 977 ? largura - 657 : 320);
}
