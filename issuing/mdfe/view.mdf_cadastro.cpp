// Tela de edição do MDF-e: moldura, abas, cabeçalho, início, tipo do
// emitente, gravação e saída.
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "issuing/documento/view.doc_lista.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/view.mdf_janela.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "issuing/mdfe/view.mdf_cadastro_apoio.h"
#include "platform/Currency.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>


using namespace VendasTela;
using namespace MDFCadastroTela;

namespace {

// First half of the warning titles that TituloAviso builds, as in "TMDFCadastroView - Iniciar".
const QString ClasseMDFCadastro = QStringLiteral("TMDFCadastroView");
const QString CRLF = QStringLiteral("\r\n");
const QString SegundaLinhaMemo = QStringLiteral("Ctrl + Enter quebra a linha");

// A data mínima dos controles de data: o vazio.
const QDate DataVazia(1900, 1, 1);

// Camada "Carregando" da janela principal enquanto vive; desliga em qualquer saída.
class TCarregandoMDF {
public:
    // The window pointer is tested here and again in the destructor, because the view may run
    // without a main window; in that case the object does nothing.
    explicit TCarregandoMDF(const QString& titulo)
    {
        if (JanelaMDF()) JanelaMDF()->Carregando(true, titulo);
    }
    ~TCarregandoMDF()
    {
        // A destructor that lets an exception out ends the program, and this one may already be
        // running while an exception from Iniciar unwinds the stack. Failing to hide the layer is
        // therefore swallowed.
        try {
            if (JanelaMDF()) JanelaMDF()->Carregando(false, QString());
        } catch (...) {
        }
    }
    // Copying is barred because the copy's destructor would switch the layer off while the
    // original is still meant to show it.
    TCarregandoMDF(const TCarregandoMDF&) = delete;
    TCarregandoMDF& operator=(const TCarregandoMDF&) = delete;
};

// Liga a bandeira enquanto vive.
class TBandeira {
public:
    // Keeps a reference to the caller's bool, so that bool must outlive this object. The
    // destructor writes false rather than the earlier value: two of these nested on one flag would
    // leave it off as soon as the inner one ends.
    explicit TBandeira(bool& b) : m_b(b) { m_b = true; }
    ~TBandeira() { m_b = false; }
    TBandeira(const TBandeira&) = delete;
    TBandeira& operator=(const TBandeira&) = delete;

private:
    bool& m_b;
};

// Inteiro do texto (sem espaços nas pontas); 0 quando não é inteiro.
int InteiroDoTexto(const QString& texto)
{
    bool ok = false;
    // toInt refuses empty text, separators and values beyond the int range, and all of these come
    // back as 0. " 12 " gives 12, while "1.000" and "3000000000" give 0, so a caller can't tell a
    // typed zero from invalid text.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Limita o memo ao número de caracteres.
void LimitaMemo(QPlainTextEdit* memo, int maximo)
{
    // The memo is also the context object of the connection, so the lambda goes away with it and
    // can't run on a destroyed widget. The limit is captured by value because the parameter is
    // gone by the time the signal fires.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maximo] {
        const QString t = memo->toPlainText();
        if (t.size() <= maximo) return;
        // setPlainText emits textChanged again, so this lambda is re-entered once; the text then
        // fits and the size test above returns, which ends the recursion. The cut is made at the
        // end of the text: with a limit of 2000, pasting up to 2100 characters drops the last 100,
        // wherever the paste happened.
        memo->setPlainText(t.left(maximo));
        // setPlainText sends the cursor back to the start. Without moving it to the end, the next
        // key typed at the limit would land before the first character.
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        memo->setTextCursor(c);
    });
}

} // namespace

// --- datas e horas que podem ficar vazias ----------------------------------------------------

TDataVaziaEdit::TDataVaziaEdit(QWidget* pai) : QDateEdit(pai)
{
    // Qt shows the special value text when the date equals the minimum, so the minimum itself
    // stands for "no date". Vazia, Limpa and the blank display depend on this same value; changing
    // it in one place alone breaks the others.
    setMinimumDate(DataVazia);
    setSpecialValueText(QStringLiteral(" ")); // vazia: em branco (o texto especial não pode ser "")
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    Limpa();
}

bool TDataVaziaEdit::Vazia() const
{
    // The control doesn't go below its minimum, so in practice this is an equality test.
    return date() <= DataVazia;
}

void TDataVaziaEdit::Limpa()
{
    setDate(DataVazia);
}

void TDataVaziaEdit::stepBy(int passos)
{
    // From the empty state an arrow key or wheel step jumps to today, whatever the number or
    // direction of the steps. A plain step would start from the 1900 minimum and produce a date
    // nobody wants.
    if (Vazia()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(passos);
}

void TDataVaziaEdit::keyPressEvent(QKeyEvent* evento)
{
    // Delete empties the whole date, not just the section under the cursor. Backspace keeps its
    // usual editing role while there is a date, and is absorbed when the field is already empty,
    // so it doesn't edit the blank special text.
    if (evento->key() == Qt::Key_Delete || (evento->key() == Qt::Key_Backspace && Vazia())) {
        Limpa();
        evento->accept();
        return;
    }
    QDateEdit::keyPressEvent(evento);
}

THoraVaziaEdit::THoraVaziaEdit(QWidget* pai) : QTimeEdit(pai)
{
    // Midnight is both the minimum and the empty value here, so 00:00 is displayed as blank and
    // can't be told from an hour that was not given. MontaMDF copes with it by writing 00:00 for
    // an empty hour next to a filled date.
    setMinimumTime(QTime(0, 0));
    setSpecialValueText(QStringLiteral(" ")); // vazia: em branco (o texto especial não pode ser "")
    setDisplayFormat(QStringLiteral("HH:mm"));
    Limpa();
}

bool THoraVaziaEdit::Vazia() const
{
    return time() == QTime(0, 0);
}

void THoraVaziaEdit::Limpa()
{
    setTime(QTime(0, 0));
}

void THoraVaziaEdit::keyPressEvent(QKeyEvent* evento)
{
    // Delete alone clears the hour; Backspace goes on to the normal QTimeEdit editing.
    if (evento->key() == Qt::Key_Delete) {
        Limpa();
        evento->accept();
        return;
    }
    QTimeEdit::keyPressEvent(evento);
}

// --- construção ----------------------------------------------------------------------------

TMDFCadastroView::TMDFCadastroView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("MDFCadastroView"));
    // A main window set earlier is kept; one is created here when none has been defined. It comes
    // first because the loading layer in Iniciar looks it up through JanelaMDF.
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
    auto* arranjo = new QVBoxLayout(this);
    arranjo->setContentsMargins(6, 6, 6, 6);
    arranjo->setSpacing(4);
    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("MDFs:"), QStringLiteral("btnFecha"),
                                           [this] { btnFechaClick(); }, LabelTitulo, btnFecha));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The five pages are built before anything below that walks over the controls.
    // MontaIdentificacao creates its page without a parent, and addTab is what makes it a
    // descendant of this view; the findChildren calls further down would miss its buttons and
    // combos if they ran before the tabs were added.
    TabSheetIde = MontaIdentificacao();
    TabSheetPercurso = MontaPercurso();
    TabSheetVeiculo = MontaVeiculo();
    TabSheetDocumentos = MontaDocumentos();
    TabSheetCarga = MontaCarga();
    PageControl1->addTab(TabSheetIde, QStringLiteral("Identificação"));
    PageControl1->addTab(TabSheetPercurso, QStringLiteral("Percurso"));
    PageControl1->addTab(TabSheetVeiculo, QStringLiteral("Veículo"));
    PageControl1->addTab(TabSheetDocumentos, QStringLiteral("Documentos"));
    PageControl1->addTab(TabSheetCarga, QStringLiteral("Carga e seguro"));
    PageControl1->setCurrentWidget(TabSheetIde);
    arranjo->addWidget(PageControl1, 1);

    // Nenhuma legenda cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX)
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 16);
    // The close button keeps its own caption while busy, and the save button gets a specific one
    // on the next line.
    for (TBotao* b : findChildren<TBotao*>())
        if (b != btnFecha && b != btnSalvar) b->SetTextoAguarde(QStringLiteral("Aguarde..."));
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));

    // Combos de lista: a busca pelas letras digitadas.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
        LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
    }
    // The hint table copies the control pointers when it is built, so it has to run after every
    // page has created its widgets.
    AplicaHints();
    // From here on AjustaGrades does its work. A resize that arrives during construction finds the
    // flag off and leaves the grids alone, as some of them may not exist yet.
    FPronto = true;
}

TMDFCadastroView::~TMDFCadastroView() = default;

QString TMDFCadastroView::TituloAviso(const char* rotina) const
{
    // The routine name is a plain character literal, hence the Latin-1 conversion.
    // TituloAviso("Iniciar") gives "TMDFCadastroView - Iniciar".
    return QStringLiteral("%1 - %2").arg(ClasseMDFCadastro, QString::fromLatin1(rotina));
}

bool TMDFCadastroView::ExigeMDF(const char* rotina, const QString& aviso)
{
    // FID is above zero once the manifest has a saved record, which the child lists need to hang
    // on to. On false the warning has already been shown, so the caller just has to stop.
    if (FID > 0) return true;
    Tools->Aviso(TituloAviso(rotina), aviso);
    return false;
}

int TMDFCadastroView::IDLinha(QStandardItemModel* dados, QTableView* grade)
{
    // The empty grid is answered first, so that no current row is looked up in a model without
    // rows. 0 therefore means "nothing selected" to the callers.
    if (dados->rowCount() == 0) return 0;
    return Inteiro(dados, LinhaAtual(grade), QStringLiteral("ID"));
}

QWidget* TMDFCadastroView::MontaIdentificacao()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetIde"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    auto* gIde = new QGroupBox(QStringLiteral("Identificação do MDF-e"), aba);
    auto* li = new QGridLayout(gIde);
    li->setVerticalSpacing(2);
    EditSerie = Edit(gIde, QStringLiteral("EditSerie"), 3);
    EditSerie->setMaximumWidth(70);
    // O número vai até 999999999: o campo aceita os nove dígitos.
    EditNMDF = Edit(gIde, QStringLiteral("EditNMDF"), 9);
    EditNMDF->setMaximumWidth(120);
    ComboBoxTpEmit = Combo(gIde, QStringLiteral("ComboBoxTpEmit"));
    ComboBoxUFIni = Combo(gIde, QStringLiteral("ComboBoxUFIni"));
    ComboBoxUFFim = Combo(gIde, QStringLiteral("ComboBoxUFFim"));
    dtpDhIniViagem = new TDataVaziaEdit(gIde);
    dtpDhIniViagem->setObjectName(QStringLiteral("dtpDhIniViagem"));
    dtpHoraIniViagem = new THoraVaziaEdit(gIde);
    dtpHoraIniViagem->setObjectName(QStringLiteral("dtpHoraIniViagem"));
    Campo(li, QStringLiteral("Série"), EditSerie, 0, 0);
    Campo(li, QStringLiteral("Número"), EditNMDF, 0, 1);
    Campo(li, QStringLiteral("Tipo do emitente"), ComboBoxTpEmit, 0, 2, 3);
    Campo(li, QStringLiteral("UF inicial"), ComboBoxUFIni, 1, 0);
    Campo(li, QStringLiteral("UF final"), ComboBoxUFFim, 1, 1);
    Campo(li, QStringLiteral("Início da viagem"), dtpDhIniViagem, 1, 2);
    // The hour goes straight into the grid, without a label of its own, beside the date: the two
    // controls make up a single moment, which MontaMDF joins into one value.
    li->addWidget(dtpHoraIniViagem, 3, 3);
    li->setColumnStretch(4, 1);
    arranjo->addWidget(gIde);

    auto* gANTT = new QGroupBox(QStringLiteral("ANTT"), aba);
    auto* la = new QGridLayout(gANTT);
    la->setVerticalSpacing(2);
    EditRNTRC = Edit(gANTT, QStringLiteral("EditRNTRC"), 8);
    EditCIOT = Edit(gANTT, QStringLiteral("EditCIOT"), 12);
    EditCIOTCNPJCPF = Edit(gANTT, QStringLiteral("EditCIOTCNPJCPF"), 18);
    Campo(la, QStringLiteral("RNTRC"), EditRNTRC, 0, 0);
    Campo(la, QStringLiteral("CIOT"), EditCIOT, 0, 1);
    Campo(la, QStringLiteral("CNPJ/CPF do responsável pelo CIOT"), EditCIOTCNPJCPF, 0, 2);
    la->setColumnStretch(3, 1);
    arranjo->addWidget(gANTT);

    auto* chave = new QGridLayout();
    LabelChave = new QLabel(aba);
    LabelChave->setObjectName(QStringLiteral("LabelChave"));
    // The key can be marked with the mouse and copied, but not edited.
    LabelChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont negrito = LabelChave->font();
    negrito.setBold(true);
    LabelChave->setFont(negrito);
    LabelAmbiente = new QLabel(aba);
    LabelAmbiente->setObjectName(QStringLiteral("LabelAmbiente"));
    LabelModal = new QLabel(aba);
    LabelModal->setObjectName(QStringLiteral("LabelModal"));
    chave->addWidget(new QLabel(QStringLiteral("Chave de acesso"), aba), 0, 0);
    chave->addWidget(LabelChave, 1, 0);
    chave->addWidget(new QLabel(QStringLiteral("Ambiente"), aba), 0, 1);
    chave->addWidget(LabelAmbiente, 1, 1);
    chave->addWidget(new QLabel(QStringLiteral("Modal"), aba), 0, 2);
    chave->addWidget(LabelModal, 1, 2);
    chave->setColumnStretch(0, 1);
    arranjo->addLayout(chave);

    auto* gInf = new QGroupBox(QStringLiteral("Informações adicionais"), aba);
    auto* lm = new QGridLayout(gInf);
    lm->setVerticalSpacing(2);
    MemoInfCpl = new QPlainTextEdit(gInf);
    MemoInfCpl->setObjectName(QStringLiteral("MemoInfCpl"));
    MemoInfAdFisco = new QPlainTextEdit(gInf);
    MemoInfAdFisco->setObjectName(QStringLiteral("MemoInfAdFisco"));
    for (QPlainTextEdit* m : {MemoInfCpl, MemoInfAdFisco}) {
        // Tab moves on to the next control instead of putting a tab character into the text.
        m->setTabChangesFocus(true);
        m->setMinimumHeight(60);
    }
    // QPlainTextEdit has no maximum length of its own, so the limits are imposed by LimitaMemo.
    // They must stay equal to the ones announced in the hints of AplicaHints.
    LimitaMemo(MemoInfCpl, 5000);
    LimitaMemo(MemoInfAdFisco, 2000);
    Campo(lm, QStringLiteral("Informações complementares (contribuinte)"), MemoInfCpl, 0, 0);
    Campo(lm, QStringLiteral("Informações de interesse do Fisco"), MemoInfAdFisco, 0, 1);
    btnSalvar = Botao(gInf, QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("Salvar"),
                      [this] { btnSalvarClick(); });
    lm->addWidget(btnSalvar, 1, 2, Qt::AlignBottom);
    lm->setColumnStretch(0, 3);
    lm->setColumnStretch(1, 2);
    arranjo->addWidget(gInf, 1);

    LigaTecla(EditSerie, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditSerie, &TPadraoView::PadraoNumeroExit);
    LigaTecla(EditNMDF, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(EditNMDF, &TPadraoView::PadraoNumeroExit);
    for (QLineEdit* e : {EditRNTRC, EditCIOT}) {
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
        LigaSaida(e, &TPadraoView::PadraoNumeroVazioExit);
    }
    LigaTecla(EditCIOTCNPJCPF, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(EditCIOTCNPJCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaSaida(MemoInfCpl, &TPadraoView::PadraoTextoExit);
    LigaSaida(MemoInfAdFisco, &TPadraoView::PadraoTextoExit);
    // This signal also fires when code changes the index, not just the user. Code that sets the
    // type therefore has to raise FAjustandoTpEmit first, as AjustaTpEmit and PreencheCombos do.
    connect(ComboBoxTpEmit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ComboBoxTpEmitChange(); });
    return aba;
}

void TMDFCadastroView::AplicaHints()
{
    // Most texts open with the XML path that the field feeds, followed by the format and the
    // condition for it to be sent. The municipality filters say instead that the state itself is
    // not sent.
    const QList<std::pair<QWidget*, QString>> dicas = {
        {EditSerie, QStringLiteral("ide/serie - serie do MDF-e (0 a 999)")},
        {EditNMDF, QStringLiteral("ide/nMDF - numero do MDF-e (1 a 999999999)")},
        {ComboBoxTpEmit, QStringLiteral("ide/tpEmit - 1 transportadora (so aceita CT-e 57); 2 carga propria e 3 CT-e "
                                        "globalizado (so aceitam NF-e 55)")},
        {ComboBoxUFIni, QStringLiteral("ide/UFIni - UF do inicio da viagem; obrigatoria")},
        {ComboBoxUFFim, QStringLiteral("ide/UFFim - UF do fim da viagem; obrigatoria")},
        {dtpDhIniViagem,
         QStringLiteral("ide/dhIniViagem - data do inicio da viagem; opcional, so vai ao XML quando preenchida")},
        {dtpHoraIniViagem, QStringLiteral("ide/dhIniViagem - hora do inicio da viagem; compoe a mesma tag da data")},
        {EditRNTRC, QStringLiteral("rodo/infANTT/RNTRC - registro na ANTT, 8 digitos exatos; opcional, mas o grupo "
                                   "infANTT so e gerado se ele ou o CIOT existirem")},
        {EditCIOT,
         QStringLiteral("rodo/infANTT/infCIOT/CIOT - 12 digitos; so vai ao XML junto com o CNPJ/CPF de quem o gerou")},
        {EditCIOTCNPJCPF, QStringLiteral("rodo/infANTT/infCIOT/CNPJ ou CPF - responsavel pela geracao do CIOT; sem ele "
                                         "o grupo infCIOT nao pode ser emitido")},
        {LabelChave, QStringLiteral("infMDFe/Id - chave de acesso; o Dox a monta na transmissao, ninguem digita")},
        {MemoInfCpl, QStringLiteral("infAdic/infCpl - informacoes complementares de interesse do contribuinte (ate "
                                    "5000 caracteres)") +
                         CRLF + SegundaLinhaMemo},
        {MemoInfAdFisco,
         QStringLiteral("infAdic/infAdFisco - informacoes de interesse do Fisco (ate 2000 caracteres)") + CRLF +
             SegundaLinhaMemo},
        {EditVeicCInt,
         QStringLiteral("rodo/veicTracao/cInt - codigo interno do veiculo, de uso da empresa; opcional, ate 10")},
        {EditVeicPlaca,
         QStringLiteral("rodo/veicTracao/placa - OBRIGATORIA, 7 caracteres; o traco e removido ao gravar")},
        {EditVeicRenavam,
         QStringLiteral("rodo/veicTracao/RENAVAM - opcional, mas quando preenchido vai de 9 a 11 digitos")},
        {EditVeicTara, QStringLiteral("rodo/veicTracao/tara - OBRIGATORIA, em KG (1 a 999999)")},
        {EditVeicCapKG, QStringLiteral("rodo/veicTracao/capKG - capacidade em KG; OPCIONAL no veiculo de tracao")},
        {EditVeicCapM3,
         QStringLiteral("rodo/veicTracao/capM3 - capacidade em M3; opcional, ate 3 digitos (limite do XSD)")},
        {ComboBoxVeicTpRod,
         QStringLiteral("rodo/veicTracao/tpRod - obrigatorio; o MDF-e nao aceita o 00, so de 01 a 06")},
        {ComboBoxVeicTpCar, QStringLiteral("rodo/veicTracao/tpCar - obrigatorio; aqui o 00 (nao aplicavel) e valido")},
        {ComboBoxVeicUF, QStringLiteral("rodo/veicTracao/UF - UF de licenciamento do veiculo; opcional")},
        {ComboBoxCUnid, QStringLiteral("tot/cUnid - unidade do peso bruto; o MDF-e so aceita 01 (KG) e 02 (TON), ao "
                                       "contrario do CT-e")},
        {EditQCarga,
         QStringLiteral("tot/qCarga - peso bruto total da carga, 4 casas decimais; OBRIGATORIO no XML")},
        {EditVCarga, QStringLiteral("tot/vCarga - valor total da carga, 2 casas decimais; OBRIGATORIO no XML")},
        {ComboBoxCarregaUF, QStringLiteral("filtro da lista de municipios - a UF em si NAO vai ao XML")},
        {ComboBoxCarregaXMun, QStringLiteral("ide/infMunCarrega - municipio de carregamento; grava o xMunCarrega "
                                             "(nome) e o cMunCarrega (IBGE); de 1 a 50")},
        {ComboBoxPercursoUF,
         QStringLiteral("ide/infPercurso/UFPer - UF de percurso, NA ORDEM DA VIAGEM; opcional, ate 25")},
        {EditCondutorNome,
         QStringLiteral("rodo/veicTracao/condutor/xNome - nome do condutor (2 a 60); de 1 a 10 condutores")},
        {EditCondutorCPF, QStringLiteral("rodo/veicTracao/condutor/CPF - 11 digitos; o DV e conferido pelo model")},
        {EditReboqueCInt, QStringLiteral("rodo/veicReboque/cInt - codigo interno do reboque; opcional, ate 10")},
        {EditReboquePlaca, QStringLiteral("rodo/veicReboque/placa - OBRIGATORIA, 7 caracteres")},
        {EditReboqueRenavam,
         QStringLiteral("rodo/veicReboque/RENAVAM - opcional, de 9 a 11 digitos quando preenchido")},
        {EditReboqueTara, QStringLiteral("rodo/veicReboque/tara - OBRIGATORIA, em KG (1 a 999999)")},
        {EditReboqueCapKG,
         QStringLiteral("rodo/veicReboque/capKG - OBRIGATORIA no reboque, ao contrario do veiculo de tracao")},
        {EditReboqueCapM3, QStringLiteral("rodo/veicReboque/capM3 - opcional, ate 3 digitos")},
        {ComboBoxReboqueTpCar, QStringLiteral("rodo/veicReboque/tpCar - obrigatorio; o reboque NAO tem tpRod")},
        {ComboBoxReboqueUF, QStringLiteral("rodo/veicReboque/UF - UF de licenciamento do reboque; opcional")},
        {ComboBoxDescargaUF, QStringLiteral("filtro da lista de municípios - a UF em si NAO vai ao XML")},
        {ComboBoxDescargaXMun, QStringLiteral("infDoc/infMunDescarga - municipio de descarga; grava o xMunDescarga "
                                              "(nome) e o cMunDescarga (IBGE); de 1 a 1000")},
        {EditDocChave, QStringLiteral("infMunDescarga/infNFe/chNFe ou infCTe/chCTe - chave de 44 digitos; o modelo "
                                      "(55 ou 57) sai da PROPRIA chave, nao de escolha")},
        {EditSeguroXSeg, QStringLiteral("seg/infSeg/xSeg - nome da seguradora (ate 30); no tpEmit 1 e 3 e "
                                        "OBRIGATORIO, e no 2 so vai ao XML junto com o CNPJ")},
        {EditSeguroCNPJ, QStringLiteral("seg/infSeg/CNPJ - CNPJ da seguradora; sempre pessoa juridica, e no tpEmit 2 "
                                        "sem ele a seguradora SOME do XML")},
        {EditSeguroNApol,
         QStringLiteral("seg/nApol - numero da apolice, alfanumerico de 1 a 20; ate 990 seguros")},
        {ComboBoxSeguroResp,
         QStringLiteral("seg/infResp/respSeg - 1 emitente do MDF-e; 2 contratante do transporte")},
        {EditSeguroRespDoc, QStringLiteral("seg/infResp/CNPJ ou CPF - so vai ao XML quando o responsavel e o "
                                           "CONTRATANTE (respSeg 2)")},
        {EditAverbNAver,
         QStringLiteral("seg/aver/nAver - numero da averbacao, ALFANUMERICO de 1 a 40; ate 990 por apolice")},
    };
    // Entries whose control is null are skipped, so the table doesn't require each control in it
    // to exist.
    for (const auto& [controle, dica] : dicas)
        if (controle) controle->setToolTip(dica);
    AtivaHints(this);
}

// --- início ----------------------------------------------------------------------------------

void TMDFCadastroView::PreencheCombos()
{
    // The emitter type combo, the first one filled below, tells for the whole group whether it has
    // been filled. This lets Iniciar run again without duplicating items; a combo added to this
    // method is covered by the same test.
    if (ComboBoxTpEmit->count() > 0) return;
    {
        // O primeiro item posto num combo vazio fica escolhido sozinho: não é
        // uma troca do tipo do emitente.
        TBandeira ajustando(FAjustandoTpEmit);
        PoeCodigos(ComboBoxTpEmit, {{QStringLiteral("1 - Transportadora (carga de terceiros, leva CT-e)"), 1},
                                {QStringLiteral("2 - Carga própria (o emitente é o dono da carga, leva NF-e)"), 2},
                                {QStringLiteral("3 - CT-e globalizado (leva NF-e)"), 3}});
    }
    // These codes start at 1, which lets MontaMDF treat 0 or less as "nothing chosen" and put a
    // default in its place.
    PoeCodigos(ComboBoxVeicTpRod, {{QStringLiteral("01 - Truck"), 1},
                                   {QStringLiteral("02 - Toco"), 2},
                                   {QStringLiteral("03 - Cavalo mecânico"), 3},
                                   {QStringLiteral("04 - VAN"), 4},
                                   {QStringLiteral("05 - Utilitário"), 5},
                                   {QStringLiteral("06 - Outros"), 6}});
    // Vehicle and trailer share the same body types. Here 0 is a real code, so the "above zero"
    // test used for the other combos must not be applied to these two.
    const QList<std::pair<QString, int>> carrocerias = {
        {QStringLiteral("00 - Não aplicável"), 0}, {QStringLiteral("01 - Aberta"), 1},
        {QStringLiteral("02 - Fechada/Baú"), 2},   {QStringLiteral("03 - Granelera"), 3},
        {QStringLiteral("04 - Porta Container"), 4}, {QStringLiteral("05 - Sider"), 5}};
    PoeCodigos(ComboBoxVeicTpCar, carrocerias);
    PoeCodigos(ComboBoxReboqueTpCar, carrocerias);
    // Rodado e carroceria com o texto inteiro numa tela de 1024 pontos.
    for (QComboBox* c : {ComboBoxVeicTpRod, ComboBoxVeicTpCar, ComboBoxReboqueTpCar}) ComboComItensInteiros(c);
    PoeCodigos(ComboBoxCUnid, {{QStringLiteral("01 - KG"), 1}, {QStringLiteral("02 - TON"), 2}});
    PoeCodigos(ComboBoxSeguroResp,
               {{QStringLiteral("1 - Emitente do MDF-e"), 1}, {QStringLiteral("2 - Contratante do transporte"), 2}});
}

void TMDFCadastroView::PreencheCombosUF()
{
    // Same guard as in PreencheCombos: one filled combo stands for the seven state lists and the
    // two municipality lists.
    if (ComboBoxUFIni->count() > 0) return;
    // The states are read from the database once and the same list is put in the seven combos.
    const TListaCombo ufs = TQuorDB().CarregaComboBoxUF();
    const QList<QComboBox*> combos = {ComboBoxUFIni,     ComboBoxUFFim,     ComboBoxCarregaUF, ComboBoxPercursoUF,
                                      ComboBoxVeicUF,    ComboBoxReboqueUF, ComboBoxDescargaUF};
    for (QComboBox* c : combos) PoeNoCombo(c, ufs);
    // Without a configuration the search below runs with an empty state.
    const QString uf = Config ? Config->GetUF() : QString();
    for (QComboBox* c : {ComboBoxCarregaUF, ComboBoxDescargaUF}) {
        // The state has to be selected before the municipalities are loaded, because the query
        // uses the combo's current text. Swapping the two steps would load the towns of whichever
        // state happened to be showing.
        LocalizaCombo(c, uf);
        PoeNoCombo(c == ComboBoxCarregaUF ? ComboBoxCarregaXMun : ComboBoxDescargaXMun,
                   TQuorDB().CarregaComboBoxMunicipios(c->currentText()));
    }
    // A combo selects its first item by itself when filled, so the selection is removed after
    // filling; otherwise the first state or town would look like a choice of the user. The loading
    // and unloading states are left out of this list on purpose of their role: they just filter
    // the towns and stay on the configured state.
    for (QComboBox* c : {ComboBoxUFIni, ComboBoxUFFim, ComboBoxPercursoUF, ComboBoxVeicUF, ComboBoxReboqueUF,
                         ComboBoxCarregaXMun, ComboBoxDescargaXMun})
        c->setCurrentIndex(-1);
}

void TMDFCadastroView::LimpaCampos()
{
    // Prepares the screen before Iniciar puts in the values of a new or existing manifest. It
    // relies on the combos being filled already, since SelecionaCodigo needs the items to be
    // there.
    dtpDhIniViagem->Limpa();
    dtpHoraIniViagem->Limpa();
    MostraChave(QString());
    MemoInfCpl->clear();
    MemoInfAdFisco->clear();
    for (QLineEdit* e : {EditVeicCInt, EditVeicPlaca, EditVeicRenavam, EditVeicTara, EditVeicCapKG, EditVeicCapM3,
                         EditCondutorNome, EditCondutorCPF, EditReboqueCInt, EditReboquePlaca, EditReboqueRenavam,
                         EditReboqueTara, EditReboqueCapKG, EditReboqueCapM3, EditDocChave})
        e->clear();
    for (QComboBox* c : {ComboBoxVeicUF, ComboBoxReboqueUF, ComboBoxDescargaXMun}) c->setCurrentIndex(-1);
    SelecionaCodigo(ComboBoxReboqueTpCar, 0);
    DefineCorFundo(EditDocChave, QColor());
    SelecionaCodigo(ComboBoxCUnid, 1);
    // A default Currency is zero, so the fields start as "0,0000" and "0,00", with the same number
    // of decimals that CarregaMDFExistente uses.
    EditQCarga->setText(Currency().ParaTextoBR(4, false));
    EditVCarga->setText(Currency().ParaTextoBR(2, false));
    for (QLineEdit* e : {EditSeguroXSeg, EditSeguroCNPJ, EditSeguroNApol, EditSeguroRespDoc, EditAverbNAver}) e->clear();
    SelecionaCodigo(ComboBoxSeguroResp, 1);
    // Called by hand because Qt emits no change signal when the selected code was already 1, and
    // whatever depends on the insurance responsible still has to be brought into line.
    ComboBoxSeguroRespChange();
}

void TMDFCadastroView::AjustaTpEmit(int codigo)
{
    // Selects the type without going through the check in ComboBoxTpEmitChange. FTpEmitAtual is
    // not touched here: whoever loads a manifest sets it right afterwards, and the refusal of a
    // change relies on it still holding the old type.
    TBandeira ajustando(FAjustandoTpEmit);
    SelecionaCodigo(ComboBoxTpEmit, codigo);
}

void TMDFCadastroView::Iniciar()
{
    LabelTitulo->setText(QStringLiteral("MDF-e (Modelo 58)"));
    // Lives until the end of the method, so the loading layer also goes away when a query below
    // throws.
    TCarregandoMDF carregando(QStringLiteral("Carregando o MDF-e..."));
    // The order matters: combos get their items, grids get their structure, LimpaCampos resets the
    // fields, and then the values and lists of the manifest are loaded over that.
    PreencheCombos();
    PreencheCombosUF();
    MontaGradeCarrega();
    MontaGradePercurso();
    MontaGradeCondutor();
    MontaGradeReboque();
    MontaGradeDescarga();
    MontaGradeDoc();
    MontaGradeSeguro();
    MontaGradeAverb();
    LimpaCampos();
    // Without a configuration the label shows "Homologação".
    const bool producao = Config && Config->GetNFAmbienteProducao();
    LabelAmbiente->setText(producao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    LabelModal->setText(QStringLiteral("Rodoviário"));

    // A new manifest is saved as a draft as soon as the screen opens. The child lists (towns,
    // route, drivers, trailers, documents, insurance) are tied to the manifest ID, so one is
    // needed before the user can add rows.
    if (FModo == 1) {
        const std::shared_ptr<IMDF> novo = NovoMDFModel()->novo();
        EditSerie->setText(QString::number(novo->GetSERIE()));
        EditNMDF->setText(QString::number(novo->GetNMDF()));
        EditRNTRC->setText(novo->GetRNTRC());
        AjustaTpEmit(novo->GetTPEMIT());
        // Set together with the combo; if it kept an older value, ComboBoxTpEmitChange would
        // compare the next choice with the wrong type and could go back to it.
        FTpEmitAtual = novo->GetTPEMIT();
        LocalizaTexto(ComboBoxUFIni, novo->GetUFINI());
        ComboBoxUFFim->setCurrentIndex(-1);
        SelecionaCodigo(ComboBoxVeicTpRod, novo->GetVEIC_TPROD());
        SelecionaCodigo(ComboBoxVeicTpCar, novo->GetVEIC_TPCAR());
        SelecionaCodigo(ComboBoxCUnid, novo->GetCUNID());
        try {
            // The draft is built from the fields just filled in, not from the object returned by
            // novo(), so the first save takes the same path as the later ones.
            const std::shared_ptr<IMDF> registro = MontaMDF();
            int id = 0;
            // Both the result and the ID are required before the screen takes on the new record.
            // If the save is refused, FID is left as it was and the code further down decides by
            // it which lists to load.
            if (NovoMDFController()->MDF(registro).salvar(id) && id > 0) {
                FID = id;
                // With the draft saved, the screen moves from inclusion to editing; running
                // Iniciar again would load this record instead of creating another draft.
                FModo = 2;
                // O número que o modelo reservou (pode ter andado desde a prévia).
                const int numero = NovoMDFModel()->find(id)->GetNMDF();
                EditNMDF->setText(QString::number(numero));
                LabelTitulo->setText(QStringLiteral("MDF-e (Modelo 58) nº %1 (rascunho)").arg(numero));
            }
        } catch (const std::exception& e) {
            // With FID at 0 the code below takes the branch without a manifest, and the save and
            // close buttons have nothing to write.
            FID = 0;
            Tools->Aviso(TituloAviso("Iniciar"),
                         QStringLiteral("Não foi possível iniciar o MDF-e (número não reservado): ") +
                             QString::fromUtf8(e.what()));
        }
    } else if (FModo == 2) {
        const std::shared_ptr<IMDF> m = NovoMDFModel()->find(FID);
        // find returns an object even when the record doesn't exist; the sign of "not found" is an
        // ID of 0, not a null pointer.
        if (m->GetID() != 0) {
            LabelTitulo->setText(QStringLiteral("MDF-e (Modelo 58) nº %1").arg(m->GetNMDF()));
            CarregaMDFExistente();
        } else {
            Tools->Aviso(TituloAviso("Iniciar"), QStringLiteral("MDF-e não encontrado!"));
        }
    }

    // The decision is made on FID and not on the mode, because an inclusion whose draft was not
    // saved also ends up here without a record.
    if (FID > 0) {
        CarregaListaCarrega();
        CarregaListaPercurso();
        CarregaListaCondutor();
        CarregaListaReboque();
        CarregaListaDescarga(0);
        CarregaListaSeguro(0);
    } else {
        // Sem manifesto as listas ficam vazias, com as legendas e os botões do vazio.
        CarregaListaDoc();
        CarregaListaAverb();
    }
    // The column widths are worked out again now that the grids have their columns and rows.
    AjustaGrades();
}

void TMDFCadastroView::CarregaMDFExistente()
{
    // Reads the record afresh and copies it to the fields; MontaMDF does the opposite way, so a
    // field added to one of them normally needs its pair in the other.
    const std::shared_ptr<IMDF> m = NovoMDFModel()->find(FID);
    if (m->GetID() == 0) {
        Tools->Aviso(TituloAviso("CarregaMDFExistente"), QStringLiteral("MDF-e não encontrado!"));
        return;
    }
    EditSerie->setText(QString::number(m->GetSERIE()));
    EditNMDF->setText(QString::number(m->GetNMDF()));
    // Going through AjustaTpEmit keeps the load from being taken for a change made by the user,
    // which would count documents and could show the refusal warning.
    AjustaTpEmit(m->GetTPEMIT());
    FTpEmitAtual = m->GetTPEMIT();
    LocalizaCombo(ComboBoxUFIni, m->GetUFINI());
    LocalizaCombo(ComboBoxUFFim, m->GetUFFIM());
    const QDateTime inicio = m->GetDHINIVIAGEM();
    if (inicio.isValid()) {
        dtpDhIniViagem->setDate(inicio.date());
        // Seconds are dropped, as the control shows hours and minutes: 14:35:20 becomes 14:35 and
        // is written back as 14:35:00 on the next save. A stored midnight shows as blank.
        dtpHoraIniViagem->setTime(QTime(inicio.time().hour(), inicio.time().minute()));
    } else {
        dtpDhIniViagem->Limpa();
        dtpHoraIniViagem->Limpa();
    }
    EditRNTRC->setText(m->GetRNTRC());
    EditCIOT->setText(m->GetCIOT());
    EditCIOTCNPJCPF->setText(Tools->FormataCNPJCPF(m->GetCIOT_CNPJCPF()));
    EditVeicCInt->setText(m->GetVEIC_CINT());
    EditVeicPlaca->setText(m->GetVEIC_PLACA());
    EditVeicRenavam->setText(m->GetVEIC_RENAVAM());
    const QList<std::pair<QLineEdit*, int>> inteiros = {
        {EditVeicTara, m->GetVEIC_TARA()}, {EditVeicCapKG, m->GetVEIC_CAP_KG()}, {EditVeicCapM3, m->GetVEIC_CAP_M3()}};
    // Zero is shown as an empty field, and InteiroDoTexto turns the empty field back into 0 on
    // saving, so the round trip doesn't change the value.
    for (const auto& [edit, valor] : inteiros) edit->setText(valor != 0 ? QString::number(valor) : QString());
    SelecionaCodigo(ComboBoxVeicTpRod, m->GetVEIC_TPROD());
    SelecionaCodigo(ComboBoxVeicTpCar, m->GetVEIC_TPCAR());
    LocalizaTexto(ComboBoxVeicUF, m->GetVEIC_UF());
    MostraChave(m->GetCHAVE());
    // Must stay paired with QuebrasParaBarras in MontaMDF: the record holds the line breaks in
    // another form, and using one conversion without the other would alter the text at each save.
    MemoInfCpl->setPlainText(Tools->BarrasParaQuebras(m->GetINFCPL()));
    MemoInfAdFisco->setPlainText(Tools->BarrasParaQuebras(m->GetINFADFISCO()));
    SelecionaCodigo(ComboBoxCUnid, m->GetCUNID());
    EditQCarga->setText(m->GetQCARGA().ParaTextoBR(4, false));
    EditVCarga->setText(m->GetVCARGA().ParaTextoBR(2, false));
}

std::shared_ptr<IMDF> TMDFCadastroView::MontaMDF()
{
    const std::shared_ptr<IMDFModel> model = NovoMDFModel();
    // An existing manifest starts from its saved record, so what this screen doesn't edit, such as
    // the access key, keeps its value. The method just fills the object; writing it is up to the
    // caller.
    std::shared_ptr<IMDF> m = FID >= 1 ? model->find(FID) : model->novo();
    m->SetID(FID);
    m->SetMODELO(58);
    // The series has at most three digits, so 999 is the highest value and the narrowing to 16
    // bits loses nothing.
    m->SetSERIE(int16_t(InteiroDoTexto(EditSerie->text())));
    m->SetNMDF(InteiroDoTexto(EditNMDF->text()));
    const int tpEmit = CodigoCombo(ComboBoxTpEmit);
    // With no type selected the manifest is written as 2, own cargo.
    m->SetTPEMIT(int16_t(tpEmit > 0 ? tpEmit : 2));
    m->SetUFINI(ComboBoxUFIni->currentText());
    m->SetUFFIM(ComboBoxUFFim->currentText());
    // The date decides: without it the start of the trip is written as null, even if an hour was
    // filled in. With the date 10/05 and no hour, the value becomes 10/05 at 00:00.
    if (dtpDhIniViagem->Vazia())
        m->SetDHINIVIAGEM(QDateTime());
    else
        m->SetDHINIVIAGEM(QDateTime(dtpDhIniViagem->date(),
                                    dtpHoraIniViagem->Vazia() ? QTime(0, 0) : dtpHoraIniViagem->time()));
    m->SetRNTRC(EditRNTRC->text());
    m->SetCIOT(EditCIOT->text());
    m->SetCIOT_CNPJCPF(EditCIOTCNPJCPF->text());
    m->SetVEIC_CINT(EditVeicCInt->text());
    m->SetVEIC_PLACA(EditVeicPlaca->text());
    m->SetVEIC_RENAVAM(EditVeicRenavam->text());
    m->SetVEIC_TARA(InteiroDoTexto(EditVeicTara->text()));
    m->SetVEIC_CAP_KG(InteiroDoTexto(EditVeicCapKG->text()));
    m->SetVEIC_CAP_M3(int16_t(InteiroDoTexto(EditVeicCapM3->text())));
    const int tpRod = CodigoCombo(ComboBoxVeicTpRod);
    // With nothing selected the wheel type falls back to 1, since 0 is not one of its codes. The
    // body type on the next line goes through unchanged, because there 0 means "not applicable".
    m->SetVEIC_TPROD(int16_t(tpRod > 0 ? tpRod : 1));
    m->SetVEIC_TPCAR(int16_t(CodigoCombo(ComboBoxVeicTpCar)));
    m->SetVEIC_UF(ComboBoxVeicUF->currentText());
    const int cUnid = CodigoCombo(ComboBoxCUnid);
    // With no unit selected, kilograms (1) is written.
    m->SetCUNID(int16_t(cUnid > 0 ? cUnid : 1));
    // Números sem milhar e com a vírgula decimal; o que não é número vale 0.
    m->SetQCARGA(LeValor(EditQCarga->text().trimmed()).ArredondaCasas(4));
    m->SetVCARGA(LeValor(EditVCarga->text().trimmed()).ArredondaCasas(4));
    m->SetINFCPL(Tools->QuebrasParaBarras(MemoInfCpl->toPlainText()));
    m->SetINFADFISCO(Tools->QuebrasParaBarras(MemoInfAdFisco->toPlainText()));
    return m;
}

void TMDFCadastroView::MostraChave(const QString& chave)
{
    // A blank key, or one made of spaces, is replaced by the explanatory text. The label is for
    // display: MontaMDF doesn't read it, so this sentence can't end up in the record.
    LabelChave->setText(chave.trimmed().isEmpty() ? QStringLiteral("(ainda não transmitido — a chave nasce na autorização)")
                                                  : chave.trimmed());
}

// --- tipo do emitente ------------------------------------------------------------------------

void TMDFCadastroView::ComboBoxTpEmitChange()
{
    // Changes made by code end here; what follows is meant for a choice made by the user.
    if (FAjustandoTpEmit) return;
    const int novo = CodigoCombo(ComboBoxTpEmit);
    // Having no selection, or choosing again the type already in force, requires no check.
    if (novo <= 0 || novo == FTpEmitAtual) return;
    QString frase;
    // Without a saved manifest there are no document keys to count, so the change is accepted
    // directly.
    if (FID > 0) {
        const std::shared_ptr<IMDFDescDocModel> docs = NovoMDFDescDocModel();
        // Type 1 takes CT-e, so existing NF-e keys (55) stand in the way; types 2 and 3 take NF-e,
        // so CT-e keys (57) do. Going from 2 to 1 with three NF-e keys gives n = 3 and is refused,
        // while going from 2 to 3 with the same keys finds no 57 and passes.
        if (novo == 1) {
            const int n = docs->contaPorModelo(FID, 55);
            if (n > 0) frase = QStringLiteral("%1 chave(s) de NF-e (modelo 55)").arg(n);
        } else {
            const int n = docs->contaPorModelo(FID, 57);
            if (n > 0) frase = QStringLiteral("%1 chave(s) de CT-e (modelo 57)").arg(n);
        }
    }
    if (frase.isEmpty()) {
        // The new type becomes the reference for the next change. It reaches the record when the
        // manifest is next saved.
        FTpEmitAtual = novo;
        return;
    }
    Tools->Aviso(QStringLiteral("Tipo do emitente"),
                 QStringLiteral("Este MDF-e já tem ") + frase + QStringLiteral(" lançada(s).") + CRLF + CRLF +
                     QStringLiteral("O tipo do emitente escolhido não aceita esse modelo de documento e a SEFAZ") +
                     CRLF + QStringLiteral("rejeitaria o manifesto. Exclua as chaves antes de trocar o tipo."));
    // FTpEmitAtual still holds the type from before the change, so the combo goes back to it;
    // AjustaTpEmit keeps this return from calling the check again.
    AjustaTpEmit(FTpEmitAtual);
}

void TMDFCadastroView::EditPlacaExit(QObject* sender)
{
    // The field to clean is whichever one raised the event, so one handler can serve several plate
    // fields. A sender that is not a line edit gives a null cast and is ignored.
    if (auto* e = qobject_cast<QLineEdit*>(sender)) e->setText(Tools->LimpaPlaca(e->text()));
}

// --- gravação e saída ------------------------------------------------------------------------

void TMDFCadastroView::btnSalvarClick()
{
    // Without a saved draft there is no record to update, so the button does nothing.
    if (FID <= 0) return;
    // If the save is refused the screen stays open with what was typed, so the user can correct
    // it; the list is opened after a successful save.
    if (!NovoMDFController()->Modo(2).ID(FID).MDF(MontaMDF()).salvar()) return;
    NovoMDFController()->AbreLista();
}

void TMDFCadastroView::btnFechaClick()
{
    if (FID > 0) {
        // Só um manifesto que ainda se edita (rascunho ou rejeitado) é gravado
        // na saída: fechar um autorizado, cancelado ou encerrado não tem o que
        // gravar e não deve avisar que ele não pode mais ser alterado.
        const std::shared_ptr<IMDF> gravado = NovoMDFModel()->find(FID);
        // The situation comes from the record just read, not from the moment the screen was
        // opened, as it may have changed since then.
        const int situacao = gravado->GetSITUACAO();
        // The ID test covers a manifest that no longer exists: find gives back an object with ID
        // 0, and there is nothing to update.
        if (gravado->GetID() > 0 && (situacao == smRascunho || situacao == smRejeitado))
            NovoMDFController()->Modo(2).ID(FID).MDF(MontaMDF()).salvar();
    }
    // Unlike btnSalvarClick, the result of the save is not consulted here: a refusal doesn't keep
    // the user on the screen, and the list opens anyway.
    NovoMDFController()->AbreLista();
}

// --- medidas ---------------------------------------------------------------------------------

void TMDFCadastroView::resizeEvent(QResizeEvent* evento)
{
    // The base class handles the event first; the grid widths are then computed from the
    // viewports.
    TPadraoView::resizeEvent(evento);
    AjustaGrades();
}

void TMDFCadastroView::AjustaGrades()
{
    // Resize events can arrive before the constructor has finished, when the grid pointers are not
    // ready to be used.
    if (!FPronto) return;
    // Pairs each grid with its column description. A new grid has to be added here too, or its
    // columns won't follow the size of the window.
    const struct {
        QTableView* grade;
        const QList<TColunaGrade>& colunas;
    } grades[] = {
        {DBGridCarrega, ColunasCarrega()},   {DBGridPercurso, ColunasPercurso()}, {DBGridCondutor, ColunasCondutor()},
        {DBGridReboque, ColunasReboque()},   {DBGridDescarga, ColunasDescarga()}, {DBGridDoc, ColunasDoc()},
        {DBGridSeguro, ColunasSeguro()},     {DBGridAverb, ColunasAverb()},
    };
    for (const auto& [grade, colunas] : grades) {
        int fixas = 0;
        for (const auto& c : colunas) fixas += c.Largura;
        // What is left of the viewport after the fixed widths, less a margin of 2 pixels, is
        // handed over for sharing, with a floor of 80. With 600 pixels and 420 fixed, 178 are
        // left; with 450, the 28 left become 80, and the columns may then be wider than the
        // viewport.
        AjustaLarguras(grade, colunas, std::max(80, grade->viewport()->width() - fixas - 2));
    }
}
