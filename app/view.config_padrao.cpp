// Tela de configurações: abas "Padrões" (com o leiaute da etiqueta de
// balança) e "Impressão".
#include "app/view.config.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "app/view.config_apoio.h"
#include "bridge/QuorDox.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.busca_produto.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace ConfigTela;

namespace {

// Shared error colour: a layout that does not fit, a test label that is not recognised and a
// product code that is not found all turn their label this red through CorTexto.
const QColor CorTextoErro(0xC0, 0x00, 0x00);

// Colours a label through its palette. An invalid colour (a default QColor()) means "back to
// normal": the text colour is then taken from the parent widget, so the label must have a parent
// in that case. Taking it from the label itself would return the red set earlier.
void CorTexto(QLabel* rotulo, const QColor& cor)
{
    // Work on a copy of the label's palette and change one role, so the other colours of the label
    // stay as they were.
    QPalette p = rotulo->palette();
    p.setColor(QPalette::WindowText, cor.isValid() ? cor : rotulo->parentWidget()->palette().color(QPalette::WindowText));
    rotulo->setPalette(p);
    // The property mirrors the state of the colour: true while a special colour is applied, false
    // after a reset.
    rotulo->setProperty("corErro", cor.isValid());
}

// Valor digitado na forma brasileira ("1.234,56"); 0 quando não é número.
Currency ValorDigitado(const QString& texto)
{
    // The dot counts as a thousands separator and is dropped before the comma is read as the
    // decimal mark: "1.234,56" becomes "1234,56" and then 1234.56. By the same rule "12.50" is
    // read as 1250.
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    return Currency::DeTexto(t, QLatin1Char(',')).value_or(Currency());
}

// Counterpart of ValorDigitado: the load writes the fine, interest and margin fields with it, and
// the save reads them back with ValorDigitado. Change the two together, or a value that is loaded
// and saved untouched may come back different.
QString MostraValor(Currency v)
{
    return v.ParaTextoBR(2, false);
}

} // namespace

// Reduces the prefix to what SoNumeros leaves and falls back to "2" when nothing is left. The save
// uses it to count positions, so an empty field takes one position there, not zero.
QString PrefixoBalancaNormalizado(const QString& prefixo)
{
    const QString d = Tools->SoNumeros(prefixo, true);
    return d.isEmpty() ? QStringLiteral("2") : d;
}

// Describes the label layout in one sentence for the user and tells through erro whether the
// layout is unusable. It has no access to the screen; AtualizaLeiauteBalanca passes the typed
// values and paints the text. An empty prefix is an error here, although the save accepts it and
// counts it as "2".
QString ExplicaLeiauteBalanca(int conteudo, const QString& prefixo, int digitosCodigo, int digitosValor, bool& erro)
{
    erro = false;
    if (conteudo == 0) return QStringLiteral("O caixa lê o código da etiqueta como um código de barras comum.");
    const QString p = Tools->SoNumeros(prefixo, true);
    // Assume failure while the checks run, so both early returns below leave erro set; it is
    // cleared once the layout is known to fit.
    erro = true;
    if (p.isEmpty()) return QStringLiteral("Informe o prefixo da etiqueta (a balança imprime na faixa 20 a 29).");
    // Of the 13 positions one belongs to the check digit, which leaves 12 to share. Prefix "20", 4
    // code digits and 5 value digits give 12 - 2 - 4 - 5 = 1 spare position, shown as ignored.
    // Prefix "20" with 6 and 5 gives -1, which does not fit.
    const int r = 12 - int(p.size()) - digitosCodigo - digitosValor;
    if (r < 0)
        return QStringLiteral("O leiaute não cabe nas 13 posições: diminua os dígitos do código ou do valor.");
    erro = false;
    // Spare positions are not an error. They are mentioned after the code digits, and with r = 0
    // the piece is empty and vanishes from the sentence.
    const QString extra = r > 0 ? QStringLiteral(" + %1 ignorado(s)").arg(r) : QString();
    const QString modelo = conteudo == 2 ? QStringLiteral("Lê %1 + %2 de código%3 + %4 de peso (gramas) + 1 verificador.")
                                         : QStringLiteral("Lê %1 + %2 de código%3 + %4 de valor (centavos) + 1 verificador.");
    // Each arg() fills the lowest marker still present, so the calls must follow the order %1 to
    // %4: prefix, code digits, spare positions, value digits.
    return modelo.arg(p).arg(digitosCodigo).arg(extra).arg(digitosValor);
}

// Creates the widgets of the tab, lays them out and then connects them. It has to run before
// CarregaPadrao, btnSalvarPadraoClick and the other methods of this tab, which use the widget
// pointers without checking them.
void TConfigView::MontaPadrao()
{
    QWidget* t = TabSheetPadrao;
    auto* g = new QGridLayout(t);
    QFormLayout* f = nullptr;

    // Grupo hands back the form layout of the new group through f. The same variable is reused for
    // all the groups, so the addRow calls of a group must come before the next Grupo call, or the
    // rows land in the wrong box.
    QGroupBox* atraso = Grupo(t, QStringLiteral("Parcelas em Atraso"), f);
    EditMultaPadrao = Edit(atraso, "EditMultaPadrao", 20);
    EditJurosPadrao = Edit(atraso, "EditJurosPadrao", 20);
    CheckBoxCobrarAcrescimoPadrao = Marca(atraso, "CheckBoxCobrarAcrescimoPadrao", QStringLiteral("Cobrar Acréscimo"));
    f->addRow(QStringLiteral("Multa R$"), EditMultaPadrao);
    f->addRow(QStringLiteral("Juros % ao mês"), EditJurosPadrao);
    f->addRow(CheckBoxCobrarAcrescimoPadrao);

    QGroupBox* produtos = Grupo(t, QStringLiteral("Produtos"), f);
    EditMargemPadrao = Edit(produtos, "EditMargemPadrao", 20);
    EditMargemPadrao->setToolTip(QStringLiteral("Margem padrão usada tanto no cadastro de produto\r\nquanto na importação "
                                                "de produtos pelo XML do\r\nfornecedor."));
    f->addRow(QStringLiteral("Margem de Lucro %"), EditMargemPadrao);

    QGroupBox* etiquetas = Grupo(t, QStringLiteral("Etiquetas"), f);
    CheckBoxEtiquetaAuto = Marca(etiquetas, "CheckBoxEtiquetaAuto",
                                 QStringLiteral("Adicionar automaticamente novos produtos à lista de etiquetas"),
                                 QStringLiteral("Todo produto NOVO (cadastro, entrada de XML, cadastro rápido da NF)\r\n"
                                                "entra sozinho na fila de etiquetas, com a quantidade do estoque inicial."));
    f->addRow(CheckBoxEtiquetaAuto);

    QGroupBox* credito = Grupo(t, QStringLiteral("Crédito do Cliente"), f);
    CheckBoxBloqueiaAtraso = Marca(credito, "CheckBoxBloqueiaAtraso",
                                   QStringLiteral("Bloquear crédito com parcela em atraso (30 dias)"));
    f->addRow(CheckBoxBloqueiaAtraso);

    QGroupBox* pizza = Grupo(t, QStringLiteral("Pizza"), f);
    EditPizzaCProd = Edit(pizza, "EditPizzaCProd", 60);
    btnBuscaPizzaProduto = Botao(pizza, "btnBuscaPizzaProduto", QStringLiteral("Buscar"),
                                 QStringLiteral("Busca o produto no cadastro"));
    LabelPizzaXProd = Rotulo(pizza, "LabelPizzaXProd");
    f->addRow(QStringLiteral("Cod:"), ComBotao(pizza, EditPizzaCProd, btnBuscaPizzaProduto));
    f->addRow(QStringLiteral("Descr:"), LabelPizzaXProd);

    QGroupBox* balanca = Grupo(t, QStringLiteral("Balança"), f);
    ComboBoxBalancaConteudo = Combo(balanca, "ComboBoxBalancaConteudo");
    EditBalancaPrefixo = Edit(balanca, "EditBalancaPrefixo", 11);
    // Code and value can each go from 1 to 11 on their own, but together with the prefix they may
    // not pass 12. The spin boxes cannot express that joint limit; ExplicaLeiauteBalanca reports
    // it while typing and btnSalvarPadraoClick enforces it.
    SpinEditBalancaDigitos = Spin(balanca, "SpinEditBalancaDigitos", 1, 11);
    SpinEditBalancaValor = Spin(balanca, "SpinEditBalancaValor", 1, 11);
    EditBalancaTeste = Edit(balanca, "EditBalancaTeste", 20);
    LabelBalancaLayout = Rotulo(balanca, "LabelBalancaLayout");
    // The explanation is a full sentence, so it wraps instead of forcing the column to grow.
    LabelBalancaLayout->setWordWrap(true);
    LabelBalancaTeste = Rotulo(balanca, "LabelBalancaTeste");
    f->addRow(QStringLiteral("A etiqueta traz"), ComboBoxBalancaConteudo);
    f->addRow(QStringLiteral("Prefixo"), EditBalancaPrefixo);
    f->addRow(QStringLiteral("Dígitos do código"), SpinEditBalancaDigitos);
    f->addRow(QStringLiteral("Dígitos do valor"), SpinEditBalancaValor);
    f->addRow(LabelBalancaLayout);
    f->addRow(QStringLiteral("Testar etiqueta"), EditBalancaTeste);
    f->addRow(LabelBalancaTeste);

    btnSalvarPadrao = Botao(t, "btnSalvarPadrao", QStringLiteral("Salvar"));
    g->addWidget(atraso, 0, 0);
    g->addWidget(produtos, 1, 0);
    g->addWidget(etiquetas, 2, 0);
    g->addWidget(credito, 3, 0);
    g->addWidget(pizza, 4, 0);
    // The scale group stands in the second column and spans the five rows taken by the groups on
    // the left. A new group on the left needs this span and the stretch row below adjusted.
    g->addWidget(balanca, 0, 1, 5, 1);
    // Row 5 holds no group and takes the leftover height, which keeps the groups packed at the
    // top.
    g->setRowStretch(5, 1);
    QHBoxLayout* rodape = RodapeDaAba(t);
    rodape->addStretch(1);
    rodape->addWidget(btnSalvarPadrao);

    LigaTecla(EditMultaPadrao, &TPadraoView::PadraoValorKeyPress);
    LigaTecla(EditJurosPadrao, &TPadraoView::PadraoValorKeyPress);
    LigaTecla(EditMargemPadrao, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditMultaPadrao, &TPadraoView::PadraoValorExit);
    LigaSaida(EditJurosPadrao, &TPadraoView::PadraoValorExit);
    LigaSaida(EditMargemPadrao, &TPadraoView::PadraoValorExit);
    LigaTecla(EditBalancaPrefixo, &TPadraoView::PadraoNumeroKeyPress);
    ::LigaSaida(EditPizzaCProd, [this](QObject*) { MostraProdutoPizza(); });
    // One reaction for the five scale inputs: recompute the explanation and the test result. It
    // stays quiet while m_carregando is set, because fields filled by code change one at a time
    // and would be explained in half-filled combinations. The signal arguments are not needed, as
    // the values are read from the widgets.
    auto mudou = [this] {
        if (!m_carregando) AtualizaLeiauteBalanca();
    };
    connect(ComboBoxBalancaConteudo, &QComboBox::currentIndexChanged, this, mudou);
    connect(EditBalancaPrefixo, &QLineEdit::textChanged, this, mudou);
    connect(SpinEditBalancaDigitos, &QSpinBox::valueChanged, this, mudou);
    connect(SpinEditBalancaValor, &QSpinBox::valueChanged, this, mudou);
    // The test field shares the handler, so the test result follows every keystroke without a
    // button.
    connect(EditBalancaTeste, &QLineEdit::textChanged, this, mudou);
    btnBuscaPizzaProduto->OnClick = [this] { btnBuscaPizzaProdutoClick(); };
    btnSalvarPadrao->OnClick = [this] { btnSalvarPadraoClick(); };
}

// Copies the stored defaults to the screen. The scale group has its own method because its fields
// fire change signals that must be held back during the load.
void TConfigView::CarregaPadrao()
{
    EditMultaPadrao->setText(MostraValor(Config->GetMultaPadrao()));
    EditJurosPadrao->setText(MostraValor(Config->GetJurosPadrao()));
    EditMargemPadrao->setText(MostraValor(Config->GetMargemPadrao()));
    CheckBoxCobrarAcrescimoPadrao->setChecked(Config->GetCobrarAcrescimoPadrao());
    CheckBoxEtiquetaAuto->setChecked(Config->GetEtiquetaAuto());
    CheckBoxBloqueiaAtraso->setChecked(Config->GetBloqueiaAtraso());
    EditPizzaCProd->setText(Config->GetPizzaCProd());
    // Setting the text by code does not count as leaving the field, so the description has to be
    // looked up explicitly.
    MostraProdutoPizza();
    CarregaBalanca();
}

// Fills the scale fields with the change handler silenced, then refreshes the explanation once at
// the end.
void TConfigView::CarregaBalanca()
{
    // Keep the earlier value of the flag instead of assuming false: if a wider load has already
    // set it, resetting it to false here would wake the handlers too early.
    const bool carregando = m_carregando;
    m_carregando = true;
    // addItems appends, so without this clear a second load would duplicate the options.
    ComboBoxBalancaConteudo->clear();
    // The position in this list is the stored value: 0 not used, 1 total price, 2 weight.
    // ExplicaLeiauteBalanca, the decoding and the saved setting depend on it, so do not reorder
    // the items or insert one in the middle.
    ComboBoxBalancaConteudo->addItems({QStringLiteral("Não usar etiqueta de balança"),
                                       QStringLiteral("Valor total, em R$"), QStringLiteral("Peso, em kg")});
    const int conteudo = Config->GetBalancaConteudo();
    // A stored value outside 0 to 2 is shown as "not used"; 7, for instance, selects item 0.
    ComboBoxBalancaConteudo->setCurrentIndex(conteudo >= 0 && conteudo <= 2 ? conteudo : 0);
    EditBalancaPrefixo->setText(Config->GetBalancaPrefixo());
    SpinEditBalancaDigitos->setValue(Config->GetBalancaDigitos());
    SpinEditBalancaValor->setValue(Config->GetBalancaValor());
    m_carregando = carregando;
    // The signals were ignored during the fill, so the labels must be refreshed by hand, after all
    // four values are in place.
    AtualizaLeiauteBalanca();
}

// Rebuilds both scale labels from what is on the screen, not from what is saved, so a layout can
// be tried out before saving. The test is decoded only when the scale is in use and the layout is
// valid.
void TConfigView::AtualizaLeiauteBalanca()
{
    // Start from neutral labels; otherwise the red or the text of the previous round would survive
    // the early returns below.
    CorTexto(LabelBalancaLayout, QColor());
    CorTexto(LabelBalancaTeste, QColor());
    LabelBalancaTeste->clear();
    const int conteudo = ComboBoxBalancaConteudo->currentIndex();
    bool erro = false;
    LabelBalancaLayout->setText(ExplicaLeiauteBalanca(conteudo, EditBalancaPrefixo->text(),
                                                      SpinEditBalancaDigitos->value(), SpinEditBalancaValor->value(),
                                                      erro));
    if (erro) CorTexto(LabelBalancaLayout, CorTextoErro);
    // Covers "not used" and also -1, the index of a combo with no selection. With an invalid
    // layout there is nothing meaningful to test, so the test label stays empty.
    if (conteudo <= 0 || erro) return;
    const QString teste = EditBalancaTeste->text();
    if (teste.isEmpty()) return;
    QString codigo;
    Currency valor;
    // The prefix goes through the same SoNumeros call as in the explanation, so both labels speak
    // of the same layout. The code and value are used only when the decoding returns true.
    if (NovoProdutoModel()->DecodificaBalanca(teste, Tools->SoNumeros(EditBalancaPrefixo->text(), true),
                                              SpinEditBalancaDigitos->value(), SpinEditBalancaValor->value(), conteudo,
                                              codigo, valor)) {
        // Weight is shown with three decimals, down to the gram, and money with two: a value of
        // 1.25 appears as "1,250 kg" or "R$ 1,25". Both texts go into a single arg() call, so a
        // percent sign in the code cannot be taken for a marker.
        LabelBalancaTeste->setText(conteudo == 2
                                       ? QStringLiteral("Produto %1  ·  %2 kg").arg(codigo, valor.ParaTextoFixo(3, QLatin1Char(',')))
                                       : QStringLiteral("Produto %1  ·  R$ %2").arg(codigo, valor.ParaTextoFixo(2, QLatin1Char(','))));
    } else {
        LabelBalancaTeste->setText(QStringLiteral("Este código NÃO é uma etiqueta com o leiaute acima."));
        CorTexto(LabelBalancaTeste, CorTextoErro);
    }
}

// Shows the description of the typed product code. It runs on load, when the user leaves the field
// and after a search, rather than on each keystroke, since it queries the product model. An empty
// code is valid and simply leaves the label blank.
void TConfigView::MostraProdutoPizza()
{
    LabelPizzaXProd->clear();
    CorTexto(LabelPizzaXProd, QColor());
    const QString codigo = EditPizzaCProd->text().trimmed();
    if (codigo.isEmpty()) return;
    QStandardItemModel dados;
    NovoProdutoModel()->getPorCodigo(codigo, dados, QString());
    int coluna = -1;
    // The description column is found by its header, not by a fixed position, so a change in the
    // column order of the query does no harm. Without such a column the index stays -1 and the
    // product is reported as not found.
    for (int c = 0; c < dados.columnCount(); ++c)
        if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("XPROD")) coluna = c;
    // Exactly one row is required: no row and several rows both end in the "not found" message.
    if (dados.rowCount() == 1 && coluna >= 0) {
        LabelPizzaXProd->setText(dados.index(0, coluna).data().toString());
    } else {
        LabelPizzaXProd->setText(QStringLiteral("PRODUTO NÃO ENCONTRADO"));
        CorTexto(LabelPizzaXProd, CorTextoErro);
    }
}

void TConfigView::btnBuscaPizzaProdutoClick()
{
    TBuscaProdutoView busca(this);
    busca.exec();
    // The return of exec() is not used. A search closed without a choice is recognised by a null
    // product or an empty code, and then the current code stays in the field.
    std::shared_ptr<IProduto> produto;
    busca.ProdutoSelecionado(produto);
    if (!produto || produto->GetCPROD().isEmpty()) return;
    EditPizzaCProd->setText(produto->GetCPROD());
    // As in the load, filling the field by code does not trigger its exit handler, so the
    // description is refreshed here.
    MostraProdutoPizza();
}

// Validates first and writes afterwards. The one refusal comes before the first Set call, which is
// what makes the "nothing was saved" message true; any new check belongs above those calls as
// well.
void TConfigView::btnSalvarPadraoClick()
{
    const int conteudo = ComboBoxBalancaConteudo->currentIndex();
    // The limit matters only when a scale is in use. With "not used" selected the digits are
    // stored without this check.
    if (conteudo > 0) {
        // A conta usa o prefixo como ele será guardado: vazio vira "2".
        const QString p = PrefixoBalancaNormalizado(EditBalancaPrefixo->text());
        // An empty prefix with 6 and 5 digits gives 1 + 6 + 5 = 12 and passes; prefix "20" with
        // the same digits gives 13 and is refused.
        if (int(p.size()) + SpinEditBalancaDigitos->value() + SpinEditBalancaValor->value() > 12) {
            Tools->Aviso(Local(QStringLiteral("TConfigView"), QStringLiteral("btnSalvarPadraoClick"), __LINE__),
                         QStringLiteral("O leiaute da balança não cabe na etiqueta: prefixo, código e valor somados "
                                        "passam de 12 posições (a 13ª é sempre o dígito verificador). Nada foi salvo."));
            SpinEditBalancaDigitos->setFocus();
            return;
        }
    }
    // Fine, interest and margin go through ValorDigitado, so an empty field or text that is not a
    // number is stored as zero.
    Config->SetMultaPadrao(ValorDigitado(EditMultaPadrao->text()));
    Config->SetBloqueiaAtraso(CheckBoxBloqueiaAtraso->isChecked());
    Config->SetJurosPadrao(ValorDigitado(EditJurosPadrao->text()));
    Config->SetCobrarAcrescimoPadrao(CheckBoxCobrarAcrescimoPadrao->isChecked());
    Config->SetMargemPadrao(ValorDigitado(EditMargemPadrao->text()));
    Config->SetEtiquetaAuto(CheckBoxEtiquetaAuto->isChecked());
    Config->SetPizzaCProd(EditPizzaCProd->text());

    // A combo without selection returns -1, which is stored as 0, the same fallback used by the
    // load.
    Config->SetBalancaConteudo(conteudo >= 0 && conteudo <= 2 ? conteudo : 0);
    Config->SetBalancaPrefixo(EditBalancaPrefixo->text());
    Config->SetBalancaDigitos(SpinEditBalancaDigitos->value());
    Config->SetBalancaValor(SpinEditBalancaValor->value());
    // Read the scale values back from Config, so the screen shows what was kept rather than what
    // was typed. The flag silences the handler while the three fields change, and its earlier
    // value is restored afterwards.
    const bool carregando = m_carregando;
    m_carregando = true;
    EditBalancaPrefixo->setText(Config->GetBalancaPrefixo());
    SpinEditBalancaDigitos->setValue(Config->GetBalancaDigitos());
    SpinEditBalancaValor->setValue(Config->GetBalancaValor());
    m_carregando = carregando;
    // Explain the values just read back. An empty prefix stored as "2", for example, no longer
    // shows as an error.
    AtualizaLeiauteBalanca();
    GuardaAba(TabSheetPadrao);
    Tools->Sucesso(QStringLiteral("Padrões salvos com sucesso!"));
}

// --- Impressão ------------------------------------------------------------

void TConfigView::MontaImpressao()
{
    // This tab has no group boxes: two forms stand side by side, printer settings on the left and
    // receipt texts and options on the right.
    QWidget* t = TabSheetImpressao;
    auto* g = new QGridLayout(t);
    // The form is created without a parent and is adopted by the grid in addLayout further down;
    // until then nothing owns it.
    auto* f = new QFormLayout();
    ComboBoxImpressora = Combo(t, "ComboBoxImpressora");
    SpinEditColunas = Spin(t, "SpinEditColunas", 0, 200);
    SpinEditLnInicio = Spin(t, "SpinEditLnInicio", 0, 50);
    SpinEditLnFim = Spin(t, "SpinEditLnFim", 0, 50);
    CheckBoxCorta = Marca(t, "CheckBoxCorta", QStringLiteral("Cortar papel ao fim"));
    CheckBoxFonteCondensada = Marca(t, "CheckBoxFonteCondensada", QStringLiteral("Fonte Condensada"));
    CheckBoxGaveta = Marca(t, "CheckBoxGaveta", QStringLiteral("Abrir Gaveta"));
    CheckBoxSemAcentos = Marca(t, "CheckBoxSemAcentos", QStringLiteral("Remover Acentos"));
    f->addRow(QStringLiteral("Impressora Padrão"), ComboBoxImpressora);
    f->addRow(QStringLiteral("Colunas"), SpinEditColunas);
    f->addRow(QStringLiteral("Linhas no Topo"), SpinEditLnInicio);
    f->addRow(QStringLiteral("Linhas no Fim"), SpinEditLnFim);
    f->addRow(CheckBoxCorta);
    f->addRow(CheckBoxFonteCondensada);
    f->addRow(CheckBoxGaveta);
    f->addRow(CheckBoxSemAcentos);
    // Para onde vai o DANFCe: sem a impressora escolhida, sai o PDF.
    ComboBoxSaidaDANFCe = Combo(t, "ComboBoxSaidaDANFCe");
    // The index of the chosen item is what gets saved and loaded, so the order of these three
    // items is part of the stored setting.
    ComboBoxSaidaDANFCe->addItems({QStringLiteral("Impressora térmica"), QStringLiteral("Impressora do sistema"),
                                   QStringLiteral("Visualizar e salvar PDF")});
    f->addRow(QStringLiteral("Saída do DANFCe"), ComboBoxSaidaDANFCe);

    auto* f2 = new QFormLayout();
    MemoMSGInicio = Memo(t, "MemoMSGInicio");
    MemoMSGInicio->setToolTip(QStringLiteral("Ctrl + Enter quebra a linha"));
    MemoMSGFim = Memo(t, "MemoMSGFim");
    MemoMSGFim->setToolTip(QStringLiteral("Ctrl + Enter quebra a linha"));
    CheckBoxImprimeRecebimento = Marca(t, "CheckBoxImprimeRecebimento", QStringLiteral("Imprime Recebimento"));
    CheckBoxImprimeEndereco = Marca(t, "CheckBoxImprimeEndereco", QStringLiteral("Imprime Endereço"));
    CheckBoxImprimeDeclaracaoDivida =
        Marca(t, "CheckBoxImprimeDeclaracaoDivida", QStringLiteral("Imprime declaração de dívida"));
    CheckBoxCupomComFiscal = Marca(t, "CheckBoxCupomComFiscal", QStringLiteral("Imprime cupom não fiscal junto com o fiscal"));
    CheckBoxImprimeDespesa = Marca(t, "CheckBoxImprimeDespesa", QStringLiteral("Imprime recibo de despesa"));
    f2->addRow(QStringLiteral("Mensagem de Inicio"), MemoMSGInicio);
    f2->addRow(QStringLiteral("Mensagem de Rodapé"), MemoMSGFim);
    f2->addRow(CheckBoxImprimeRecebimento);
    f2->addRow(CheckBoxImprimeEndereco);
    f2->addRow(CheckBoxImprimeDeclaracaoDivida);
    f2->addRow(CheckBoxCupomComFiscal);
    f2->addRow(CheckBoxImprimeDespesa);

    // Criados na ordem do rodapé, da esquerda para a direita: a do Tab.
    btnCarregarDadosEmissor = Botao(t, "btnCarregarDadosEmissor", QStringLiteral("Carregar Dados do Emissor"));
    btnTestarImpressao = Botao(t, "btnTestarImpressao", QStringLiteral("Testar Impressão"));
    btnAbrirGaveta = Botao(t, "btnAbrirGaveta", QStringLiteral("Testar Abrir Gaveta"));
    btnSalvarImpressao = Botao(t, "btnSalvarImpressao", QStringLiteral("Salvar"));
    QHBoxLayout* botoes = RodapeDaAba(t);
    botoes->addWidget(btnCarregarDadosEmissor);
    botoes->addStretch(1);
    botoes->addWidget(btnTestarImpressao);
    botoes->addWidget(btnAbrirGaveta);
    botoes->addWidget(btnSalvarImpressao);
    g->addLayout(f, 0, 0);
    g->addLayout(f2, 0, 1);
    // The empty row below the forms absorbs the extra height and keeps the fields at the top.
    g->setRowStretch(1, 1);

    btnSalvarImpressao->OnClick = [this] { btnSalvarImpressaoClick(); };
    btnTestarImpressao->OnClick = [this] { btnTestarImpressaoClick(); };
    btnAbrirGaveta->OnClick = [this] { btnAbrirGavetaClick(); };
    btnCarregarDadosEmissor->OnClick = [this] { btnCarregarDadosEmissorClick(); };
}

// Copies the stored print settings to the screen; a new setting needs a line here and its pair in
// SalvaImpressao.
void TConfigView::CarregaImpressao()
{
    // The printer list is rebuilt on each load, so it is emptied first to avoid repeated names.
    ComboBoxImpressora->clear();
    ComboBoxImpressora->addItems(Dox->CarregaComboImpressoras());
    // Must come after addItems, as there is nothing to select before that. The printer is kept by
    // name and not by index, because the list can change between one load and the next.
    LocalizaCombo(ComboBoxImpressora, Config->GetTermicaImpressora());
    SpinEditColunas->setValue(Config->GetTermicaColunas());
    SpinEditLnInicio->setValue(Config->GetTermicaLinhasInicio());
    SpinEditLnFim->setValue(Config->GetTermicaLinhasFim());
    CheckBoxCorta->setChecked(Config->GetTermicaCortaPapel());
    CheckBoxFonteCondensada->setChecked(Config->GetTermicaCondensada());
    CheckBoxGaveta->setChecked(Config->GetTermicaAbrirGaveta());
    CheckBoxSemAcentos->setChecked(Config->GetTermicaSemAcento());
    ComboBoxSaidaDANFCe->setCurrentIndex(Config->GetDANFCeSaida());
    MemoMSGInicio->setPlainText(Config->GetCupomMsgInicio());
    MemoMSGFim->setPlainText(Config->GetCupomMsgFim());
    CheckBoxImprimeRecebimento->setChecked(Config->GetCupomImprimeRecebimento());
    CheckBoxImprimeEndereco->setChecked(Config->GetCupomImprimeEndereco());
    CheckBoxImprimeDeclaracaoDivida->setChecked(Config->GetCupomDeclaracaoDivida());
    CheckBoxCupomComFiscal->setChecked(Config->GetCupomComFiscal());
    CheckBoxImprimeDespesa->setChecked(Config->GetCupomImprimeDespesa());
}

// Writes the whole tab to Config without any message. The save button and both test buttons go
// through it, so a new field added here reaches all three.
void TConfigView::SalvaImpressao()
{
    Config->SetTermicaImpressora(ComboBoxImpressora->currentText());
    Config->SetTermicaColunas(SpinEditColunas->value());
    Config->SetTermicaLinhasInicio(SpinEditLnInicio->value());
    Config->SetTermicaLinhasFim(SpinEditLnFim->value());
    Config->SetTermicaCortaPapel(CheckBoxCorta->isChecked());
    Config->SetTermicaCondensada(CheckBoxFonteCondensada->isChecked());
    Config->SetTermicaAbrirGaveta(CheckBoxGaveta->isChecked());
    Config->SetTermicaSemAcento(CheckBoxSemAcentos->isChecked());
    Config->SetDANFCeSaida(ComboBoxSaidaDANFCe->currentIndex());
    Config->SetCupomMsgInicio(MemoMSGInicio->toPlainText());
    Config->SetCupomMsgFim(MemoMSGFim->toPlainText());
    Config->SetCupomImprimeRecebimento(CheckBoxImprimeRecebimento->isChecked());
    Config->SetCupomImprimeEndereco(CheckBoxImprimeEndereco->isChecked());
    Config->SetCupomDeclaracaoDivida(CheckBoxImprimeDeclaracaoDivida->isChecked());
    Config->SetCupomComFiscal(CheckBoxCupomComFiscal->isChecked());
    Config->SetCupomImprimeDespesa(CheckBoxImprimeDespesa->isChecked());
    GuardaAba(TabSheetImpressao);
}

void TConfigView::btnSalvarImpressaoClick()
{
    SalvaImpressao();
    Tools->Sucesso(QStringLiteral("Configurações de impressão salvas com sucesso!"));
}

// The test call receives no arguments, so the values on the screen are passed to Config
// beforehand. As a result, testing also stores the settings, even if the user never presses the
// save button.
void TConfigView::btnTestarImpressaoClick()
{
    SalvaImpressao();
    Dox->TestaImpressora();
}

void TConfigView::btnAbrirGavetaClick()
{
    // Same order as in the print test: store the screen first, then act on the device.
    SalvaImpressao();
    Dox->AbreGaveta();
}

// Builds the opening message from the issuer's data and puts it in the memo. Config is not changed
// here; the text is stored by a later save or test.
void TConfigView::btnCarregarDadosEmissorClick()
{
    // Ask only when there is text to lose; with an empty memo the data goes in directly. Refusing
    // leaves both memos untouched.
    if (!MemoMSGInicio->toPlainText().isEmpty() &&
        !Tools->Confirma(QStringLiteral("Mensagem de Início"),
                         QStringLiteral("Deseja substituir a mensagem de início do cupom pelos dados do emissor?")))
        return;
    // The trade name is preferred, and the company name is used when it is empty.
    const QString nome = Config->GetFantasia().isEmpty() ? Config->GetRazao() : Config->GetFantasia();
    QString endereco = Config->GetLogradouro();
    // The comma is added together with the number, so an address without a number does not end in
    // a loose comma.
    if (!Config->GetNumero().isEmpty()) endereco += QStringLiteral(", ") + Config->GetNumero();
    QStringList linhas;
    linhas << QStringLiteral("</ce><a><n>") + nome + QStringLiteral("</n>") + QStringLiteral("</a>");
    // One document line at most: CNPJ comes first, CPF is used when there is no CNPJ, and with
    // neither the line is left out.
    if (!Config->GetCNPJ().isEmpty())
        linhas << QStringLiteral("</ce><a>CNPJ: ") + Tools->FormataCNPJCPF(Config->GetCNPJ()) + QStringLiteral("</a>");
    else if (!Config->GetCPF().isEmpty())
        linhas << QStringLiteral("</ce><a>CPF: ") + Tools->FormataCNPJCPF(Config->GetCPF()) + QStringLiteral("</a>");
    linhas << QStringLiteral("</pular_linhas>") << QStringLiteral("</ae>") + endereco
           << QStringLiteral("Bairro: ") + Config->GetBairro() << Config->GetMunicipios() + QStringLiteral("/") + Config->GetUF();
    // Replaces the whole memo, with each list item on its own line. The tags go in as plain text
    // and remain editable by the user.
    MemoMSGInicio->setPlainText(linhas.join(QLatin1Char('\n')));
    // The footer gets a default only when it is empty, so a text written by the user is kept
    // without asking. The question above concerns the opening message alone.
    if (MemoMSGFim->toPlainText().isEmpty())
        MemoMSGFim->setPlainText(QStringList{QStringLiteral("</ce><n>"), QStringLiteral("VOLTE SEMPRE !!!"),
                                             QStringLiteral("</n></ae>")}
                                     .join(QLatin1Char('\n')));
}
