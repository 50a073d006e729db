/*
 * Shows the items of one purchase note and lets the user match them to products, fix quantities,
 * adjust sale prices and post the note to stock or reverse it. FID holds the note and must be set
 * before Iniciar, which loads the header and then the items. CarregaCabecalho sets FNoEstoque, and
 * AtualizaBotoes combines it with the current row to decide which actions are open. The item
 * actions take the row's ID, call the item model and reload through Carrega when it returns true.
 * Stock entry and reversal go through the controller and reload the header as well.
 */
#include "purchases/view.importa_estoque_xml_cadastro.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.produto.h"
#include "masterdata/view.busca_produto.h"
#include "widgets/view.vendas_comum.h"
#include "purchases/controller.entrada_xml.h"
#include "purchases/model.entrada_xml.h"
#include "purchases/model.entrada_xml_item.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;

namespace {

// Largura 0: as duas descrições dividem o resto da grade.
QList<TColunaGrade> Colunas()
{
    // The fixed widths add up to 725, and AjustaColunas subtracts 748 before sharing the rest
    // between the two descriptions, so a width changed here has to be changed there too. ID,
    // ID_PRODUTO, IGNORADO and CONFERIR are not listed but are read from the model by name.
    const QString q4 = QStringLiteral("#,##0.0000");
    const QString q2 = QStringLiteral("#,##0.00");
    return {
        {QStringLiteral("NITEM"), QStringLiteral("Item"), {}, 45, true},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP"), {}, 55, true},
        {QStringLiteral("XPROD_EXT"), QStringLiteral("Produto no XML"), {}, 0, false},
        {QStringLiteral("UCOM_EXT"), QStringLiteral("Un"), {}, 45, true},
        {QStringLiteral("QCOM_EXT"), QStringLiteral("Qtd XML"), q4, 85, true},
        {QStringLiteral("VUNCOM_EXT"), QStringLiteral("Unit. XML"), q4, 90, true},
        {QStringLiteral("FATOR"), QStringLiteral("Fator"), q2, 65, true},
        {QStringLiteral("QTD"), QStringLiteral("Qtd"), q4, 85, true},
        {QStringLiteral("CUSTO"), QStringLiteral("Custo"), q4, 90, true},
        {QStringLiteral("XPROD_INT"), QStringLiteral("Meu produto"), {}, 0, false},
        {QStringLiteral("ESTOQUE"), QStringLiteral("Estoque"), q4, 80, true},
        {QStringLiteral("VENDA"), QStringLiteral("Venda"), q2, 85, true},
    };
}

const QString Separador = QStringLiteral("   -   ");
const QString QuebraLinha = QStringLiteral("\r\n");

QString Linhas(const QStringList& linhas)
{
    return linhas.join(QuebraLinha);
}

// A busca de produto do cadastro, modal.
int BuscaProdutoModal(QWidget* pai)
{
    // The result of exec is not looked at: what counts is whether the search left a product in the
    // pointer. No product gives 0, which btnVincularClick takes as giving up.
    TBuscaProdutoView busca(pai);
    busca.DefinirBusca(QString());
    busca.exec();
    std::shared_ptr<IProduto> produto;
    busca.ProdutoSelecionado(produto);
    return produto ? produto->GetID() : 0;
}

} // namespace

// Builds the widgets and leaves the data to Iniciar. FPronto stays false until the end, so a row
// change during construction cannot reach buttons that do not exist yet.
TImportaEstoqueXmlCadastroView::TImportaEstoqueXmlCadastroView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ImportaEstoqueXmlCadastroView"));
    // The product choice is a replaceable function, with the modal search as the default. Whoever
    // replaces it must return the product ID, or 0 for no choice.
    EscolheProduto = [this] { return BuscaProdutoModal(this); };
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Items do XML:"));
    // Nota, fornecedor, CNPJ e valor numa janela estreita: o título quebra a
    // linha em vez de passar por baixo do Fechar.
    LabelTitulo->setWordWrap(true);
    // An explicit minimum takes the place of the one the label works out from its text, so a long
    // title cannot stop the window from shrinking.
    LabelTitulo->setMinimumWidth(1);
    topo->addWidget(LabelTitulo, 1);
    btnFecha = Botao(this, QStringLiteral("btnFecha"), QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"),
                     [this] { btnFechaClick(); });
    topo->addWidget(btnFecha);
    arranjo->addLayout(topo);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    // The first test that matches decides the colour. Ignored comes before pending, so an ignored
    // item without a product is grey and not red, in line with it not holding up the note's entry.
    delegado->CorLinha = [this](int linha) -> TCoresLinha {
        if (Celula(BufDados, linha, QStringLiteral("IGNORADO")).toBool())
            return {QColor(214, 214, 214), QColor(128, 128, 128)};
        if (Inteiro(BufDados, linha, QStringLiteral("ID_PRODUTO")) < 1)
            return {QColor(245, 169, 169), QColor(128, 0, 0)};
        if (Celula(BufDados, linha, QStringLiteral("CONFERIR")).toBool())
            return {QColor(245, 201, 169), QColor(192, 48, 0)};
        // Warns when the cost is above the sale price. Cost 12.00 with sale 10.00 is painted
        // yellow; 10.00 with 10.00 keeps the plain colour, since the comparison is strict.
        if (Valor(BufDados, linha, QStringLiteral("CUSTO")) > Valor(BufDados, linha, QStringLiteral("VENDA")))
            return {QColor(245, 233, 169), QColor(192, 96, 0)};
        return {};
    };
    DBGridDados->setItemDelegate(delegado);
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { btnVincularClick(); });
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // While Carrega refills the model, the current row can change on data that is half in
        // place. Carrega refreshes buttons and item text itself at the end.
        if (!FPronto) return;
        AtualizaBotoes();
        AtualizaItem();
    });
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg);
    LabelItem = new QLabel(this);
    LabelItem->setObjectName(QStringLiteral("LabelItem"));
    LabelItem->setWordWrap(true);
    rodape->addWidget(LabelItem, 1);
    arranjo->addLayout(rodape);

    // Botões do item.
    auto* item = new QHBoxLayout();
    item->setObjectName(QStringLiteral("PanelBtnItem"));
    btnVincular = Botao(this, QStringLiteral("btnVincular"), QStringLiteral("F3 - Vincular"),
                        QStringLiteral("Diz qual é o MEU produto para este item — Enter ou duplo clique"),
                        [this] { btnVincularClick(); });
    btnCadastrar = Botao(this, QStringLiteral("btnCadastrar"), QStringLiteral("F10 - Cadastrar"),
                         QStringLiteral("Cadastra um produto novo com os dados da nota"),
                         [this] { btnCadastrarClick(); });
    btnDesvincular = Botao(this, QStringLiteral("btnDesvincular"), QStringLiteral("F7 - Desvincular"),
                           QStringLiteral("Devolve o item para pendente"), [this] { btnDesvincularClick(); });
    btnIgnorar = Botao(this, QStringLiteral("btnIgnorar"), QStringLiteral("F6 - Ignorar"),
                       QStringLiteral("Item que não entra no estoque (brinde, bonificação, remessa)"),
                       [this] { btnIgnorarClick(); });
    btnFracionar = Botao(this, QStringLiteral("btnFracionar"), QStringLiteral("F1 - Fracionar"),
                         QStringLiteral("O fornecedor manda caixa e eu vendo unidade"), [this] { btnFracionarClick(); });
    btnRestaurar = Botao(this, QStringLiteral("btnRestaurar"), QStringLiteral("F2 - Restaurar"),
                         QStringLiteral("Volta a quantidade e o custo ao que veio na nota"),
                         [this] { btnRestaurarClick(); });
    for (TBotao* b : {btnVincular, btnCadastrar, btnDesvincular, btnIgnorar, btnFracionar, btnRestaurar})
        item->addWidget(b);
    item->addStretch(1);
    arranjo->addLayout(item);

    // Botões da nota.
    auto* nota = new QHBoxLayout();
    nota->setObjectName(QStringLiteral("PanelBtnNota"));
    btnIrProduto = Botao(this, QStringLiteral("btnIrProduto"), QStringLiteral("F4 - Ir ao produto"),
                         QStringLiteral("Abre o cadastro do produto vinculado — o Fechar volta para cá"),
                         [this] { btnIrProdutoClick(); });
    btnAjustarVenda = Botao(this, QStringLiteral("btnAjustarVenda"), QStringLiteral("F9 - Ajustar venda"),
                            QStringLiteral("Recalcula o preço de venda pelo custo desta nota"),
                            [this] { btnAjustarVendaClick(); });
    btnAdicionar = Botao(this, QStringLiteral("btnAdicionar"), QStringLiteral("F5 - Adicionar ao estoque"),
                         QStringLiteral("Dá entrada no estoque dos itens desta nota"), [this] { btnAdicionarClick(); });
    btnEstornar = Botao(this, QStringLiteral("btnEstornar"), QStringLiteral("F8 - Estornar"),
                        QStringLiteral("Desfaz a entrada no estoque"), [this] { btnEstornarClick(); });
    for (TBotao* b : {btnIrProduto, btnAjustarVenda, btnAdicionar, btnEstornar}) nota->addWidget(b);
    // A legenda mais longa do Ignorar ("Não ignorar") já conta na largura.
    btnIgnorar->SetCaption(QStringLiteral("F6 - Não ignorar"));
    for (TBotao* b : findChildren<TBotao*>()) b->AjustaLarguraALegenda();
    // The width was measured once with the longer caption. From here on AtualizaBotoes swaps the
    // two captions without measuring again.
    btnIgnorar->SetCaption(QStringLiteral("F6 - Ignorar"));
    nota->addStretch(1);
    arranjo->addLayout(nota);

    QWidget* ordem[] = {DBGridDados,  btnVincular,  btnCadastrar, btnDesvincular, btnIgnorar,  btnFracionar,
                        btnRestaurar, btnIrProduto, btnAjustarVenda, btnAdicionar, btnEstornar, btnFecha};
    // Chains neighbours two by two, 12 widgets in 11 calls. A new button has to be put in the list
    // above at its place on screen to be part of this order.
    for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    AtualizaBotoes();
    FPronto = true;
}

TImportaEstoqueXmlCadastroView::~TImportaEstoqueXmlCadastroView() = default;

// The header comes first because it sets FNoEstoque, which Carrega needs when it refreshes the
// buttons.
void TImportaEstoqueXmlCadastroView::Iniciar()
{
    CarregaCabecalho();
    Carrega();
    AjustaColunas();
    // Coming back from the product screen, the navigator still holds the item that
    // btnIrProdutoClick left there. The ID is cleared after use, found or not, so that the next
    // note opened does not try to jump to it.
    if (INavegador* nav = Navegador(); nav && nav->IDEscolhido() > 0) {
        const int linha = LinhaDoID(BufDados, nav->IDEscolhido());
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
        nav->DefineIDEscolhido(0);
        AtualizaBotoes();
        AtualizaItem();
    }
    if (BufDados->rowCount() > 0) DBGridDados->setFocus();
}

// Reads the note's header into a temporary model to build the title, such as "Nota 4521/1"
// followed by supplier, CNPJ and value. FNoEstoque is cleared first, so a note that is not found
// counts as not in stock instead of keeping the state of an earlier load.
void TImportaEstoqueXmlCadastroView::CarregaCabecalho()
{
    FNoEstoque = false;
    QString titulo = QStringLiteral("Itens da Nota de Entrada");
    QStandardItemModel cabecalho;
    NovoEntradaXmlModel()->getCabecalho(cabecalho, FID);
    if (cabecalho.rowCount() > 0) {
        FNoEstoque = Celula(&cabecalho, 0, QStringLiteral("IMPORTADO")).toBool();
        titulo = QStringLiteral("Nota %1/%2")
                     .arg(Inteiro(&cabecalho, 0, QStringLiteral("NNF")))
                     .arg(Inteiro(&cabecalho, 0, QStringLiteral("SERIE")));
        const QString razao = Texto(&cabecalho, 0, QStringLiteral("RAZAO_EMIT")).trimmed();
        const QString cnpj = Texto(&cabecalho, 0, QStringLiteral("CNPJ_EMIT")).trimmed();
        if (!razao.isEmpty()) titulo += Separador + razao;
        if (!cnpj.isEmpty()) titulo += Separador + Tools->FormataCNPJCPF(cnpj);
        titulo += Separador + QStringLiteral("R$ ") +
                  Valor(&cabecalho, 0, QStringLiteral("VNF")).ParaTextoBR(2, true);
        if (FNoEstoque) titulo += Separador + QStringLiteral("JÁ NO ESTOQUE");
    }
    LabelTitulo->setText(titulo);
}

// Rereads the items, keeping the current one by ID, or going to the first row if it is gone.
// FPronto is off from the refill until the row is positioned, so buttons and item text are
// refreshed once, on complete data.
void TImportaEstoqueXmlCadastroView::Carrega()
{
    const int atual = IDItemAtual();
    FPronto = false;
    {
        TPinturaSuspensa pintura(DBGridDados);
        NovoEntradaXmlItemModel()->get(*BufDados, FID);
        ArrumaGrade(DBGridDados, BufDados, Colunas());
    }
    const int linhas = BufDados->rowCount();
    // The number comes from the model's own count, not from the rows in the grid. With 12 items
    // and 3 pending the label reads "12 item(ns) - 3 PENDENTE(S)".
    const int pendentes = NovoEntradaXmlItemModel()->pendentes(FID);
    LabelQtdReg->setText(pendentes < 1 ? QStringLiteral("%1 item(ns)").arg(linhas)
                                       : QStringLiteral("%1 item(ns) - %2 PENDENTE(S)").arg(linhas).arg(pendentes));
    const int linha = LinhaDoID(BufDados, atual);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    FPronto = true;
    AtualizaBotoes();
    AtualizaItem();
}

// Gives 0 when there is no current row. The actions below treat 0 as nothing to do, so it must
// never be a real item ID.
int TImportaEstoqueXmlCadastroView::IDItemAtual() const
{
    const int l = LinhaAtual(DBGridDados);
    return l < 0 || BufDados->rowCount() == 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

// Combines three facts: whether there is a row, whether the item has a product (ID_PRODUTO of 1 or
// more) and whether the note is already in stock. The click handlers check the enabled state of
// their own button, so a rule changed here changes what they accept as well.
void TImportaEstoqueXmlCadastroView::AtualizaBotoes()
{
    const int l = LinhaAtual(DBGridDados);
    const bool tem = l >= 0 && BufDados->rowCount() > 0;
    const bool pendente = tem && Inteiro(BufDados, l, QStringLiteral("ID_PRODUTO")) < 1;
    const bool ignorado = tem && Celula(BufDados, l, QStringLiteral("IGNORADO")).toBool();
    for (TBotao* b : {btnVincular, btnIgnorar, btnFracionar, btnRestaurar}) b->setEnabled(tem && !FNoEstoque);
    // Cadastrar and Desvincular exclude each other: the first needs an item without a product, the
    // second one that has it. Vincular accepts both, which allows changing the product of a linked
    // item directly.
    btnCadastrar->setEnabled(tem && !FNoEstoque && pendente);
    btnDesvincular->setEnabled(tem && !FNoEstoque && !pendente);
    btnIrProduto->setEnabled(tem && !pendente);
    // Stays open for a pending item and for a note already in stock, since it can work on the
    // whole note and not just on this row.
    btnAjustarVenda->setEnabled(tem);
    // These two depend on the note alone, not on the row, and exactly one of them is enabled at a
    // time.
    btnAdicionar->setEnabled(!FNoEstoque);
    btnEstornar->setEnabled(FNoEstoque);
    btnIgnorar->SetCaption(ignorado ? QStringLiteral("F6 - Não ignorar") : QStringLiteral("F6 - Ignorar"));
}

// Describes the current item in one line: what the XML brought, the linked product or the pending
// notice, and then the marks that apply. Without a row the text is cleared, so the previous item's
// data does not stay on screen.
void TImportaEstoqueXmlCadastroView::AtualizaItem()
{
    const int l = LinhaAtual(DBGridDados);
    if (l < 0 || BufDados->rowCount() == 0) {
        LabelItem->clear();
        return;
    }
    auto t = [&](const char* campo) { return Texto(BufDados, l, QString::fromLatin1(campo)).trimmed(); };
    QString linha = QStringLiteral("XML: cód. ") + t("CPROD_EXT");
    if (!t("CEAN_EXT").isEmpty()) linha += QStringLiteral("  -  EAN ") + t("CEAN_EXT");
    linha += QStringLiteral("  -  NCM ") + t("NCM");
    if (Inteiro(BufDados, l, QStringLiteral("ID_PRODUTO")) < 1)
        linha += QStringLiteral("        MEU CADASTRO: item PENDENTE - vincule, cadastre ou ignore");
    else
        linha += QStringLiteral("        MEU CADASTRO: %1 - %2 (%3)").arg(t("CPROD"), t("XPROD_INT"), t("UCOM_INT"));
    if (Celula(BufDados, l, QStringLiteral("IGNORADO")).toBool()) linha += QStringLiteral("   [IGNORADO]");
    if (Celula(BufDados, l, QStringLiteral("CONFERIR")).toBool()) linha += QStringLiteral("   [CONFERIR a embalagem]");
    // Adds the five extra charges of the item into one figure, shown when it is above zero.
    // Freight of 10.00 and IPI of 5.50, with the others at zero, give 15.50.
    Currency extras;
    for (const char* campo : {"VFRETE", "VSEG", "VOUTRO", "VIPI", "VICMSST"})
        extras += Valor(BufDados, l, QString::fromLatin1(campo));
    if (extras > Currency())
        linha += QStringLiteral("   [+ R$ %1 de frete/IPI/ST no custo]").arg(extras.ParaTextoBR(2, true));
    LabelItem->setText(linha);
}

// The position in the array is the number of the function key: n = 1 is Fracionar and n = 10 is
// Cadastrar. The order has to match the "F" numbers in the button captions. Other numbers are
// ignored, and so is the key of a disabled button.
void TImportaEstoqueXmlCadastroView::TeclaFuncao(int n)
{
    TBotao* botoes[] = {btnFracionar, btnRestaurar, btnVincular, btnIrProduto, btnAdicionar,
                        btnIgnorar,   btnDesvincular, btnEstornar, btnAjustarVenda, btnCadastrar};
    if (n < 1 || n > int(std::size(botoes))) return;
    TBotao* b = botoes[n - 1];
    if (b->isEnabled()) b->Click();
}

// Also reached by double click on the grid, so the enabled state is tested here: on a note already
// in stock the double click does nothing.
void TImportaEstoqueXmlCadastroView::btnVincularClick()
{
    if (!btnVincular->isEnabled()) return;
    const int item = IDItemAtual();
    if (item <= 0) return;
    const int produto = EscolheProduto ? EscolheProduto() : 0;
    if (produto <= 0) return;
    if (NovoEntradaXmlItemModel()->vincula(item, produto)) Carrega();
}

void TImportaEstoqueXmlCadastroView::btnCadastrarClick()
{
    if (!btnCadastrar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    const int item = IDItemAtual();
    if (item <= 0) return;
    if (!Tools->Confirma(
            QStringLiteral("Cadastrar o produto do item"),
            Linhas({QStringLiteral("Cadastrar \"%1\" como um produto NOVO?")
                        .arg(Texto(BufDados, l, QStringLiteral("XPROD_EXT"))),
                    QString(),
                    QStringLiteral("Ele nasce com o que a NOTA sabe: descrição, código de barras, NCM/CEST e o fornecedor"),
                    QStringLiteral("desta nota. O grupo entra como DIVERSOS e o preço de venda sai do custo da nota pela"),
                    QStringLiteral("margem padrão da loja."), QString(),
                    QStringLiteral("O ESTOQUE nasce ZERO: quem põe mercadoria no estoque é o \"Adicionar ao estoque\"."),
                    QString(),
                    QStringLiteral("Confira o cadastro depois — grupo e tributação são o palpite do sistema.")})))
        return;
    int produto = 0;
    // The grid is reloaded before the message, so the item already appears linked behind it. The
    // new product's ID comes back in produto but is not used here.
    if (NovoEntradaXmlItemModel()->cadastraProduto(item, produto)) {
        Carrega();
        Tools->Sucesso(QStringLiteral("Produto cadastrado e vinculado ao item."));
    }
}

// Opens the linked product and prepares the way back. The return screen with its note, and the
// item to land on, are stored in the navigator before the product screen is opened; Iniciar picks
// the item up on return.
void TImportaEstoqueXmlCadastroView::btnIrProdutoClick()
{
    if (!btnIrProduto->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    if (l < 0) return;
    const int produto = Inteiro(BufDados, l, QStringLiteral("ID_PRODUTO"));
    if (produto < 1) return;
    if (INavegador* nav = Navegador()) {
        nav->DefineRetorno(TTelaId::EntradaXmlItens, FID);
        nav->DefineIDEscolhido(IDItemAtual());
    }
    NovoProdutoController()->DefinirOperacao(2).DefinirID(produto).AbreCadastro();
}

void TImportaEstoqueXmlCadastroView::btnDesvincularClick()
{
    if (!btnDesvincular->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    const int item = IDItemAtual();
    if (item <= 0) return;
    const QString pergunta =
        Linhas({QStringLiteral("\"%1\" está vinculado a \"%2\".")
                    .arg(Texto(BufDados, l, QStringLiteral("XPROD_EXT")),
                         Texto(BufDados, l, QStringLiteral("XPROD_INT")).trimmed()),
                QString(),
                QStringLiteral("Se o vínculo está ERRADO, esqueça também o de-para deste fornecedor: senão a próxima"),
                QStringLiteral("nota dele volta a casar o item com o mesmo produto.")});
    // The answer 6 is the first option and 7 the second; anything else gives up. So 6 removes the
    // link and also forgets the supplier's mapping, while 7 removes the link of this item and
    // leaves the mapping alone.
    const int r = Tools->ConfirmaOpcoes(QStringLiteral("Desvincular o item"), pergunta,
                                        QStringLiteral("Desvincular e esquecer o de-para"),
                                        QStringLiteral("Desvincular só este item"), 2);
    if (r != 6 && r != 7) return;
    if (NovoEntradaXmlItemModel()->desvincula(item, r == 6)) Carrega();
}

// Works as a switch: the model receives the opposite of the current mark. The question is asked
// when ignoring, because the item then stays out of stock; taking the mark off goes ahead without
// asking.
void TImportaEstoqueXmlCadastroView::btnIgnorarClick()
{
    if (!btnIgnorar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    const int item = IDItemAtual();
    if (item <= 0) return;
    const bool ignorado = Celula(BufDados, l, QStringLiteral("IGNORADO")).toBool();
    if (!ignorado &&
        !Tools->Confirma(
            QStringLiteral("Ignorar o item"),
            Linhas({QStringLiteral("Ignorar \"%1\"?").arg(Texto(BufDados, l, QStringLiteral("XPROD_EXT"))), QString(),
                    QStringLiteral("Item ignorado NÃO entra no estoque e não trava a entrada da nota — é o caminho do"),
                    QStringLiteral("brinde, da bonificação, da remessa e da embalagem retornável."), QString(),
                    QStringLiteral("O vínculo com o produto continua guardado: desmarcar devolve o item inteiro.")})))
        return;
    if (NovoEntradaXmlItemModel()->ignora(item, !ignorado)) Carrega();
}

void TImportaEstoqueXmlCadastroView::btnFracionarClick()
{
    if (!btnFracionar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    const int item = IDItemAtual();
    if (item <= 0) return;
    Currency fator = Valor(BufDados, l, QStringLiteral("FATOR"));
    // A missing, zero or negative factor is offered as 1, meaning no splitting. The input box
    // starts from this value and leaves the typed one in the same variable: for a box of 12 units
    // the user types 12, and 12 goes to the model.
    if (fator <= Currency()) fator = Currency(1);
    if (!Tools->InputValor(
            QStringLiteral("Unidades por %1:").arg(Texto(BufDados, l, QStringLiteral("UCOM_EXT")).trimmed()), fator,
            4))
        return;
    if (NovoEntradaXmlItemModel()->fraciona(item, fator)) Carrega();
}

void TImportaEstoqueXmlCadastroView::btnRestaurarClick()
{
    if (!btnRestaurar->isEnabled()) return;
    const int l = LinhaAtual(DBGridDados);
    const int item = IDItemAtual();
    if (item <= 0) return;
    // The question is asked because the effect goes beyond this note: as the text says, the
    // supplier's mapping also starts to use factor 1 for the next ones.
    if (!Tools->Confirma(
            QStringLiteral("Restaurar a quantidade"),
            Linhas({QStringLiteral("Voltar \"%1\" ao que veio na nota?")
                        .arg(Texto(BufDados, l, QStringLiteral("XPROD_EXT"))),
                    QString(), QStringLiteral("A quantidade e o custo voltam a ser os do XML, sem fracionamento (fator 1)."),
                    QString(),
                    QStringLiteral("O de-para deste fornecedor também PASSA A VALER com fator 1 — é assim que você diz"),
                    QStringLiteral("que ele mudou e não quer mais o fracionamento antigo.")})))
        return;
    if (NovoEntradaXmlItemModel()->restaura(item)) Carrega();
}

// Recalculates sale prices from this note's cost with a margin the user confirms. The default
// margin from the configuration is the starting value, or zero without a configuration; what is
// typed goes to this call and is not written back to Config here.
void TImportaEstoqueXmlCadastroView::btnAjustarVendaClick()
{
    if (!btnAjustarVenda->isEnabled()) return;
    const int r = Tools->ConfirmaOpcoes(
        QStringLiteral("Ajustar o preço de venda"),
        Linhas({QStringLiteral("Recalcular o preço de venda pelo CUSTO DESTA NOTA e uma margem de lucro."), QString(),
                QStringLiteral("O custo do produto NÃO muda aqui — só o preço de venda e a margem do cadastro.")}),
        QStringLiteral("A nota inteira"), QStringLiteral("Só o item selecionado"), 6);
    // For the model, item 0 stands for the whole note. That is why choosing the single item with
    // no current row has to leave below: passing its 0 on would change the prices of the entire
    // note.
    int item = 0;
    if (r == 7) {
        item = IDItemAtual();
        if (item <= 0) return;
    } else if (r != 6) {
        return;
    }
    Currency margem = Config ? Config->GetMargemPadrao() : Currency();
    if (!Tools->InputValor(QStringLiteral("Margem de lucro (%):"), margem, 4)) return;
    int ajustados = 0;
    if (NovoEntradaXmlItemModel()->ajustaVenda(FID, item, margem, ajustados)) {
        Carrega();
        Tools->Sucesso(QStringLiteral("%1 produto(s) com o preço de venda ajustado.").arg(ajustados));
    }
}

void TImportaEstoqueXmlCadastroView::btnAdicionarClick()
{
    // The button is enabled when no header was found, since FNoEstoque is then false, so FID needs
    // its own test.
    if (!btnAdicionar->isEnabled() || FID <= 0) return;
    if (NovoEntradaXmlController()->AdicionaEstoque(FID)) {
        // The header goes before the items: it turns FNoEstoque on, and Carrega then closes the
        // item actions and swaps Adicionar for Estornar. In the reverse order the buttons would
        // keep the old state.
        CarregaCabecalho();
        Carrega();
    }
}

void TImportaEstoqueXmlCadastroView::btnEstornarClick()
{
    if (!btnEstornar->isEnabled() || FID <= 0) return;
    if (NovoEntradaXmlController()->EstornaEstoque(FID)) {
        // Same order as in btnAdicionarClick, now with FNoEstoque going back to false and the item
        // actions opening again.
        CarregaCabecalho();
        Carrega();
    }
}

void TImportaEstoqueXmlCadastroView::btnFechaClick()
{
    // Goes back to the list and not to the start screen, passing this note's ID along with the
    // request.
    NovoEntradaXmlController()->DefinirID(FID).AbreLista();
}

void TImportaEstoqueXmlCadastroView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

// Splits what the fixed columns leave between the two descriptions, with a floor of 100 each. A
// viewport of 1148 gives (1148 - 748) / 2 = 200 for each; one of 800 would give 26, so 100 is used
// and the columns add up to more than the viewport.
void TImportaEstoqueXmlCadastroView::AjustaColunas()
{
    const int largura = DBGridDados->viewport()->width();
    AjustaLarguras(DBGridDados, Colunas(), std::max(100, (largura - 748) / 2));
}
