/*
 * Lets the user choose one of six reports, shows the filters it takes and prints the result. The
 * index of the chosen radio button selects the entry in kLegendas, kAjudas and kBlocos and the
 * case in btnImprimirClick, so the order must be the same in all four. MontaFiltros deletes and
 * rebuilds the filter controls when the report changes, while their values live in members that
 * the controls write to at once and are filled from again. Printing runs the query into BufDados
 * and hands it to the replaceable Imprime function; the windows that pick a product, client or
 * supplier can be replaced the same way.
 */
#include "pos/view.relatorio.h"
#include <QApplication>
#include "masterdata/view.busca_cliente.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "widgets/QuorRelatorio.h"
#include "data/QuorDB.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.fornecedor.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/model.cliente.h"
#include "masterdata/model.fornecedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.produto_lote.h"
#include "masterdata/view.busca_fornecedor.h"
#include "pos/model.parcela.h"
#include "pos/model.venda_item.h"
#include "pos/view.venda_itens.h"
#include "pos/model.pos_comum.h"
#include "widgets/view.vendas_comum.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace VendasTela;

namespace {

// One bit per filter block, so the set of a report fits in one number and a new block needs the
// next free power of two. bProduto, bCliente and bFornecedor also serve as the tipo argument of
// BlocoEscolha.
enum TBloco : unsigned {
    bPeriodo = 1,
    bVendedor = 2,
    bProduto = 4,
    bFornecedor = 8,
    bLotesAte = 16,
    bEstoque = 32,
    bOrdem = 64,
    bCliente = 128,
    bParcelasAte = 256,
    bAgrupar = 512,
};

// Sum of the TBloco bits of each report. 3 is period + seller, 5 period + product, 8 supplier, 112
// = 16 + 32 + 64 is lot date, stock and order, 129 = 128 + 1 is client and period, and 896 = 128 +
// 256 + 512 is client, instalment date and grouping.
const unsigned kBlocos[6] = {3, 5, 8, 112, 129, 896};

const char* const kLegendas[6] = {
    "Itens vendidos por vendedor",  "Produtos vendidos por período", "Lista de compras (estoque no mínimo)",
    "Lotes de produtos (validade)", "Vendas detalhadas no período",  "Parcelas a receber",
};

// Shown as the help of the report with the same index. The texts promise what the queries leave
// out and how they group, so a change in a query or template may need a change here.
const char* const kAjudas[6] = {
    "Lista, item a item, o que cada vendedor vendeu no período, agrupado por vendedor e com o subtotal de cada um e o "
    "total geral. O vendedor é o do ITEM, então venda atendida por mais de um é repartida entre eles. Vendas excluídas "
    "não entram.",
    "Lista, item a item, o que foi vendido de cada produto no período, agrupado por produto e com o subtotal de cada "
    "um e o total geral. Cada linha diz quando a venda saiu e para quem. Vendas excluídas não entram.",
    "Lista os produtos cujo estoque está IGUAL ou ABAIXO do mínimo cadastrado, agrupados por fornecedor — com o "
    "documento, a razão social e o telefone dele no cabeçalho de cada grupo. Cada linha traz o custo, o estoque atual, "
    "o mínimo e quanto falta repor. Produto SEM mínimo cadastrado (mínimo zero) não entra, senão a lista viria com "
    "todo produto zerado do sistema dentro.",
    "Lista os LOTES de produto que vencem até a data escolhida — uma linha por lote, com o cadastro do produto ao lado "
    "(código, descrição, unidade, custo, venda e o estoque de agora). Com a data em HOJE ele responde o que JÁ venceu; "
    "empurrando a data para a frente, o que ESTÁ para vencer. Lote sem validade não entra, e o rodapé diz quantos dos "
    "listados já passaram da data.",
    "Lista TODAS as vendas do período, uma a uma, com os itens de cada uma: quantidade, valor unitário, desconto e "
    "total do item, o total da venda no fim de cada grupo e, no fim do relatório, o total de todas as vendas listadas. "
    "O cabeçalho de cada venda traz número, data e hora, tipo e cliente. Dá para filtrar por um cliente — inclusive o "
    "Consumidor sem cadastro, para ver só as vendas de balcão. Vendas excluídas não entram.",
    "Lista as parcelas a receber — as que ainda têm saldo — vencendo até a data escolhida, da mais antiga para a mais "
    "nova, com o cliente, a venda e a data da compra, o valor, o que já foi pago, o saldo, os dias de atraso e a multa "
    "e os juros de hoje (as taxas padrão da Configuração, as mesmas do carnê). Com a data em HOJE ele responde o que "
    "JÁ venceu; empurrando a data para a frente, o que ESTÁ para vencer. Marcando \"agrupar por cliente\", sai um "
    "bloco por cliente, com o subtotal dele. Vendas excluídas não entram.",
};

int BuscaClientePadrao()
{
    TBuscaClienteView busca(QApplication::activeWindow());
    busca.exec();
    return busca.IDCliente;
}

int BuscaFornecedorPadrao()
{
    TBuscaFornecedorView busca;
    busca.exec();
    return busca.IDFornecedorSelecionado;
}

void ImprimePadrao(const QString& modelo, const QAbstractItemModel* dados)
{
    // Printing goes through the object AvisosJanela returns when there is one, and straight to
    // ImprimeRelatorio otherwise, with the same arguments.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(modelo, dados, 0, 0);
    else
        ImprimeRelatorio(modelo, dados, 0, 0);
}

QLabel* Legenda(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Returns a reference to one function shared by the whole process, so assigning to it replaces the
// window for all instances of the screen. The default asks TVendaItensView at the time of the
// click, so a replacement made there later also counts here; if that one is empty, the result is
// null, meaning no choice.
std::function<std::shared_ptr<IProduto>()>& TRelatorioView::BuscaProduto()
{
    static std::function<std::shared_ptr<IProduto>()> f = [] {
        return TVendaItensView::BuscaProduto() ? TVendaItensView::BuscaProduto()() : nullptr;
    };
    return f;
}

std::function<int()>& TRelatorioView::BuscaCliente()
{
    static std::function<int()> f = BuscaClientePadrao;
    return f;
}

std::function<int()>& TRelatorioView::BuscaFornecedor()
{
    static std::function<int()> f = BuscaFornecedorPadrao;
    return f;
}

std::function<void(const QString&, const QAbstractItemModel*)>& TRelatorioView::Imprime()
{
    static std::function<void(const QString&, const QAbstractItemModel*)> f = ImprimePadrao;
    return f;
}

TRelatorioView::TRelatorioView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("RelatorioView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Relatórios:"));
    topo->addWidget(LabelTitulo, 1);
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* corpo = new QHBoxLayout();
    auto* caixa = new QGroupBox(QStringLiteral("Relatórios"), this);
    caixa->setObjectName(QStringLiteral("RadioGroupRelatorios"));
    auto* aCaixa = new QVBoxLayout(caixa);
    FGrupo = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kLegendas[i]), caixa);
        RadioGroupRelatorios << r;
        // The button id is the report index, which checkedId gives back in Relatorio. Without an
        // explicit id the group would hand out negative ones.
        FGrupo->addButton(r, i);
        aCaixa->addWidget(r);
    }
    aCaixa->addStretch(1);
    btnImprimir = Botao(caixa, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("Enter - Imprimir"),
                        [this] { btnImprimirClick(); });
    aCaixa->addWidget(btnImprimir);
    corpo->addWidget(caixa);

    auto* direita = new QVBoxLayout();
    LabelAjuda = new QLabel(this);
    LabelAjuda->setObjectName(QStringLiteral("LabelAjuda"));
    LabelAjuda->setWordWrap(true);
    direita->addWidget(LabelAjuda);
    PanelFiltros = new QWidget(this);
    PanelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    FArranjoFiltros = new QVBoxLayout(PanelFiltros);
    FArranjoFiltros->setContentsMargins(12, 8, 12, 8);
    direita->addWidget(PanelFiltros);
    direita->addStretch(1);
    corpo->addLayout(direita, 1);
    arranjo->addLayout(corpo, 1);

    // One buffer for all the reports, owned by the screen and filled again at each print.
    BufDados = new QStandardItemModel(this);
    const QDate hoje = PosComum::HojeDoCaixa();
    // The dates must be set before the first MontaFiltros, because the date fields are built from
    // these members.
    Inicio = Tools->PrimeiroDiaMes(hoje);
    Fim = Tools->UltimoDiaMes(hoje).date();
    LotesAte = hoje;
    ParcelasAte = hoje;
    // A change of report fires this signal twice, once for the button going off and once for the
    // one going on. Reacting to the second alone rebuilds the panel once, with the new report
    // already checked.
    connect(FGrupo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado) RadioGroupRelatoriosSelectionChanged();
    });
    // FMontando is still true here, so the signal from this line finds MontaFiltros closed. The
    // explicit call after the flag drops builds the panel, once.
    RadioGroupRelatorios.at(0)->setChecked(true);
    FMontando = false;
    MontaFiltros();
}

TRelatorioView::~TRelatorioView() = default;

// Rebuilding reads the seller list from the database again; the filter values stay as they were.
void TRelatorioView::Iniciar()
{
    MontaFiltros();
}

// Gives -1 when no button is checked, which the callers test for.
int TRelatorioView::Relatorio() const
{
    return FGrupo->checkedId();
}

// An index out of range is ignored. Checking the button fires idToggled, which rebuilds the
// filters; if it was already checked, nothing fires and the panel stays as it is.
void TRelatorioView::SelecionaRelatorio(int indice)
{
    if (indice >= 0 && indice < RadioGroupRelatorios.size()) RadioGroupRelatorios.at(indice)->setChecked(true);
}

void TRelatorioView::RadioGroupRelatoriosSelectionChanged()
{
    MontaFiltros();
}

void TRelatorioView::MontaFiltros()
{
    if (FMontando) return;
    const int r = Relatorio();
    // An index outside 0 to 5 gives no blocks and no help text, instead of a read past the end of
    // the arrays.
    const unsigned blocos = r >= 0 && r < 6 ? kBlocos[r] : 0;
    LabelAjuda->setText(r >= 0 && r < 6 ? QString::fromUtf8(kAjudas[r]) : QString());
    // O foco sai do painel antes de os controles dele irem embora.
    if (QWidget* foco = focusWidget(); foco && PanelFiltros->isAncestorOf(foco) && !RadioGroupRelatorios.isEmpty())
        RadioGroupRelatorios.value(std::max(r, 0))->setFocus();
    // takeAt gives up the layout item but not its widget, which is still a child of PanelFiltros
    // and would stay on screen, so both are deleted. The stretch at the end has no widget. Since
    // the deletion is immediate, the handler of a control inside this panel must not call
    // MontaFiltros: it would destroy the control that is still sending its signal.
    while (QLayoutItem* item = FArranjoFiltros->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    // The order of these tests is the order on screen, whatever the bit values. Report 5, for
    // instance, shows client, date and then the grouping box.
    if (blocos & bPeriodo) BlocoPeriodo();
    if (blocos & bVendedor) BlocoVendedor();
    if (blocos & bProduto) BlocoEscolha(bProduto);
    if (blocos & bCliente) BlocoEscolha(bCliente);
    if (blocos & bFornecedor) BlocoEscolha(bFornecedor);
    if (blocos & bLotesAte) BlocoData(LotesAte);
    if (blocos & bEstoque) BlocoMarca(QStringLiteral("Somente produtos com estoque maior que zero"), SomenteComEstoque);
    if (blocos & bOrdem) BlocoOrdem();
    if (blocos & bParcelasAte) BlocoData(ParcelasAte);
    if (blocos & bAgrupar) BlocoMarca(QStringLiteral("Agrupar por cliente"), AgruparPorCliente);
    FArranjoFiltros->addStretch(1);
}

void TRelatorioView::BlocoPeriodo()
{
    auto* bloco = new QWidget(PanelFiltros);
    auto* a = new QVBoxLayout(bloco);
    a->addWidget(Legenda(bloco, QStringLiteral("Período — data inicial / data final:")));
    auto* linha = new QHBoxLayout();
    auto* ini = new QDateEdit(Inicio, bloco);
    ini->setObjectName(QStringLiteral("dtpInicio"));
    auto* fim = new QDateEdit(Fim, bloco);
    fim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {ini, fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        linha->addWidget(d);
        // Both fields share one handler that reads the two dates. The captured pointers hold
        // because the fields belong to the same block and are destroyed with it. An inverted
        // period is accepted while the user is still changing dates, and refused at printing.
        connect(d, &QDateEdit::dateChanged, this, [this, ini, fim] {
            Inicio = ini->date();
            Fim = fim->date();
        });
    }
    linha->addStretch(1);
    a->addLayout(linha);
    FArranjoFiltros->addWidget(bloco);
}

void TRelatorioView::BlocoVendedor()
{
    auto* bloco = new QWidget(PanelFiltros);
    auto* a = new QVBoxLayout(bloco);
    a->addWidget(Legenda(bloco, QStringLiteral("Vendedor:")));
    auto* combo = new QComboBox(bloco);
    combo->setObjectName(QStringLiteral("ComboBoxVendedor"));
    {
        // The braces end the life of db as soon as the list is in the combo.
        TQuorDB db;
        PoeNoCombo(combo, db.CarregaComboBoxVendedores());
    }
    // The seller kept from before may have left the list. The combo then goes to its first entry
    // and the member to 0, so what is shown and what is queried agree. This comes before the
    // connect, so adjusting the combo does not run the handler.
    if (!SelecionaComboID(combo, IDVendedor)) {
        combo->setCurrentIndex(0);
        IDVendedor = 0;
    }
    // A negative ID from the combo becomes 0, the same value the member starts with.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { IDVendedor = std::max(ComboID(combo), 0); });
    a->addWidget(combo);
    FArranjoFiltros->addWidget(bloco);
}

// One block for three filters: tipo decides which pair of members, ID and text, the pointers aim
// at, and anything other than bProduto or bCliente means supplier. The pointers go to members of
// the screen, so they stay valid when the block is rebuilt.
void TRelatorioView::BlocoEscolha(int tipo)
{
    int* id = tipo == bProduto ? &IDProduto : tipo == bCliente ? &IDCliente : &IDFornecedor;
    QString* texto = tipo == bProduto ? &TextoProduto : tipo == bCliente ? &TextoCliente : &TextoFornecedor;
    // Also completes the object names: for the product they are LabelProduto, btnSelecionarProduto
    // and btnLimparProduto. Changing this text changes the names by which the controls can be
    // found.
    const QString nome = tipo == bProduto ? QStringLiteral("Produto") : tipo == bCliente ? QStringLiteral("Cliente")
                                                                                         : QStringLiteral("Fornecedor");
    const QString artigo = tipo == bProduto ? QStringLiteral("o produto") : tipo == bCliente ? QStringLiteral("o cliente")
                                                                                             : QStringLiteral("o fornecedor");
    auto* bloco = new QWidget(PanelFiltros);
    auto* a = new QVBoxLayout(bloco);
    a->addWidget(Legenda(bloco, nome + QStringLiteral(":")));
    auto* linha = new QHBoxLayout();
    auto* valor = new QLabel(*id > 0 ? *texto : QStringLiteral("TODOS"), bloco);
    valor->setObjectName(QStringLiteral("Label") + nome);
    auto* selecionar = Botao(bloco, QStringLiteral("btnSelecionar") + nome, QStringLiteral("Selecionar..."),
                             QStringLiteral("Escolher ") + artigo + QStringLiteral(" do filtro"), {});
    selecionar->SetImageIndex(20);
    auto* limpar = Botao(bloco, QStringLiteral("btnLimpar") + nome, QStringLiteral("Limpar"),
                         QStringLiteral("Voltar o filtro para TODOS"), {});
    limpar->SetImageIndex(5);
    selecionar->OnClick = [this, tipo, id, texto, valor] {
        if (tipo == bProduto) {
            std::shared_ptr<IProduto> p = BuscaProduto() ? BuscaProduto()() : nullptr;
            if (!p || p->GetID() <= 0) return;
            *id = p->GetID();
            *texto = p->GetCPROD().trimmed() + QStringLiteral(" - ") + p->GetXPROD().trimmed();
        } else if (tipo == bCliente) {
            const int escolhido = BuscaCliente() ? BuscaCliente()() : 0;
            if (escolhido == 0) return;
            // The record may not be found. The filter still takes the ID and the label shows it
            // alone: ID 12 gives "12 - ".
            auto c = NovoClienteModel()->find(escolhido);
            *id = escolhido;
            *texto = QString::number(escolhido) + QStringLiteral(" - ") + (c ? c->GetRAZAO().trimmed() : QString());
        } else {
            const int escolhido = BuscaFornecedor() ? BuscaFornecedor()() : 0;
            if (escolhido == 0) return;
            auto f = NovoFornecedorModel()->DefinirID(escolhido).find();
            *id = escolhido;
            *texto = QString::number(escolhido) + QStringLiteral(" - ") + (f ? f->GetRAZAO().trimmed() : QString());
        }
        valor->setText(*texto);
    };
    limpar->OnClick = [id, texto, valor] {
        *id = 0;
        texto->clear();
        valor->setText(QStringLiteral("TODOS"));
    };
    linha->addWidget(valor, 1);
    linha->addWidget(selecionar);
    linha->addWidget(limpar);
    a->addLayout(linha);
    FArranjoFiltros->addWidget(bloco);
}

// Serves both LotesAte and ParcelasAte, told apart by the address of the argument, which settles
// the object name. The handler keeps the reference after this method returns, so the argument must
// be a member of the screen; a local variable would be gone by the time the date changes.
void TRelatorioView::BlocoData(QDate& valor)
{
    auto* bloco = new QWidget(PanelFiltros);
    auto* a = new QVBoxLayout(bloco);
    a->addWidget(Legenda(bloco, QStringLiteral("Vencendo até:")));
    auto* d = new QDateEdit(valor, bloco);
    d->setObjectName(&valor == &LotesAte ? QStringLiteral("dtpLotesAte") : QStringLiteral("dtpParcelasAte"));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    connect(d, &QDateEdit::dateChanged, this, [&valor](const QDate& nova) { valor = nova; });
    a->addWidget(d);
    FArranjoFiltros->addWidget(bloco);
}

// Works like BlocoData, with the same demand that valor be a member: the address chooses the name
// and the handler writes through the reference.
void TRelatorioView::BlocoMarca(const QString& texto, bool& valor)
{
    auto* marca = new QCheckBox(texto, PanelFiltros);
    marca->setObjectName(&valor == &SomenteComEstoque ? QStringLiteral("CheckBoxEstoque") : QStringLiteral("CheckBoxAgrupar"));
    marca->setChecked(valor);
    connect(marca, &QCheckBox::toggled, this, [&valor](bool v) { valor = v; });
    FArranjoFiltros->addWidget(marca);
}

void TRelatorioView::BlocoOrdem()
{
    auto* bloco = new QWidget(PanelFiltros);
    auto* a = new QVBoxLayout(bloco);
    a->addWidget(Legenda(bloco, QStringLiteral("Ordenar por:")));
    auto* combo = new QComboBox(bloco);
    combo->setObjectName(QStringLiteral("ComboBoxOrdem"));
    // The position in the list is the value stored in OrdemLotes and passed to getLotesValidade,
    // so 0 must stay description and 1 expiry date.
    combo->addItems({QStringLiteral("Descrição do produto"), QStringLiteral("Validade (o mais perto de vencer primeiro)")});
    // The member is public and may arrive with another value; it is corrected before the combo is
    // set, so both hold the same order.
    if (OrdemLotes < 0 || OrdemLotes > 1) OrdemLotes = 0;
    combo->setCurrentIndex(OrdemLotes);
    connect(combo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The combo reports -1 when it has no current entry, and that must not become an order.
        if (i >= 0) OrdemLotes = i;
    });
    a->addWidget(combo);
    FArranjoFiltros->addWidget(bloco);
}

// Checks the choice and the period, runs the query of the report into BufDados and prints if rows
// came back. Each case also prepares the title and text of the notice shown when there are none.
void TRelatorioView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    const QString titulo = QStringLiteral("Relatórios");
    const int r = Relatorio();
    if (r < 0 || r > 5) {
        Tools->Aviso(titulo, QStringLiteral("Escolha o relatório que deseja imprimir."));
        return;
    }
    // Just these three reports have the bPeriodo bit (3, 5 and 129 are the odd entries of
    // kBlocos). The others skip the test, since an inverted period left by a previous report would
    // block them over a filter they do not show. Equal dates pass and mean a single day.
    if ((r == 0 || r == 1 || r == 4) && Inicio > Fim) {
        Tools->Aviso(titulo, QStringLiteral("A data inicial do período não pode ser maior que a final!"));
        return;
    }
    QString modelo, tituloVazio, textoVazio;
    const QString semItem = QStringLiteral("Não há item vendido no período com os filtros escolhidos.");
    switch (r) {
    case 0:
        NovoVendaItemModel()->getVendidosPorVendedor(*BufDados, IDVendedor, Inicio, Fim);
        modelo = QStringLiteral("vendidos_vendedor.lrf");
        tituloVazio = QStringLiteral("Itens Vendidos por Vendedor");
        textoVazio = semItem;
        break;
    case 1:
        NovoVendaItemModel()->getVendidosPorProduto(*BufDados, IDProduto, Inicio, Fim);
        modelo = QStringLiteral("vendidos_produto.lrf");
        tituloVazio = QStringLiteral("Produtos Vendidos por Período");
        textoVazio = semItem;
        break;
    case 2:
        NovoProdutoModel()->getListaCompras(*BufDados, IDFornecedor);
        modelo = QStringLiteral("compras.lrf");
        tituloVazio = QStringLiteral("Lista de Compras");
        textoVazio = QStringLiteral("Nenhum produto está no mínimo com os filtros escolhidos.");
        break;
    case 3:
        NovoProdutoLoteModel()->getLotesValidade(*BufDados, SomenteComEstoque, LotesAte, OrdemLotes);
        modelo = QStringLiteral("lotes.lrf");
        tituloVazio = QStringLiteral("Lotes de Produtos");
        textoVazio = QStringLiteral("Nenhum lote vence até essa data com os filtros escolhidos.");
        break;
    case 4:
        NovoVendaItemModel()->getVendasDetalhadas(*BufDados, IDCliente, Inicio, Fim);
        modelo = QStringLiteral("vendas_detalhadas.lrf");
        tituloVazio = QStringLiteral("Vendas Detalhadas no Período");
        textoVazio = QStringLiteral("Não há venda no período com os filtros escolhidos.");
        break;
    // The range test above leaves only report 5 for this case.
    default:
        NovoParcelaModel()->getAReceber(*BufDados, IDCliente, ParcelasAte, AgruparPorCliente);
        // The grouping flag goes to the query and also chooses the template, so the order of the
        // rows and the layout have to change together.
        modelo = AgruparPorCliente ? QStringLiteral("parcelas_receber_cliente.lrf") : QStringLiteral("parcelas_receber.lrf");
        tituloVazio = QStringLiteral("Parcelas a Receber");
        textoVazio = QStringLiteral("Não há parcela com saldo vencendo até essa data com os filtros escolhidos.");
        break;
    }
    if (BufDados->rowCount() > 0)
        Imprime()(modelo, BufDados);
    else
        Tools->Aviso(tituloVazio, textoVazio);
}

void TRelatorioView::btnFecharClick()
{
    // Without a navigator the click does nothing.
    if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Inicio);
}
