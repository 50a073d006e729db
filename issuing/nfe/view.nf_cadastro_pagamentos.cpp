// Tela de edição da NF: a aba "Pagamentos" (pagamentos da nota, totais, troco
// e o que falta) e os volumes da aba "Transporte". As linhas são gravadas na
// hora pelos modelos; a nota precisa estar gravada.
#include "issuing/nfe/view.nf_cadastro.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/nfe/dbo.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_pag.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "widgets/view.vendas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// The list is built on the first call and shared by reference afterwards, so ConfiguraGrade and
// MostraGrade work from the same definition. The keys must match the columns the payment model
// puts in BufPag, since other methods here also read VPAG, VTROCO and FORMA by name. XPAG has
// width 0 and takes the space the fixed columns leave.
const QList<TColunaGrade>& ColunasPag()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("FORMA"), QStringLiteral("Forma"), {}, 200, false},
        {QStringLiteral("XPAG"), QStringLiteral("Descrição"), {}, 0, false},
        {QStringLiteral("VPAG"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 110, false},
        {QStringLiteral("BANDEIRA"), QStringLiteral("Bandeira"), {}, 150, false},
        {QStringLiteral("CAUT"), QStringLiteral("Autorização"), {}, 130, false},
        {QStringLiteral("VTROCO"), QStringLiteral("Troco"), QStringLiteral("#,##0.00"), 100, false},
    };
    return colunas;
}

const QList<TColunaGrade>& ColunasVol()
{
    // Espécie e Marca dividem o que sobra.
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), {}, 35, true},
        {QStringLiteral("QVOL"), QStringLiteral("Qtd."), {}, 60, true},
        {QStringLiteral("ESP"), QStringLiteral("Espécie"), {}, 0, false},
        {QStringLiteral("MARCA"), QStringLiteral("Marca"), {}, 0, false},
        {QStringLiteral("NVOL"), QStringLiteral("Numeração"), {}, 120, false},
        {QStringLiteral("PESOL"), QStringLiteral("Peso Líq."), QStringLiteral("#,##0.000"), 100, false},
        {QStringLiteral("PESOB"), QStringLiteral("Peso Bruto"), QStringLiteral("#,##0.000"), 100, false},
    };
    return colunas;
}

} // namespace

// Builds the tab's widgets and wires their signals, without reading any data. IniciaPagamentos
// fills the combos and totals later and relies on the pointers stored here.
QWidget* TNFCadastroView::MontaPagamentos()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetPagamentos"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    auto* entrada = new QGridLayout();
    entrada->setVerticalSpacing(2);
    ComboBoxFormaPag = Combo(aba, QStringLiteral("ComboBoxFormaPag"));
    EditxPag = Edit(aba, QStringLiteral("EditxPag"));
    EditxPag->setMaxLength(60);
    EditxPag->setToolTip(QStringLiteral("Descrição do meio de pagamento"));
    ComboBoxBandeiraPag = Combo(aba, QStringLiteral("ComboBoxBandeiraPag"));
    EditAutorizacaoPag = Edit(aba, QStringLiteral("EditAutorizacaoPag"));
    EditAutorizacaoPag->setMaxLength(20);
    EditValorPag = Edit(aba, QStringLiteral("EditValorPag"));
    EditValorPag->setAlignment(Qt::AlignRight);
    EditValorPag->setText(QStringLiteral("0,00"));
    btnPagAdicionar = Botao(aba, QStringLiteral("btnPagAdicionar"), QStringLiteral("Adicionar"),
                            QStringLiteral("F1 - Adicionar"), [this] { btnPagAdicionarClick(); });
    btnPagExcluir = Botao(aba, QStringLiteral("btnPagExcluir"), QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"),
                          [this] { btnPagExcluirClick(); });
    btnPagAdicionar->SetTextoAguarde(QStringLiteral("Adicionando..."));
    btnPagExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    // One list drives both rows of the grid: the caption goes in row 0 and the field in row 1 of
    // the same column. With five fields in columns 0 to 4, the buttons land in columns 5 and 6,
    // and they move along if a field is added.
    const QList<std::pair<QString, QWidget*>> campos = {
        {QStringLiteral("Forma de Pagamento"), ComboBoxFormaPag}, {QStringLiteral("Descrição"), EditxPag},
        {QStringLiteral("Bandeira"), ComboBoxBandeiraPag},         {QStringLiteral("Autorização"), EditAutorizacaoPag},
        {QStringLiteral("Valor"), EditValorPag},
    };
    for (int i = 0; i < campos.size(); ++i) {
        entrada->addWidget(new QLabel(campos[i].first, aba), 0, i);
        entrada->addWidget(campos[i].second, 1, i);
    }
    entrada->addWidget(btnPagAdicionar, 1, int(campos.size()));
    entrada->addWidget(btnPagExcluir, 1, int(campos.size()) + 1);
    entrada->setColumnStretch(0, 2);
    entrada->setColumnStretch(1, 2);
    arranjo->addLayout(entrada);

    BufPag = new QStandardItemModel(this);
    DBGridPag = Grade(aba, BufPag);
    DBGridPag->setObjectName(QStringLiteral("DBGridPag"));
    ConfiguraGrade(DBGridPag, ColunasPag());
    arranjo->addWidget(DBGridPag, 1);

    // Totais em duas fileiras de cinco.
    auto* totais = new QGridLayout();
    totais->setSpacing(4);
    auto* l1 = new QHBoxLayout();
    auto* l2 = new QHBoxLayout();
    // CaixaTotal puts each box in the row it receives and returns the label that
    // AtualizaPagamentos later writes to. These two rows are just temporary holders that fix the
    // order of the boxes.
    LabelTotalProdutos = CaixaTotal(aba, l1, QStringLiteral("Total Produtos"), QStringLiteral("LabelTotalProdutos"),
                                    QColor(0x00, 0x00, 0xFF));
    LabelTotalDescontos = CaixaTotal(aba, l1, QStringLiteral("Total Descontos"), QStringLiteral("LabelTotalDescontos"),
                                     QColor(0x80, 0x00, 0x00));
    LabelTotalFrete = CaixaTotal(aba, l1, QStringLiteral("Total Frete"), QStringLiteral("LabelTotalFrete"));
    LabelTotalSeguro = CaixaTotal(aba, l1, QStringLiteral("Total Seguro"), QStringLiteral("LabelTotalSeguro"));
    LabelTotalOutros = CaixaTotal(aba, l1, QStringLiteral("Total Outros"), QStringLiteral("LabelTotalOutros"));
    LabelTotalIPI = CaixaTotal(aba, l2, QStringLiteral("Total IPI"), QStringLiteral("LabelTotalIPI"));
    LabelTotalNF = CaixaTotal(aba, l2, QStringLiteral("Total NF"), QStringLiteral("LabelTotalNF"), QColor(0x00, 0x00, 0x80));
    LabelTotalPago = CaixaTotal(aba, l2, QStringLiteral("Total Pago"), QStringLiteral("LabelTotalPago"),
                                QColor(0x00, 0xFF, 0x00));
    LabelTroco = CaixaTotal(aba, l2, QStringLiteral("Troco"), QStringLiteral("LabelTroco"), QColor(0x00, 0x80, 0x00));
    LabelFalta = CaixaTotal(aba, l2, QStringLiteral("Falta"), QStringLiteral("LabelFalta"), QColor(0xFF, 0x00, 0x00));
    int n = 0;
    // Moves the boxes into one grid so that both rows share column widths. The box number gives
    // the cell: the sixth box has n = 5, so it goes to row 5 / 5 = 1, column 5 % 5 = 0. Each row
    // is emptied before it is deleted, and deleting a Qt layout does not delete the widgets it
    // arranged.
    for (QHBoxLayout* fileira : {l1, l2}) {
        while (fileira->count() > 0) {
            QWidget* caixa = fileira->takeAt(0)->widget();
            totais->addWidget(caixa, n / 5, n % 5);
            ++n;
        }
        delete fileira;
    }
    arranjo->addLayout(totais);

    LigaTecla(EditValorPag, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditValorPag, &TPadraoView::PadraoValorExit);
    LigaSaida(EditxPag, &TPadraoView::PadraoTextoExit);
    // Connected last, when every field that AplicaFormaPagamento touches already exists. The
    // lambda ignores the index because the method reads the combo itself.
    connect(ComboBoxFormaPag, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { AplicaFormaPagamento(); });
    return aba;
}

// --- pagamentos ------------------------------------------------------------------------------------

void TNFCadastroView::IniciaPagamentos()
{
    TQuorDB db;
    // NF-e: todas as formas menos o crédito da loja; NFC-e: também sem "SEM PAGAMENTO".
    PoeNoCombo(ComboBoxFormaPag, db.CarregaComboBoxFormaPagamento(FModelo == 55 ? 4 : 1));
    PoeNoCombo(ComboBoxBandeiraPag, db.CarregaComboBoxBandeiraCartao());
    // Index -1 leaves no brand selected, so a card brand is never assumed from the first item of
    // the list.
    ComboBoxBandeiraPag->setCurrentIndex(-1);
    EditxPag->clear();
    // Called explicitly because the combo signals only when its index changes, which filling it
    // does not guarantee. It runs before AtualizaPagamentos, which then suggests the amount for
    // the selected form.
    AplicaFormaPagamento();
    AtualizaPagamentos();
}

// Keeps the entry fields consistent with the selected form. Brand and authorization belong to
// cards, so for other forms they are cleared as well as disabled, and no leftover card data stays
// on screen. "Sem pagamento" locks the amount at zero; any other form unlocks it without changing
// its text.
void TNFCadastroView::AplicaFormaPagamento()
{
    const int forma = IDCombo(ComboBoxFormaPag);
    const bool cartao = forma == FormasPagamento::CartaoCredito || forma == FormasPagamento::CartaoDebito;
    ComboBoxBandeiraPag->setEnabled(cartao);
    EditAutorizacaoPag->setEnabled(cartao);
    if (!cartao) {
        ComboBoxBandeiraPag->setCurrentIndex(-1);
        EditAutorizacaoPag->clear();
    }
    if (forma == FormasPagamento::SemPagamento) {
        EditValorPag->setText(QStringLiteral("0,00"));
        EditValorPag->setEnabled(false);
    } else {
        EditValorPag->setEnabled(true);
    }
}

// Reloads the note's totals and payments and recalculates everything the tab shows. It also
// refreshes FTotalNF, FTotalPago, FTotalTroco and FQtdPagamentos, which the button handlers use,
// so it must run after every change to the payments.
void TNFCadastroView::AtualizaPagamentos()
{
    std::shared_ptr<INF> nf;
    if (FID > 0) NovoNFModel()->find(FID, nf);
    // An unsaved note, or one that was not found, is replaced by a new empty object, so the totals
    // below can be read without further null checks.
    if (!nf) nf = NovoNF();
    FTotalNF = nf->GetVNF();
    // Cleared even when there is no saved note, so rows from an earlier load cannot remain in the
    // grid or in the sums.
    BufPag->clear();
    if (FID > 0) NovoNFPagModel()->get(*BufPag, FID);
    FQtdPagamentos = BufPag->rowCount();
    {
        // The inner braces limit the life of this guard to the two sums; it is released before
        // MostraGrade.
        TPinturaSuspensa suspensa(DBGridPag);
        FTotalPago = Soma(BufPag, QStringLiteral("VPAG"));
        FTotalTroco = Soma(BufPag, QStringLiteral("VTROCO"));
    }
    MostraGrade(DBGridPag, BufPag, ColunasPag());
    // Change goes back to the customer, so it is taken off what was paid. For a note of 100.00
    // with 120.00 paid and 20.00 of change, the result is 100 - (120 - 20) = 0. A payment above
    // the total without change makes it negative, and the label shows it that way.
    const Currency falta = FTotalNF - (FTotalPago - FTotalTroco);
    LabelTotalProdutos->setText(Dinheiro(nf->GetVPROD()));
    LabelTotalDescontos->setText(Dinheiro(nf->GetVDESC()));
    LabelTotalFrete->setText(Dinheiro(nf->GetVFRETE()));
    LabelTotalSeguro->setText(Dinheiro(nf->GetVSEG()));
    LabelTotalOutros->setText(Dinheiro(nf->GetVOUTRO()));
    LabelTotalIPI->setText(Dinheiro(nf->GetVIPI()));
    LabelTotalNF->setText(Dinheiro(FTotalNF));
    LabelTotalPago->setText(Dinheiro(FTotalPago));
    LabelTroco->setText(Dinheiro(FTotalTroco));
    LabelFalta->setText(Dinheiro(falta));
    // Suggests the outstanding amount for the next payment. A negative balance becomes zero here,
    // unlike in the label.
    if (IDCombo(ComboBoxFormaPag) == FormasPagamento::SemPagamento) EditValorPag->setText(QStringLiteral("0,00"));
    else EditValorPag->setText(ValorCaixa(falta > Currency() ? falta : Currency()));
    btnPagExcluir->setEnabled(FQtdPagamentos > 0);
}

// Validates the entry, works out the change, saves through the model and then refreshes the tab.
// Each failed check returns before anything is saved.
void TNFCadastroView::btnPagAdicionarClick()
{
    const QString titulo = TituloAviso("btnPagAdicionarClick");
    if (FID <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Grave a NF antes de incluir pagamentos!"));
        return;
    }
    const int forma = IDCombo(ComboBoxFormaPag);
    if (forma <= 0) {
        Tools->Aviso(titulo, QStringLiteral("Selecione a forma de pagamento!"));
        ComboBoxFormaPag->setFocus();
        return;
    }
    const QString descricao = EditxPag->text().trimmed();
    if (forma == FormasPagamento::Outros && descricao.isEmpty()) {
        Tools->Aviso(titulo, QStringLiteral("Informe a descrição do meio de pagamento para a forma \"OUTROS\"!"));
        EditxPag->setFocus();
        return;
    }
    Currency valor = LeValor(EditValorPag->text());
    // "Sem pagamento" forces zero whatever the field holds; every other form needs a positive
    // amount.
    if (forma == FormasPagamento::SemPagamento) {
        valor = Currency();
    } else if (valor <= Currency()) {
        Tools->Aviso(titulo, QStringLiteral("Informe um valor maior que zero!"));
        EditValorPag->setFocus();
        return;
    }
    int bandeira = 0;
    QString autorizacao;
    if (forma == FormasPagamento::CartaoCredito || forma == FormasPagamento::CartaoDebito) {
        // For cards, -1 tells the model that no brand was chosen, while 0 is what the other forms
        // send.
        bandeira = ComboBoxBandeiraPag->currentIndex() >= 0 ? ComboBoxBandeiraPag->currentData().toInt() : -1;
        autorizacao = EditAutorizacaoPag->text().trimmed();
    }
    // Só o dinheiro dá troco: o que passa do que falta pagar.
    Currency troco;
    // The note's total is read again, while the paid and change sums come from the last
    // AtualizaPagamentos. With a total of 100.00 and 60.00 already paid, 40.00 is due; 50.00 in
    // cash is saved as 50.00 with 10.00 of change, and the balance then closes at 100 - (110 - 10)
    // = 0.
    if (forma == FormasPagamento::Dinheiro) {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(FID, nf);
        FTotalNF = nf->GetVNF();
        // A note whose total is still zero gives no change; otherwise the whole cash amount would
        // count as change.
        if (FTotalNF > Currency()) {
            Currency devido = FTotalNF - (FTotalPago - FTotalTroco);
            // If earlier payments already exceed the total, nothing is due and the whole cash
            // amount becomes change.
            if (devido < Currency()) devido = Currency();
            if (valor > devido) troco = valor - devido;
        }
    }
    // When the model refuses the payment, the method leaves here with the typed fields intact, so
    // the user can correct and retry.
    if (!NovoNFPagModel()->adiciona(FID, forma, bandeira, valor, troco, descricao, autorizacao, QString())) return;
    AtualizaPagamentos();
    EditxPag->clear();
    EditAutorizacaoPag->clear();
    ComboBoxFormaPag->setFocus();
}

void TNFCadastroView::btnPagExcluirClick()
{
    if (FID <= 0 || FQtdPagamentos == 0) return;
    const int l = LinhaAtual(DBGridPag);
    const int id = Inteiro(BufPag, l, QStringLiteral("ID"));
    // Without a valid ID in the current row there is nothing to remove, so the user is not asked
    // to confirm.
    if (id <= 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir pagamento"),
                         QStringLiteral("O pagamento \"%1\" de R$ %2 será removido da NF. Confirma?")
                             .arg(Texto(BufPag, l, QStringLiteral("FORMA")),
                                  ValorMilhar(Valor(BufPag, l, QStringLiteral("VPAG"))))))
        return;
    // The grid and totals are reloaded only if the removal succeeded.
    if (NovoNFPagModel()->remove(id)) AtualizaPagamentos();
}

// --- volumes -----------------------------------------------------------------------------------------

void TNFCadastroView::AtualizaVolumes()
{
    BufVol->clear();
    if (FID > 0) NovoNFVolModel()->get(*BufVol, FID);
    FQtdVolumes = BufVol->rowCount();
    // The column setup is applied while the grid does not yet have a TDelegadoVendas delegate; the
    // rows are shown again on every call.
    if (DBGridVol->itemDelegate() == nullptr || !dynamic_cast<TDelegadoVendas*>(DBGridVol->itemDelegate()))
        ConfiguraGrade(DBGridVol, ColunasVol());
    MostraGrade(DBGridVol, BufVol, ColunasVol());
    btnVolExcluir->setEnabled(FQtdVolumes > 0);
}

void TNFCadastroView::btnVolAdicionarClick()
{
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnVolAdicionarClick"), QStringLiteral("Grave a NF antes de incluir volumes!"));
        return;
    }
    bool ok = false;
    int quantidade = EditVolQVol->text().trimmed().toInt(&ok);
    // An empty or non-integer quantity, such as "2,5", is sent as 0 instead of stopping the entry.
    if (!ok) quantidade = 0;
    // Pesos com vírgula decimal; o modelo recebe o número como double.
    const double pesoL = LeValor(EditVolPesoL->text().trimmed()).ParaDouble();
    const double pesoB = LeValor(EditVolPesoB->text().trimmed()).ParaDouble();
    // On refusal the typed values stay in the fields; the clearing below happens only after a
    // successful save.
    if (!NovoNFVolModel()->adiciona(FID, quantidade, EditVolEsp->text(), EditVolMarca->text(), EditVolNVol->text(),
                                    pesoL, pesoB))
        return;
    AtualizaVolumes();
    for (QLineEdit* e : {EditVolQVol, EditVolEsp, EditVolMarca, EditVolNVol}) e->clear();
    // The weights return to a zero with three decimals, matching the grid's format, instead of
    // being left blank.
    EditVolPesoL->setText(QStringLiteral("0,000"));
    EditVolPesoB->setText(QStringLiteral("0,000"));
    EditVolQVol->setFocus();
}

void TNFCadastroView::btnVolExcluirClick()
{
    if (FID <= 0 || FQtdVolumes == 0) return;
    const int l = LinhaAtual(DBGridVol);
    const int id = Inteiro(BufVol, l, QStringLiteral("ID"));
    if (id <= 0) return;
    QString especie = Texto(BufVol, l, QStringLiteral("ESP")).trimmed();
    // A volume may have no species, so this word fills the quotes in the question.
    if (especie.isEmpty()) especie = QStringLiteral("selecionado");
    if (!Tools->Confirma(QStringLiteral("Excluir volume"),
                         QStringLiteral("O volume \"%1\" será removido da NF. Confirma?").arg(especie)))
        return;
    if (NovoNFVolModel()->remove(id)) AtualizaVolumes();
}
