/*
 * Shows the receipts, refunds, expenses and withdrawals of the cash session open at this terminal,
 * with their totals, and can print them or close the session. Iniciar finds the session and keeps
 * its number in IDAbertura, which the later queries and prints use. CarregaDados then fills four
 * buffers, copies them into the grids and has AtualizaTotais compute the labels and the amounts
 * kept for closing. ModoFechamento has to be set before Iniciar runs, because the title and the
 * filter lock are decided there. In that mode btnFecharClick asks whether to close the session;
 * otherwise it only goes back to the cash screen.
 */
#include "pos/view.caixa_movimento.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "widgets/libBotao.h"
#include "data/QuorConfig.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "pos/controller.cupom.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pos_comum.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ClasseCaixaMovimentoView = QStringLiteral("TCaixaMovimentoView");

// Replaces the label's whole style sheet, so bold is repeated with the colour. A second call
// overrides the first, which lets AtualizaTotais switch a label between its negative and normal
// colours on each load.
void Cor(QLabel* l, const char* cor)
{
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromLatin1(cor)));
}

// Finds the column by its header text, so the order of the columns in the buffer doesn't matter. A
// missing column or an empty cell gives an invalid QVariant, which the callers turn into 0, empty
// text or an invalid date instead of failing.
QVariant Campo(const QStandardItemModel* d, int linha, const QString& campo)
{
    for (int c = 0; c < d->columnCount(); ++c)
        if (d->headerData(c, Qt::Horizontal).toString() == campo && d->item(linha, c))
            return d->item(linha, c)->data(Qt::EditRole);
    return {};
}

// Copia a lista do modelo para a grade: Data, Hora, Descrição, Valor.
void MostraNaGrade(QTableView* grade, const QStandardItemModel* dados)
{
    // The cast relies on the constructor having given each grid a QStandardItemModel. That model
    // is refilled, not swapped, so the selection model connected in the constructor stays in use.
    auto* m = static_cast<QStandardItemModel*>(grade->model());
    // Clearing also drops the headers and columns, so the labels are set again right after and the
    // column widths are lost; CarregaDados calls FrameResize at its end to restore them.
    m->clear();
    m->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Descrição"), QStringLiteral("Valor")});
    for (int i = 0; i < dados->rowCount(); ++i) {
        auto centro = [](const QString& t) {
            auto* it = new QStandardItem(t);
            it->setTextAlignment(Qt::AlignCenter);
            return it;
        };
        // Each buffer row becomes one grid row in the same order, so a grid row number can be used
        // directly in the buffer. An invalid date or time leaves its cell blank, and a value that
        // can't be read as Currency is shown as zero.
        m->appendRow({centro(Campo(dados, i, QStringLiteral("DATA")).toDate().toString(QStringLiteral("dd/MM/yyyy"))),
                      centro(Campo(dados, i, QStringLiteral("HORA")).toTime().toString(QStringLiteral("HH:mm:ss"))),
                      new QStandardItem(Campo(dados, i, QStringLiteral("DESCR")).toString()),
                      centro((Currency::DeTexto(Campo(dados, i, QStringLiteral("VALOR")).toString())
                                              .value_or(Currency())).ParaTextoBR())});
    }
}

} // namespace

// Builds the widgets, empty models and connections only; no data is read until Iniciar. The totals
// start at R$ 0,00 and the buffers start empty.
TCaixaMovimentoView::TCaixaMovimentoView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CaixaMovimentoView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("Movimento do Caixa:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = LabelTitulo->font();
    f.setPointSize(16);
    f.setBold(true);
    LabelTitulo->setFont(f);
    btnCalc = new TBotao(this);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    btnCalc->SetCaption(QStringLiteral("Calc"));
    btnCalc->setToolTip(QStringLiteral("C - Calculadora"));
    btnCalc->setFixedWidth(60);
    btnCalc->OnClick = [this] { btnCalcClick(); };
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedWidth(40);
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnCalc);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* totais = new QHBoxLayout();
    auto total = [&](const QString& titulo, const QString& nome) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QLabel(QStringLiteral("R$ 0,00"), g);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (new QVBoxLayout(g))->addWidget(l);
        totais->addWidget(g);
        return l;
    };
    LabelReceitas = total(QStringLiteral("Receitas"), QStringLiteral("LabelReceitas"));
    LabelDespesas = total(QStringLiteral("Despesas"), QStringLiteral("LabelDespesas"));
    LabelEstornos = total(QStringLiteral("Estornos"), QStringLiteral("LabelEstornos"));
    LabelSangrias = total(QStringLiteral("Sangrias"), QStringLiteral("LabelSangrias"));
    LabelTroco = total(QStringLiteral("Troco"), QStringLiteral("LabelTroco"));
    LabelSaldo = total(QStringLiteral("Saldo"), QStringLiteral("LabelSaldo"));
    LabelEmCaixa = total(QStringLiteral("Em Caixa"), QStringLiteral("LabelEmCaixa"));
    LabelDinheiroGaveta = total(QStringLiteral("Dinheiro em gaveta"), QStringLiteral("LabelDinheiroGaveta"));
    LabelDinheiroGaveta->setToolTip(QStringLiteral("Fundo de troco + recebido em dinheiro - estornos em dinheiro - "
                                                   "despesas - sangrias: o que a gaveta deve ter"));
    arranjo->addLayout(totais);
    // O recebido em cada forma de pagamento (PIX, cartões ...), à parte do
    // dinheiro da gaveta.
    LabelPorForma = new QLabel(this);
    LabelPorForma->setObjectName(QStringLiteral("LabelPorForma"));
    LabelPorForma->setWordWrap(true);
    arranjo->addWidget(LabelPorForma);
    LabelReceitas->setStyleSheet(QStringLiteral("color: palette(highlight); font-weight: bold;"));
    // The balance, in-register and drawer labels get no colour here because theirs depends on the
    // sign of the amount, known only in AtualizaTotais.
    Cor(LabelDespesas, "#FF0000");
    Cor(LabelEstornos, "#800000");
    Cor(LabelSangrias, "#800080");
    Cor(LabelTroco, "#000080");

    auto* filtro = new QHBoxLayout();
    ComboBoxFormaPagamento = new QComboBox(this);
    ComboBoxFormaPagamento->setObjectName(QStringLiteral("ComboBoxFormaPagamento"));
    ComboBoxFormaPagamento->setMinimumWidth(220);
    TPadraoView::LigaEntrada(ComboBoxFormaPagamento, &TPadraoView::PadraoComboBoxEnter);
    TPadraoView::LigaTecla(ComboBoxFormaPagamento, &TPadraoView::PadraoComboBoxKeyPress);
    // The activated signal comes only from a choice made by the user, so filling the combo in
    // Iniciar doesn't start a query. Iniciar calls CarregaDados itself once the list is ready.
    connect(ComboBoxFormaPagamento, &QComboBox::activated, this, [this] { CarregaDados(); });
    LabelCliente = new QLabel(QStringLiteral("Cliente:"), this);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    LabelVenda = new QLabel(QStringLiteral("Venda:"), this);
    LabelVenda->setObjectName(QStringLiteral("LabelVenda"));
    // The method pointer is copied into the click handler, since the parameters of this helper are
    // gone by the time a button is pressed.
    auto botao = [&](const QString& nome, const QString& legenda, void (TCaixaMovimentoView::*t)()) {
        auto* b = new TBotao(this);
        b->setObjectName(nome);
        b->SetCaption(legenda);
        b->AjustaLarguraALegenda();
        b->OnClick = [this, t] { (this->*t)(); };
        return b;
    };
    btnA4 = botao(QStringLiteral("btnA4"), QStringLiteral("A4 Detalhada"), &TCaixaMovimentoView::btnA4Click);
    btnCupomDetalhada = botao(QStringLiteral("btnCupomDetalhada"), QStringLiteral("Cupom Detalhada"),
                              &TCaixaMovimentoView::btnCupomDetalhadaClick);
    btnCupomResumida = botao(QStringLiteral("btnCupomResumida"), QStringLiteral("Cupom Resumida"),
                             &TCaixaMovimentoView::btnCupomResumidaClick);
    filtro->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), this));
    filtro->addWidget(ComboBoxFormaPagamento);
    filtro->addStretch(1);
    filtro->addWidget(btnA4);
    filtro->addWidget(btnCupomDetalhada);
    filtro->addWidget(btnCupomResumida);
    arranjo->addLayout(filtro);
    // Cliente e venda da linha em foco numa linha própria: na tela de 1024
    // pontos a linha do filtro não tem espaço para eles e os botões.
    auto* descricao = new QHBoxLayout();
    descricao->addWidget(LabelCliente, 1);
    descricao->addWidget(LabelVenda);
    arranjo->addLayout(descricao);

    auto* grades = new QGridLayout();
    // Creates two models per grid: a four-column one with formatted text for the view, and the
    // buffer that receives the query's own columns, such as ID_VENDA. The buffer pointer comes in
    // by reference so that the member itself is set.
    auto grade = [&](const QString& titulo, const QString& nome, QStandardItemModel*& buf, int linha, int coluna) {
        auto* g = new QGroupBox(titulo, this);
        auto* t = new QTableView(g);
        t->setObjectName(nome);
        // setModel doesn't take ownership, so the screen is made the parent and deletes the model
        // with itself.
        t->setModel(new QStandardItemModel(0, 4, this));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        (new QVBoxLayout(g))->addWidget(t);
        grades->addWidget(g, linha, coluna);
        buf = new QStandardItemModel(this);
        return t;
    };
    DBGridReceitas = grade(QStringLiteral("Receitas"), QStringLiteral("DBGridReceitas"), BufReceitas, 0, 0);
    DBGridDespesas = grade(QStringLiteral("Despesas"), QStringLiteral("DBGridDespesas"), BufDespesas, 0, 1);
    DBGridEstornos = grade(QStringLiteral("Estornos"), QStringLiteral("DBGridEstornos"), BufEstornos, 1, 0);
    DBGridSangrias = grade(QStringLiteral("Sangrias"), QStringLiteral("DBGridSangrias"), BufSangrias, 1, 1);
    arranjo->addLayout(grades, 1);
    // Only these two grids feed the client and sale labels. The row signal covers moves inside a
    // grid; the entry handler shows the current row again, because the signal isn't emitted when
    // the row stays the same while the labels may still describe the other grid.
    for (auto [grade, dados] : {std::pair{DBGridReceitas, BufReceitas}, std::pair{DBGridEstornos, BufEstornos}}) {
        connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, dados](const QModelIndex& i) { MostraDescricao(dados, i.row()); });
        ::LigaEntrada(grade, [this, grade, dados](QObject*) { MostraDescricao(dados, grade->currentIndex().row()); });
    }
    // Until this flag is set FrameResize returns at once, so a resize arriving during construction
    // can't reach grids that don't exist yet.
    FIniciado = true;
}

TCaixaMovimentoView::~TCaixaMovimentoView() = default;

void TCaixaMovimentoView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Date, time and value have fixed widths, 245 pixels together, and the description takes the
// viewport less 268, which leaves 23 to spare. A 500-pixel viewport gives it 232; at 300 the
// result would be 32, so the minimum of 100 applies and the columns become wider than the
// viewport.
void TCaixaMovimentoView::FrameResize()
{
    if (!FIniciado) return;
    for (QTableView* g : {DBGridReceitas, DBGridDespesas, DBGridEstornos, DBGridSangrias}) {
        if (g->model()->columnCount() < 4) continue;
        g->setColumnWidth(0, 85);
        g->setColumnWidth(1, 70);
        g->setColumnWidth(3, 90);
        g->setColumnWidth(2, std::max(g->viewport()->width() - 268, 100));
    }
}

// Without an open session it warns, asks the navigator for the cash screen and loads nothing.
// IDAbertura then stays at zero or below, which btnFecharClick also checks before trying to close.
void TCaixaMovimentoView::Iniciar()
{
    if (ModoFechamento) {
        LabelTitulo->setText(QStringLiteral("Fechamento de Caixa:"));
        // The amounts passed to Fechar are summed from buffers that follow this filter, so the
        // operator must not be able to change it while closing.
        ComboBoxFormaPagamento->setEnabled(false);
    }
    IDAbertura = NovoAberturaCaixaModel()->CaixaAbertoDoPDV(Config->GetTerminal());
    if (IDAbertura <= 0) {
        Tools->Aviso(Local(ClasseCaixaMovimentoView, QStringLiteral("Iniciar"), __LINE__),
                     QStringLiteral("Não há caixa aberto neste terminal!"));
        if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Caixa);
        return;
    }
    // The list has to be in place before CarregaDados, which reads the payment method from the
    // combo's current entry.
    PoeNoCombo(ComboBoxFormaPagamento, TQuorDB().CarregaComboBoxFormaPagamentoFiltro());
    CarregaDados();
    FrameResize();
}

// Reloads everything for the session in IDAbertura: buffers first, then the grids and totals
// derived from them. It runs on opening, on each filter choice and after a refused closing.
void TCaixaMovimentoView::CarregaDados()
{
    // With nothing selected the method number is 0. The filter reaches only receipts and refunds;
    // expenses and withdrawals are queried by session alone.
    const int forma = ComboBoxFormaPagamento->currentIndex() >= 0 ? ComboBoxFormaPagamento->currentData().toInt() : 0;
    auto m = NovoCaixaMovimentoModel();
    m->receitas(*BufReceitas, IDAbertura, forma);
    m->estornos(*BufEstornos, IDAbertura, forma);
    m->despesas(*BufDespesas, IDAbertura);
    m->sangrias(*BufSangrias, IDAbertura);
    MostraNaGrade(DBGridReceitas, BufReceitas);
    MostraNaGrade(DBGridEstornos, BufEstornos);
    MostraNaGrade(DBGridDespesas, BufDespesas);
    MostraNaGrade(DBGridSangrias, BufSangrias);
    AtualizaTotais();
    // Describes the first receipt, or passes -1 to blank the labels when there is none, so no
    // client or sale from the previous load stays on screen.
    MostraDescricao(BufReceitas, BufReceitas->rowCount() > 0 ? 0 : -1);
    FrameResize();
}

// Works with two sets of totals: t sums the buffers and so follows the filter, while todas is
// obtained from the session number alone. With one method chosen, receipts and balance shrink to
// it, but the drawer cash and the list by method don't change.
void TCaixaMovimentoView::AtualizaTotais()
{
    TTotaisCaixa t;
    t.Receitas = SomaValor(*BufReceitas);
    t.Despesas = SomaValor(*BufDespesas);
    t.Estornos = SomaValor(*BufEstornos);
    t.Sangrias = SomaValor(*BufSangrias);
    t.Troco = NovoCaixaMovimentoModel()->fundoTroco(IDAbertura);
    // Por forma e dinheiro em gaveta: sempre de todas as formas (o filtro
    // da tela só escolhe o que as grades mostram).
    const TTotaisCaixa todas = TotaisCaixa(IDAbertura);
    auto r = [](Currency v) { return QStringLiteral("R$ ") + v.ParaTextoBR(); };
    LabelReceitas->setText(r(t.Receitas));
    LabelDespesas->setText(r(t.Despesas));
    LabelEstornos->setText(r(t.Estornos));
    LabelSangrias->setText(r(t.Sangrias));
    LabelTroco->setText(r(t.Troco));
    LabelSaldo->setText(r(t.Saldo()));
    LabelEmCaixa->setText(r(t.EmCaixa()));
    // Zero counts as normal: only an amount below zero turns red.
    Cor(LabelSaldo, t.Saldo() < Currency() ? "#FF0000" : "#0000FF");
    Cor(LabelEmCaixa, t.EmCaixa() < Currency() ? "#FF0000" : "#0000FF");
    DinheiroGaveta = todas.DinheiroEmGaveta();
    LabelDinheiroGaveta->setText(r(DinheiroGaveta));
    Cor(LabelDinheiroGaveta, DinheiroGaveta < Currency() ? "#FF0000" : "#008000");
    PorForma = LinhasPorForma(todas.Formas);
    LabelPorForma->setText(PorForma.isEmpty() ? QStringLiteral("Recebido por forma: nada recebido")
                                              : QStringLiteral("Recebido por forma:   ") +
                                                    PorForma.join(QStringLiteral("   |   ")));
    // Kept for btnFecharClick, which passes these three to Fechar, so what is recorded matches the
    // totals on screen. Receipts go in net of refunds: 500.00 received and 20.00 refunded give
    // 480.00.
    ReceitasLiquidas = t.Receitas - t.Estornos;
    Despesas = t.Despesas;
    EmCaixa = t.EmCaixa();
}

// Row -1, a row past the end or a null buffer resets both labels to their bare captions, which
// covers an empty grid with no current row.
void TCaixaMovimentoView::MostraDescricao(const QStandardItemModel* dados, int linha)
{
    if (!dados || linha < 0 || linha >= dados->rowCount()) {
        LabelCliente->setText(QStringLiteral("Cliente:"));
        LabelVenda->setText(QStringLiteral("Venda:"));
        return;
    }
    // The name is substituted last, so a percent marker inside it isn't taken for a placeholder. A
    // row without a client number shows 0.
    LabelCliente->setText(QStringLiteral("Cliente: Nº %1 - %2")
                              .arg(Campo(dados, linha, QStringLiteral("ID_CLIENTE")).toInt())
                              .arg(Campo(dados, linha, QStringLiteral("RAZAO")).toString()));
    LabelVenda->setText(QStringLiteral("Venda: Nº ") + Campo(dados, linha, QStringLiteral("ID_VENDA")).toString());
}

void TCaixaMovimentoView::btnCalcClick()
{
    Tools->Calculadora();
}

// Tests the button's state itself, so a direct call also does nothing while it is disabled. The
// second argument selects the summary: false here, true in btnCupomResumidaClick.
void TCaixaMovimentoView::btnCupomDetalhadaClick()
{
    if (!btnCupomDetalhada->isEnabled()) return;
    NovoCupomController()->ImprimeExtrato(IDAbertura, false);
}

void TCaixaMovimentoView::btnCupomResumidaClick()
{
    if (!btnCupomResumida->isEnabled()) return;
    NovoCupomController()->ImprimeExtrato(IDAbertura, true);
}

void TCaixaMovimentoView::btnA4Click()
{
    if (!btnA4->isEnabled()) return;
    // Os quatro conjuntos como a tela mostra (receitas e estornos pela forma
    // escolhida) e as variáveis; a zebra recomeça do branco.
    QVariantMap variaveis;
    // Every variable goes through ReportGetValue, so the printed totals are the same texts the
    // labels show. The rows come from the buffers, not from the grids' formatted models.
    for (const char* nome :
         {"Titulo", "Cabecalho", "RECEITAS", "DESPESAS", "ESTORNOS", "SANGRIAS", "TROCO", "SALDO", "EMCAIXA",
          "DINHEIROGAVETA"})
        variaveis.insert(QString::fromLatin1(nome), ReportGetValue(QString::fromLatin1(nome)));
    ImpressaoRelatorio().ImprimeRelatorio(QStringLiteral("caixa_movimento.lrf"),
                                          {{QStringLiteral("BufReceitas"), BufReceitas},
                                           {QStringLiteral("BufEstornos"), BufEstornos},
                                           {QStringLiteral("BufDespesas"), BufDespesas},
                                           {QStringLiteral("BufSangrias"), BufSangrias}},
                                          variaveis);
}

// Names are matched exactly, including case, and an unknown one gives an invalid QVariant. Totals
// are returned as the label's finished text with the R$ prefix, not as numbers, so they are only
// current after AtualizaTotais has run.
QVariant TCaixaMovimentoView::ReportGetValue(const QString& nome) const
{
    if (nome == QLatin1String("Titulo"))
        return ModoFechamento ? QStringLiteral("Fechamento de Caixa") : QStringLiteral("Movimento de Caixa");
    if (nome == QLatin1String("Cabecalho"))
        return QStringLiteral("Terminal: %1     Abertura Nº: %2     Emitido em: %3")
            .arg(Config ? Config->GetTerminal() : 0)
            .arg(IDAbertura)
            .arg(PosComum::AgoraDoCaixa().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    const std::pair<const char*, QLabel*> totais[] = {
        {"RECEITAS", LabelReceitas}, {"DESPESAS", LabelDespesas}, {"ESTORNOS", LabelEstornos},
        {"SANGRIAS", LabelSangrias}, {"TROCO", LabelTroco},       {"SALDO", LabelSaldo},
        {"EMCAIXA", LabelEmCaixa}, {"DINHEIROGAVETA", LabelDinheiroGaveta}};
    for (const auto& [variavel, rotulo] : totais)
        if (nome == QLatin1String(variavel)) return rotulo ? rotulo->text() : QString();
    return {};
}

// Outside closing mode, or with no session, it only navigates back. Otherwise the pending invoices
// and unbilled consumption are shown first as notices that don't block, and then the operator
// decides with the amounts from the last load in view.
void TCaixaMovimentoView::btnFecharClick()
{
    if (!ModoFechamento || IDAbertura <= 0) {
        if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Caixa);
        return;
    }
    // Notas das vendas deste caixa sem desfecho na SEFAZ: o aviso nomeia cada
    // uma antes da pergunta (fechar o caixa não resolve nenhuma delas).
    const QStringList pendentes = NovoCaixaMovimentoModel()->notasPendentes(IDAbertura);
    if (!pendentes.isEmpty())
        Tools->Aviso(QStringLiteral("Fechar caixa"),
                     QStringLiteral("Há %1 nota(s) fiscal(is) das vendas deste caixa ainda NÃO autorizada(s):\r\n\r\n")
                             .arg(pendentes.size()) +
                         pendentes.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n\r\nResolva cada uma em Vendas (botão Gerar NFC 65 / Gerar NFE 55 na "
                                        "venda: consulta ou transmite de novo). O caixa pode ser fechado assim "
                                        "mesmo."));
    // Mesas e pedidos com consumo por faturar: ficariam sem cobrar.
    const QStringList abertos = NovoCaixaMovimentoModel()->consumoAberto();
    if (!abertos.isEmpty())
        Tools->Aviso(QStringLiteral("Fechar caixa"),
                     QStringLiteral("Ainda há consumo lançado e NÃO faturado:\r\n\r\n") +
                         abertos.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n\r\nFature esses itens no caixa (ou exclua o que não vai ser cobrado) "
                                        "antes de fechar. O caixa pode ser fechado assim mesmo."));
    const int r = Tools->ConfirmaOpcoes(QStringLiteral("Fechar caixa"),
                                        QStringLiteral("Valor em caixa: R$ ") + EmCaixa.ParaTextoBR() +
                                            QStringLiteral("\r\nDinheiro em gaveta: R$ ") +
                                            DinheiroGaveta.ParaTextoBR() +
                                            (PorForma.isEmpty() ? QString()
                                                                : QStringLiteral("\r\n\r\nRecebido por forma:\r\n") +
                                                                      PorForma.join(QStringLiteral("\r\n"))),
                                        QStringLiteral("Fechar o caixa e sair"), QStringLiteral("Sair sem fechar o caixa"),
                                        2);
    // Answer 6 closes the session and leaves, 7 leaves it open and goes back; any other answer
    // matches neither branch and the screen stays as it is.
    if (r == 6) {
        if (!NovoAberturaCaixaModel()->Fechar(IDAbertura, ReceitasLiquidas, Despesas, EmCaixa)) {
            // O caixa mudou depois da leitura da tela (ou já foi fechado): a
            // tela mostra o que há agora, e o operador confirma de novo.
            CarregaDados();
            return;
        }
        // Reached only after Fechar has succeeded, so a refused closing prints no closing slip and
        // shows no success message.
        NovoCupomController()->ImprimeFechamento(IDAbertura);
        Tools->Sucesso(QStringLiteral("Caixa fechado com sucesso!"));
        if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Caixa);
    } else if (r == 7) {
        if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Caixa);
    }
}
