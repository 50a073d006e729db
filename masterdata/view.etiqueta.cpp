/*
 * Keeps a queue of shelf labels, previews the first page and prints it. Iniciar fills the combos
 * and adjustment boxes from Config while FPronto is false, so the change handlers do not write
 * those values back, and then loads the queue. CarregaFila reads the queue through the model into
 * BufDados for the grid and BufImpressao for preview and printing; adding and deleting save
 * through the model and reload, with FIDPosicao naming the row to select. FormatoAtual joins the
 * chosen format with the paper and tab options, and its Relatorio field decides the path: empty
 * means the label is drawn directly, otherwise a report is used.
 */
#include "masterdata/view.etiqueta.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/QuorEtiquetaQt.h"
#include "masterdata/libColunasGrade.h"
#include "masterdata/libFiltroProduto.h"
#include "masterdata/model.etiqueta.h"
#include "masterdata/model.produto.h"
#include "masterdata/view.busca_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString ClasseEtiquetaView = QStringLiteral("TEtiquetaView");


// Milímetros da caixa em décimos, metade para o par.
int Decimos(double mm)
{
    // 0.25 mm gives 2.5 and becomes 2, while 0.75 mm gives 7.5 and becomes 8. Config stores these
    // tenths, and Iniciar divides by 10.0 to show them again.
    return int(std::nearbyint(mm * 10));
}

Currency ValorTexto(const QString& texto)
{
    // The text is first normalised to two decimals with a decimal comma, the separator DeTexto is
    // told to expect. Text that still cannot be read yields a default Currency instead of an
    // error.
    return Currency::DeTexto(Tools->FormataValorTexto(texto, 2, false), QLatin1Char(',')).value_or(Currency());
}

// Hands its painting to the screen, which knows the format and the queue. The screen is also its
// parent, so Qt destroys the preview with it and m_tela needs no ownership.
class TPrevia final : public QWidget {
public:
    explicit TPrevia(TEtiquetaView* tela) : QWidget(tela), m_tela(tela) { setMinimumSize(240, 160); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The painter exists only during this paint event, so the screen must not keep a reference
        // to it after the call.
        Protegido([&] { m_tela->PaintBoxPreviewPaint(p, width(), height()); });
    }

private:
    TEtiquetaView* m_tela;
};

} // namespace

// Creates the widgets first, then the layout, and connects the signals last, so the initial ranges
// and texts set here reach no change handler. Every child gets a Qt parent, which is what frees
// it.
TEtiquetaView::TEtiquetaView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("EtiquetaView"));
    // This is a factory, not a printer: each list refill asks for a new object. A replacement must
    // be set before Iniciar to affect the first printer list.
    Impressoras = [] { return NovaImpressoraEtiquetaQt(); };
    auto* arranjo = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Etiquetas:"), this);
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 4);
    titulo->setFont(ft);
    arranjo->addWidget(titulo);

    auto criaEdit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    auto criaBotao = [this](const char* nome, const QString& legenda, const QString& dica) {
        auto* b = new TBotao(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(legenda);
        b->setToolTip(dica);
        b->SetImages(ImagensBotoes24());
        return b;
    };
    EditCodigo = criaEdit("EditCodigo");
    EditDescricao = criaEdit("EditDescricao");
    EditUnidade = criaEdit("EditUnidade");
    EditValorUnit = criaEdit("EditValorUnit");
    EditValorPromo = criaEdit("EditValorPromo");
    EditQtd = criaEdit("EditQtd");
    btnBuscaProduto = criaBotao("btnBuscaProduto", QStringLiteral("..."), QStringLiteral("F2 - Buscar produto"));
    btnAdd = criaBotao("btnAdd", QStringLiteral("Adicionar etiqueta a fila"),
                       QStringLiteral("Ctrl + Enter - Adicionar etiqueta à fila"));
    btnExcluir = criaBotao("btnExcluir", QStringLiteral("Excluir selecionada"), QStringLiteral("F5 - Excluir selecionada"));
    btnExcluirTodas = criaBotao("btnExcluirTodas", QStringLiteral("Excluir todas da fila"),
                                QStringLiteral("F12 - Excluir todas da fila"));
    btnImprimir = criaBotao("btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("F6 - Imprimir"));
    btnCalibrar = criaBotao("btnCalibrar", QStringLiteral("Calibrar"), QString());
    btnFecha = criaBotao("btnFecha", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));

    auto* entrada = new QGridLayout();
    // The position in this list is the grid column, with the label in row 0 and the field in row
    // 1.
    const QList<QPair<QString, QWidget*>> campos{{QStringLiteral("Código"), EditCodigo},
                                                 {QString(), btnBuscaProduto},
                                                 {QStringLiteral("Descrição"), EditDescricao},
                                                 {QStringLiteral("Unidade"), EditUnidade},
                                                 {QStringLiteral("Valor Unit."), EditValorUnit},
                                                 {QStringLiteral("Valor Promo"), EditValorPromo},
                                                 {QStringLiteral("Qtd da Etiqueta"), EditQtd}};
    for (int i = 0; i < campos.size(); ++i) {
        entrada->addWidget(new QLabel(campos[i].first, this), 0, i);
        entrada->addWidget(campos[i].second, 1, i);
    }
    // Column 2 is the description, third in the list above; inserting a field before it means
    // changing this index.
    entrada->setColumnStretch(2, 1);
    arranjo->addLayout(entrada);
    auto* acoes = new QHBoxLayout();
    for (TBotao* b : {btnAdd, btnExcluir, btnExcluirTodas}) {
        b->AjustaLarguraALegenda(); // a legenda inteira, não cortada pela largura do leiaute
        acoes->addWidget(b);
    }
    acoes->addStretch();
    arranjo->addLayout(acoes);

    BufDados = new QStandardItemModel(this);
    BufImpressao = new QStandardItemModel(this);
    // This proxy sits between BufDados and the grid and finds titles by field name. CarregaFila
    // and IDLinhaAtual use a grid row number directly as a BufDados row, so the proxy must keep
    // the same rows in the same order.
    auto* colunas = new TColunasGrade(this);
    colunas->Colunas.insert(QStringLiteral("CPROD"), {QStringLiteral("Código"), -1, true});
    colunas->Colunas.insert(QStringLiteral("XPROD"), {QStringLiteral("Descrição"), -1, false});
    colunas->Colunas.insert(QStringLiteral("UCOM"), {QStringLiteral("Unidade"), -1, true});
    colunas->Colunas.insert(QStringLiteral("VENDA"), {QStringLiteral("Valor"), 2, true});
    colunas->Colunas.insert(QStringLiteral("VALOR_PROMO"), {QStringLiteral("Valor Promo"), 2, true});
    colunas->Colunas.insert(QStringLiteral("QTD"), {QStringLiteral("Quant."), -1, true});
    colunas->setSourceModel(BufDados);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(colunas);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();

    ComboBoxModelo = new QComboBox(this);
    ComboBoxModelo->setObjectName(QStringLiteral("ComboBoxModelo"));
    ComboBoxImpressora = new QComboBox(this);
    ComboBoxImpressora->setObjectName(QStringLiteral("ComboBoxImpressora"));
    ComboBoxPapel = new QComboBox(this);
    ComboBoxPapel->setObjectName(QStringLiteral("ComboBoxPapel"));
    SpinAjusteX = new QDoubleSpinBox(this);
    SpinAjusteX->setObjectName(QStringLiteral("SpinAjusteX"));
    SpinAjusteY = new QDoubleSpinBox(this);
    SpinAjusteY->setObjectName(QStringLiteral("SpinAjusteY"));
    for (QDoubleSpinBox* s : {SpinAjusteX, SpinAjusteY}) {
        s->setDecimals(2);
        s->setRange(-50, 50);
        // One click moves 0.1 mm, which is exactly one unit of the value stored in Config.
        s->setSingleStep(0.1);
    }
    CheckBoxAbaTopo = new QCheckBox(QStringLiteral("Aba destacável no topo"), this);
    CheckBoxAbaTopo->setObjectName(QStringLiteral("CheckBoxAbaTopo"));
    PaintBoxPreview = new TPrevia(this);
    PaintBoxPreview->setObjectName(QStringLiteral("PaintBoxPreview"));

    auto* meio = new QHBoxLayout();
    meio->addWidget(DBGridDados, 3);
    auto* lado = new QVBoxLayout();
    lado->addWidget(new QLabel(QStringLiteral("Modelo da Etiqueta"), this));
    lado->addWidget(ComboBoxModelo);
    lado->addWidget(new QLabel(QStringLiteral("Impressora da Etiqueta"), this));
    lado->addWidget(ComboBoxImpressora);
    lado->addWidget(new QLabel(QStringLiteral("Papel do driver"), this));
    lado->addWidget(ComboBoxPapel);
    lado->addWidget(new QLabel(QStringLiteral("Ajuste X / Y (mm)"), this));
    auto* spins = new QHBoxLayout();
    spins->addWidget(SpinAjusteX);
    spins->addWidget(SpinAjusteY);
    lado->addLayout(spins);
    lado->addWidget(CheckBoxAbaTopo);
    lado->addWidget(new QLabel(QStringLiteral("Pré-visualização"), this));
    lado->addWidget(PaintBoxPreview, 1);
    auto* impressao = new QHBoxLayout();
    impressao->addWidget(btnImprimir);
    impressao->addWidget(btnCalibrar);
    lado->addLayout(impressao);
    meio->addLayout(lado, 2);
    arranjo->addLayout(meio, 1);
    auto* rodape = new QHBoxLayout();
    rodape->addStretch();
    rodape->addWidget(btnFecha);
    arranjo->addLayout(rodape);

    for (QLineEdit* e : {EditDescricao, EditUnidade}) LigaSaida(e, &TPadraoView::PadraoTextoExit);
    for (QLineEdit* e : {EditValorUnit, EditValorPromo}) {
        LigaSaida(e, &TPadraoView::PadraoValorExit);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    LigaTecla(EditQtd, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditQtd, &TPadraoView::PadraoNumeroExit);
    ::LigaSaida(EditCodigo, [this](QObject*) { EditCodigoExit(); });
    // The filter lets the screen see Enter before the field handles it.
    EditCodigo->installEventFilter(this);

    btnBuscaProduto->OnClick = [this] { btnBuscaProdutoClick(); };
    btnAdd->OnClick = [this] { btnAddClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnExcluirTodas->OnClick = [this] { btnExcluirTodasClick(); };
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    btnCalibrar->OnClick = [this] { btnCalibrarClick(); };
    btnFecha->OnClick = [this] { btnFechaClick(); };
    // Qt also emits this signal when code clears or refills the combo, not just when the user
    // picks an item; the handlers test FPronto to tell the two apart.
    connect(ComboBoxModelo, &QComboBox::currentIndexChanged, this, [this] { Protegido([this] { ComboBoxModeloChange(); }); });
    connect(ComboBoxImpressora, &QComboBox::currentIndexChanged, this,
            [this] { Protegido([this] { ComboBoxImpressoraChange(); }); });
    connect(ComboBoxPapel, &QComboBox::currentIndexChanged, this, [this] { Protegido([this] { ComboBoxPapelChange(); }); });
    for (QDoubleSpinBox* s : {SpinAjusteX, SpinAjusteY})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { Protegido([this] { SpinAjusteChange(); }); });
    connect(CheckBoxAbaTopo, &QCheckBox::toggled, this, [this] { Protegido([this] { CheckBoxAbaTopoChange(); }); });
    // From here on resize, paint and change events are acted upon, since the widgets they touch
    // now exist.
    FPronto = true;
}

TEtiquetaView::~TEtiquetaView() = default;

bool TEtiquetaView::eventFilter(QObject* alvo, QEvent* evento)
{
    // Enter com o código vazio abre a busca de produtos.
    if (alvo == EditCodigo && evento->type() == QEvent::KeyPress) {
        bool tratada = false;
        Protegido([&] { tratada = EditCodigoKeyDown(static_cast<QKeyEvent*>(evento)->key()); });
        // Returning true consumes the key, so the field does not process the same Enter after the
        // search closes.
        if (tratada) return true;
    }
    return TPadraoView::eventFilter(alvo, evento);
}

bool TEtiquetaView::EditCodigoKeyDown(int tecla)
{
    // Both the main and the keypad Enter count, and a code made only of spaces is treated as
    // empty. With a code typed in, the key follows its normal path.
    if ((tecla != Qt::Key_Return && tecla != Qt::Key_Enter) || !EditCodigo->text().trimmed().isEmpty()) return false;
    btnBuscaProdutoClick();
    return true;
}

void TEtiquetaView::Iniciar()
{
    // Clearing and filling the combos changes their index. Without this flag the handlers would
    // save those passing states, such as a blank printer, over the stored settings.
    FPronto = false;
    ComboBoxModelo->clear();
    auto desenho = NovoEtiquetaDesenho();
    for (const auto& f : desenho->ListaFormatos()) ComboBoxModelo->addItem(f.first, f.second);
    // A stored format that is no longer listed falls back to the first one. Config keeps the old
    // value until the user picks another format.
    if (!SelecionaComboID(ComboBoxModelo, Config->GetEtiquetaModelo())) ComboBoxModelo->setCurrentIndex(0);
    ComboBoxImpressora->clear();
    // The blank first item means no printer chosen, and is where the selection lands when the
    // stored name is not found.
    ComboBoxImpressora->addItem(QString(), -1);
    // Both an unset factory and a null result are accepted; the list then holds just the blank
    // item.
    if (auto imp = Impressoras ? Impressoras() : nullptr)
        for (const QString& n : imp->Impressoras()) ComboBoxImpressora->addItem(n, -1);
    const int i = ComboBoxImpressora->findText(Config->GetEtiquetaImpressora());
    ComboBoxImpressora->setCurrentIndex(i >= 0 ? i : 0);
    // Called by hand because ComboBoxImpressoraChange returns early while FPronto is false. It
    // must come after the printer is selected, as the papers depend on it.
    PreenchePapeis();
    SpinAjusteX->setValue(Config->GetEtiquetaAjusteX() / 10.0);
    SpinAjusteY->setValue(Config->GetEtiquetaAjusteY() / 10.0);
    CheckBoxAbaTopo->setChecked(Config->GetEtiquetaAbaTopo());
    // Must be set before the calls below, since painting and resizing are ignored while it is
    // false.
    FPronto = true;
    HabilitaControles();
    LimpaCampos();
    CarregaFila();
    AjustaColunas();
    EditCodigo->setFocus();
}

// Refills the papers of the selected printer. Callers hold FPronto false around it, otherwise the
// refill would overwrite the stored paper.
void TEtiquetaView::PreenchePapeis()
{
    ComboBoxPapel->clear();
    ComboBoxPapel->addItem(QString(), -1);
    const QString impressora = ComboBoxImpressora->currentText();
    if (!impressora.isEmpty() && Impressoras) {
        // Papers are requested only for a printer that is currently listed; for other names the
        // combo keeps just its blank item.
        if (auto imp = Impressoras(); imp && imp->Impressoras().contains(impressora))
            for (const QString& p : imp->Papeis(impressora)) ComboBoxPapel->addItem(p, -1);
    }
    const int i = ComboBoxPapel->findText(Config->GetEtiquetaPapel());
    // The fallback to blank is not saved. If paper P was chosen for printer A and B does not offer
    // it, B shows blank, but going back to A selects P again.
    ComboBoxPapel->setCurrentIndex(i >= 0 ? i : 0);
}

// Builds the format from the screen at each call, so preview, printing and calibration see the
// same choices. Callers treat ID 0 as no format chosen.
TFormatoEtiqueta TEtiquetaView::FormatoAtual() const
{
    TFormatoEtiqueta f = NovoEtiquetaDesenho()->Formato(ComboID(ComboBoxModelo));
    const QString papel = ComboBoxPapel->currentText().trimmed();
    // A blank paper keeps the one defined by the format; a chosen name is cut to 40 characters.
    if (!papel.isEmpty()) f.Papel = papel.left(40);
    f.AbaTopo = CheckBoxAbaTopo->isChecked();
    return f;
}

std::shared_ptr<IEtiquetaDesenho> TEtiquetaView::Desenho() const
{
    auto d = NovoEtiquetaDesenho();
    // The adjustment goes in as tenths of a millimetre, so 1.5 mm is passed as 15. Preview,
    // printing and calibration all get their drawing here and therefore shift alike.
    d->DefinirAjuste(Decimos(SpinAjusteX->value()), Decimos(SpinAjusteY->value()));
    return d;
}

void TEtiquetaView::HabilitaControles()
{
    // A format with a report does not use these controls. The X and Y boxes stay enabled because
    // the report receives the adjustment too.
    const bool desenhado = FormatoAtual().Relatorio.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxImpressora, ComboBoxPapel, CheckBoxAbaTopo, btnCalibrar})
        w->setEnabled(desenhado);
}

void TEtiquetaView::LimpaCampos()
{
    for (QLineEdit* e : {EditCodigo, EditDescricao, EditUnidade}) e->clear();
    EditValorUnit->setText(QStringLiteral("0,00"));
    EditValorPromo->setText(QStringLiteral("0,00"));
    EditQtd->setText(QStringLiteral("1"));
}

// Returns 0 when no row is current or there is no ID column. The column is searched by its name in
// BufDados, as the grid shows translated titles.
int TEtiquetaView::IDLinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return 0;
    for (int c = 0; c < BufDados->columnCount(); ++c)
        if (BufDados->headerData(c, Qt::Horizontal).toString() == QLatin1String("ID"))
            return BufDados->index(i.row(), c).data(Qt::EditRole).toInt();
    return 0;
}

void TEtiquetaView::CarregaFila()
{
    // Repainting is held while the models are refilled. The catch turns it back on before passing
    // the error along, otherwise the grid would stay frozen after a failed read.
    DBGridDados->setUpdatesEnabled(false);
    try {
        auto modelo = NovoEtiquetaModel();
        modelo->get(*BufDados);
        QtdRegistros = BufDados->rowCount();
        modelo->expande(*BufImpressao);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    int linha = 0;
    // Column 0 must hold the ID. When FIDPosicao is 0 or its label is gone, linha stays 0 and the
    // first row is selected.
    for (int r = 0; r < QtdRegistros; ++r)
        if (BufDados->index(r, 0).data(Qt::EditRole).toInt() == FIDPosicao) linha = r;
    if (QtdRegistros > 0) {
        // Column 1 is used because column 0, the ID, is hidden.
        DBGridDados->setCurrentIndex(DBGridDados->model()->index(linha, 1));
        DBGridDados->selectRow(linha);
    }
    DBGridDados->setColumnHidden(0, true);
    for (TBotao* b : {btnExcluir, btnExcluirTodas, btnImprimir}) b->setEnabled(QtdRegistros > 0);
    // The wanted position serves one load only; whoever needs a row selected sets it again before
    // the next load.
    FIDPosicao = 0;
    DBGridDados->setUpdatesEnabled(true);
    AjustaColunas();
    PaintBoxPreview->update();
}

void TEtiquetaView::AjustaColunas()
{
    // Needs the ID plus six visible columns; before the first load the model may have none.
    if (BufDados->columnCount() < 7) return;
    // The description takes what the others leave, with a minimum of 150. In an 800 pixel viewport
    // it gets 367, and with the other five (410) the total is 777; in a 500 pixel one, 67 is
    // raised to 150.
    const int larguras[] = {0, 100, qMax(150, DBGridDados->viewport()->width() - 433), 70, 90, 90, 60};
    for (int c = 1; c < 7; ++c) DBGridDados->setColumnWidth(c, larguras[c]);
}

void TEtiquetaView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    // The grid and preview pointers are null until the constructor creates them, so earlier
    // resizes must stop here.
    if (!FPronto) return;
    AjustaColunas();
    PaintBoxPreview->update();
}

void TEtiquetaView::PreencheDoProduto(int id)
{
    if (id == 0) return;
    std::shared_ptr<IProduto> p;
    NovoProdutoModel()->find(id, p);
    // A product that is not found or has no code leaves the fields as they were. The quantity is
    // never touched here.
    if (!p || p->GetID() == 0 || p->GetCPROD().isEmpty()) return;
    EditCodigo->setText(p->GetCPROD());
    EditDescricao->setText(p->GetXPROD());
    EditUnidade->setText(p->GetUCOM());
    EditValorUnit->setText(p->GetVENDA().ParaTextoBR(2, false));
    EditValorPromo->setText(p->GetVALOR_PROMO().ParaTextoBR(2, false));
}

void TEtiquetaView::EditCodigoExit()
{
    // FOcupado is set while the search dialog is open; the focus leaving the field for it must not
    // start a second lookup.
    if (FOcupado || EditCodigo->text().trimmed().isEmpty()) return;
    QStandardItemModel achados;
    NovoProdutoModel()->getPorCodigo(EditCodigo->text().trimmed(), achados, QString());
    // Only a single match fills the fields. With none or several, what was typed stays, so a label
    // can also be written by hand.
    if (achados.rowCount() != 1) return;
    PreencheDoProduto(achados.index(0, 0).data(Qt::EditRole).toInt());
}

void TEtiquetaView::btnBuscaProdutoClick()
{
    FOcupado = true;
    std::shared_ptr<IProduto> escolhido;
    {
        // The inner block destroys the dialog before FOcupado is released; the shared pointer
        // keeps the chosen product alive beyond it.
        TBuscaProdutoView busca(this);
        busca.DefinirBusca(EditCodigo->text().trimmed());
        busca.exec();
        busca.ProdutoSelecionado(escolhido);
    }
    FOcupado = false;
    const int id = escolhido ? escolhido->GetID() : 0;
    // Cancelling gives id 0, which changes no field and leaves the focus alone. After a choice the
    // quantity is selected, ready to be typed over.
    PreencheDoProduto(id);
    if (id != 0) {
        EditQtd->setFocus();
        EditQtd->selectAll();
    }
}

void TEtiquetaView::btnAddClick()
{
    bool ok = false;
    const int qtd = EditQtd->text().trimmed().toInt(&ok);
    // Empty text, letters and numbers too large for an int, such as 3000000000, all make ok false
    // and get the same warning as zero.
    if (!ok || qtd <= 0) {
        Tools->Aviso(Local(ClasseEtiquetaView, QStringLiteral("btnAddClick"), __LINE__),
                     QStringLiteral("A quantidade de etiquetas não pode ser zerada!"));
        EditQtd->setFocus();
        EditQtd->selectAll();
        return;
    }
    auto e = NovoEtiqueta();
    e->SetCPROD(EditCodigo->text());
    e->SetXPROD(EditDescricao->text());
    e->SetUCOM(EditUnidade->text());
    e->SetVENDA(ValorTexto(EditValorUnit->text()));
    e->SetVALOR_PROMO(ValorTexto(EditValorPromo->text()));
    e->SetQTD(qtd);
    int id = 0;
    // Mode 1 inserts and returns the new ID. On false the fields keep what was typed, so the user
    // can try again.
    if (!NovoEtiquetaModel()->DefinirModo(1).DefinirEtiqueta(e).salvar(id)) return;
    // Set before the reload so that the new label is the selected row.
    FIDPosicao = id;
    CarregaFila();
    LimpaCampos();
    EditCodigo->setFocus();
}

void TEtiquetaView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    auto e = NovoEtiqueta();
    e->SetID(IDLinhaAtual());
    // Mode 3 deletes, and only the ID is filled in. On failure the queue on screen is left as it
    // is.
    if (!NovoEtiquetaModel()->DefinirModo(3).DefinirEtiqueta(e).salvar()) return;
    const QModelIndex i = DBGridDados->currentIndex();
    // BufDados still holds the old rows here, so the neighbour is read before reloading. Deleting
    // row 3 selects the former row 2; deleting row 0 picks the deleted ID itself, which the reload
    // does not find, so the new first row is selected.
    const int anterior = i.isValid() && i.row() > 0 ? i.row() - 1 : 0;
    FIDPosicao = anterior < BufDados->rowCount() ? BufDados->index(anterior, 0).data(Qt::EditRole).toInt() : 0;
    CarregaFila();
}

void TEtiquetaView::btnExcluirTodasClick()
{
    if (!Tools->Confirma(QStringLiteral("Limpar a fila"), QStringLiteral("Deseja realmente excluir TODAS as etiquetas da fila?")))
        return;
    if (!NovoEtiquetaModel()->excluirTodas()) return;
    FIDPosicao = 0;
    CarregaFila();
}

void TEtiquetaView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled() || QtdRegistros == 0) return;
    const TFormatoEtiqueta f = FormatoAtual();
    if (f.ID == 0) {
        Tools->Aviso(QStringLiteral("Etiquetas"), QStringLiteral("Escolha o formato da etiqueta!"));
        ComboBoxModelo->setFocus();
        return;
    }
    if (BufImpressao->rowCount() == 0) return;
    // Sheet formats go to the report, through the window's IAvisosJanela when there is one. The
    // adjustment is passed in millimetres here, while the drawn path below uses tenths through
    // Desenho.
    if (!f.Relatorio.isEmpty()) {
        if (IAvisosJanela* avisos = AvisosJanela())
            avisos->ImprimeRelatorio(f.Relatorio, BufImpressao, SpinAjusteX->value(), SpinAjusteY->value());
        else
            ImprimeRelatorio(f.Relatorio, BufImpressao, SpinAjusteX->value(), SpinAjusteY->value());
        return;
    }
    Desenho()->Imprime(f, BufImpressao, ComboBoxImpressora->currentText());
}

void TEtiquetaView::btnCalibrarClick()
{
    // HabilitaControles disables this button for report formats, so only drawn ones get past this
    // point.
    if (!btnCalibrar->isEnabled()) return;
    const TFormatoEtiqueta f = FormatoAtual();
    if (f.ID == 0) {
        Tools->Aviso(QStringLiteral("Etiquetas"), QStringLiteral("Escolha o formato da etiqueta!"));
        ComboBoxModelo->setFocus();
        return;
    }
    const QStringList linhas{QStringLiteral("Vai ser impressa UMA fileira de etiquetas com uma régua milimetrada."),
                             QStringLiteral("Leia na etiqueta impressa a que distância da borda do papel caiu o zero e ponha"),
                             QStringLiteral("essa diferença no Ajuste X / Y."), QString(), QStringLiteral("Continuar?")};
    if (!Tools->Confirma(QStringLiteral("Calibrar etiqueta"), linhas.join(QuebraMensagem))) return;
    // The ruler is printed with the current adjustment already applied.
    Desenho()->Calibra(f, ComboBoxImpressora->currentText());
}

void TEtiquetaView::btnFechaClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}

void TEtiquetaView::ComboBoxModeloChange()
{
    // Clearing the combo gives index -1, which is no format to save. A real choice is stored at
    // once, without a save button.
    if (!FPronto || ComboBoxModelo->currentIndex() < 0) return;
    Config->SetEtiquetaModelo(ComboID(ComboBoxModelo));
    HabilitaControles();
    PaintBoxPreview->update();
}

void TEtiquetaView::ComboBoxImpressoraChange()
{
    if (!FPronto) return;
    Config->SetEtiquetaImpressora(ComboBoxImpressora->currentText());
    // Refilling the papers would otherwise fire ComboBoxPapelChange and store the passing blank
    // item.
    FPronto = false;
    PreenchePapeis();
    FPronto = true;
}

void TEtiquetaView::ComboBoxPapelChange()
{
    if (!FPronto) return;
    Config->SetEtiquetaPapel(ComboBoxPapel->currentText());
    PaintBoxPreview->update();
}

void TEtiquetaView::SpinAjusteChange()
{
    if (!FPronto) return;
    // Both axes are stored whichever box changed, since the two share this handler.
    Config->SetEtiquetaAjusteX(Decimos(SpinAjusteX->value()));
    Config->SetEtiquetaAjusteY(Decimos(SpinAjusteY->value()));
    PaintBoxPreview->update();
}

void TEtiquetaView::CheckBoxAbaTopoChange()
{
    if (!FPronto) return;
    Config->SetEtiquetaAbaTopo(CheckBoxAbaTopo->isChecked());
    PaintBoxPreview->update();
}

QStringList TEtiquetaView::TextoPreview() const
{
    const TFormatoEtiqueta f = FormatoAtual();
    // Empty also when no format is chosen; the caller then has no lines to draw.
    if (f.ID == 0 || f.Relatorio.isEmpty()) return {};
    return {QStringLiteral("Folha A4 adesiva: %1 x %2 etiquetas por página.").arg(f.Colunas).arg(f.Linhas),
            QStringLiteral("A pré-visualização abre no botão Imprimir, junto com a impressora."),
            QStringLiteral("O Ajuste X / Y desloca a folha inteira.")};
}

void TEtiquetaView::PaintBoxPreviewPaint(QPainter& pintor, int largura, int altura)
{
    if (!FPronto) return;
    const TFormatoEtiqueta f = FormatoAtual();
    if (f.ID == 0) return;
    if (!f.Relatorio.isEmpty()) {
        pintor.fillRect(0, 0, largura, altura, Qt::white);
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPixelSize(14);
        pintor.setFont(fonte);
        pintor.setPen(QColor(0x80, 0x80, 0x80));
        const QStringList linhas = TextoPreview();
        const int h = pintor.fontMetrics().height();
        // Centres the block vertically: with height 160 and three lines of 16, y starts at 56 and
        // goes on to 72 and 88.
        int y = (altura - h * int(linhas.size())) / 2;
        for (const QString& l : linhas) {
            pintor.drawText(QRect(0, y, largura, h), Qt::AlignHCenter | Qt::AlignTop, l);
            y += h;
        }
        return;
    }
    TCanvasPintor canvas(&pintor);
    // Uses the same format, adjustment and BufImpressao as printing, so the preview follows what
    // would be printed.
    Desenho()->DesenhaPreview(f, BufImpressao, canvas, largura, altura);
}
