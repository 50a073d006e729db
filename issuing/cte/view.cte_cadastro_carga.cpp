// Tela de edição do CT-e: carga e as suas quantidades, NF-e transportadas,
// documentos anteriores (papel ou CT-e) e o serviço do CT-e OS (passageiros,
// registro do emitente, veículo e fretamento).
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "issuing/cte/dbo.cte.h"
#include "issuing/cte/model.cte_doc_ant.h"
#include "issuing/cte/model.cte_filhos.h"
#include "issuing/cte/view.cte_cadastro.h"
#include "issuing/cte/view.cte_cadastro_apoio.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"
#include "masterdata/view.cliente_cadastro.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace CTCadastroTela;

namespace {

using VendasTela::TColunaGrade;

// The field names in the first position must match the columns of the model that fills the grid.
// MontaCarga, ConfiguraGradeCarga and CarregaCarga take this same list, so a column changed here
// changes in all three. TPMED is also read by name in btnCargaExcluirClick for the confirmation
// text.
const QList<TColunaGrade>& ColunasCarga()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), QString(), 40, true},
        {QStringLiteral("UNIDADE"), QStringLiteral("Unidade"), QString(), 120, true},
        {QStringLiteral("TPMED"), QStringLiteral("Tipo da medida"), QString(), 0, false},
        {QStringLiteral("QCARGA"), QStringLiteral("Quantidade"), QStringLiteral("#,##0.0000"), 130, false},
    };
    return colunas;
}

// CHAVE is also what btnDocExcluirClick shows as the label of the row to remove. The ID that
// RemoveLinha needs is not listed here; it comes from the data behind the grid.
const QList<TColunaGrade>& ColunasDoc()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), QString(), 40, true},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave de acesso da NF-e"), QString(), 0, false},
        {QStringLiteral("PIN"), QStringLiteral("PIN SUFRAMA"), QString(), 100, true},
        {QStringLiteral("DPREV"), QStringLiteral("Entrega prevista"), QString(), 120, true},
    };
    return colunas;
}

// One list serves both paper and electronic documents: TIPO_DESCR tells the form apart and
// DOCUMENTO identifies the row. DOCUMENTO is also the label used by btnDocAntExcluirClick, so
// renaming it here alone would part the grid from the confirmation text.
const QList<TColunaGrade>& ColunasDocAnt()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("SEQ"), QStringLiteral("N"), QString(), 40, true},
        {QStringLiteral("EMIT_XNOME"), QStringLiteral("Emitente"), QString(), 0, false},
        {QStringLiteral("EMIT_UF"), QStringLiteral("UF"), QString(), 45, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Forma"), QString(), 90, true},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), QString(), 0, false},
        {QStringLiteral("DEMI"), QStringLiteral("Emissão"), QString(), 100, true},
    };
    return colunas;
}

// Creates a right-aligned box for a number. The limit counts typed characters, so the decimal
// comma and any separators use up part of it. No key filter or exit formatting is attached here;
// the method that builds the tab connects them.
QLineEdit* EditValorCarga(QWidget* pai, const QString& nome, int tamanho)
{
    QLineEdit* e = Edit(pai, nome);
    e->setMaxLength(tamanho);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// As EditValorCarga, but left-aligned. The limit is on what the user can type or paste, in
// characters.
QLineEdit* EditTexto(QWidget* pai, const QString& nome, int tamanho)
{
    QLineEdit* e = Edit(pai, nome);
    e->setMaxLength(tamanho);
    return e;
}

// Cor da caixa de uma chave de acesso: padrão vazia, verde válida, vermelha inválida.
void ColoreChave(QLineEdit* edit)
{
    const auto dox = NovoDoxTools();
    // The text is replaced by the extracted key before it is checked, so the colour refers to
    // exactly what the box shows and what the Add button will later send.
    edit->setText(dox->ExtraiChave(edit->text()));
    if (edit->text().trimmed().isEmpty())
        DefineCorFundo(edit, QColor());
    else
        DefineCorFundo(edit, dox->ValidaChave(edit->text(), false) ? CorCampoValido : CorCampoInvalido);
}

} // namespace

// --- montagem ---------------------------------------------------------------------------------

QWidget* TCTCadastroView::MontaCarga()
{
    // The tab is created without a parent, so whoever calls this method must place it in a
    // container that takes ownership. The widgets below belong to the tab or its groups and go
    // with it.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetCarga"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxCarga = new QGroupBox(QStringLiteral("Carga"), aba);
    GroupBoxCarga->setObjectName(QStringLiteral("GroupBoxCarga"));
    auto* gc = GradeGrupo(GroupBoxCarga);
    EditVCarga = EditValorCarga(GroupBoxCarga, QStringLiteral("EditVCarga"), 18);
    EditProPred = EditTexto(GroupBoxCarga, QStringLiteral("EditProPred"), 60);
    EditXOutCat = EditTexto(GroupBoxCarga, QStringLiteral("EditXOutCat"), 30);
    EditVCargaAverb = EditValorCarga(GroupBoxCarga, QStringLiteral("EditVCargaAverb"), 18);
    Campo(gc, 0, 0, QStringLiteral("Valor da Carga"), EditVCarga);
    Campo(gc, 0, 1, QStringLiteral("Produto predominante"), EditProPred);
    Campo(gc, 0, 2, QStringLiteral("Outras características"), EditXOutCat);
    Campo(gc, 0, 3, QStringLiteral("Valor p/ averbação"), EditVCargaAverb);
    gc->setColumnStretch(1, 3);
    gc->setColumnStretch(2, 2);
    arranjo->addWidget(GroupBoxCarga);

    GroupBoxQuantidades = new QGroupBox(QStringLiteral("Quantidades da carga"), aba);
    GroupBoxQuantidades->setObjectName(QStringLiteral("GroupBoxQuantidades"));
    auto* lq = new QVBoxLayout(GroupBoxQuantidades);
    // The data model belongs to the view, not to the tab, because the Configura and Carrega
    // methods and the delete button keep using it through the member pointer.
    BufCarga = new QStandardItemModel(this);
    DBGridCarga = VendasTela::Grade(GroupBoxQuantidades, BufCarga);
    DBGridCarga->setObjectName(QStringLiteral("DBGridCarga"));
    NFCadastroTela::ConfiguraGrade(DBGridCarga, ColunasCarga());
    lq->addWidget(DBGridCarga, 1);
    auto* linha = new QGridLayout();
    ComboBoxCUnid = Combo(GroupBoxQuantidades, QStringLiteral("ComboBoxCUnid"));
    EditTpMed = EditTexto(GroupBoxQuantidades, QStringLiteral("EditTpMed"), 20);
    EditQCarga = EditValorCarga(GroupBoxQuantidades, QStringLiteral("EditQCarga"), 18);
    btnCargaAdicionar = VendasTela::Botao(GroupBoxQuantidades, QStringLiteral("btnCargaAdicionar"),
                                          QStringLiteral("Adicionar"), QStringLiteral("Adicionar"),
                                          [this] { btnCargaAdicionarClick(); });
    btnCargaExcluir = VendasTela::Botao(GroupBoxQuantidades, QStringLiteral("btnCargaExcluir"), QStringLiteral("Excluir"),
                                        QStringLiteral("Excluir"), [this] { btnCargaExcluirClick(); });
    Campo(linha, 0, 0, QStringLiteral("Unidade"), ComboBoxCUnid);
    Campo(linha, 0, 1, QStringLiteral("Tipo da Medida"), EditTpMed);
    Campo(linha, 0, 2, QStringLiteral("Quantidade"), EditQCarga);
    // Campo puts the caption of logical row 0 in grid row 0 and its field in grid row 1 (0 * 2 +
    // 1). The buttons go straight into row 1 so that they line up with the boxes and not with the
    // captions.
    linha->addWidget(btnCargaAdicionar, 1, 3);
    linha->addWidget(btnCargaExcluir, 1, 4);
    linha->setColumnStretch(1, 2);
    lq->addLayout(linha);
    arranjo->addWidget(GroupBoxQuantidades, 1);

    // The two money boxes share the same exit and key handlers. EditQCarga is left out because its
    // quantity has four decimal places and needs another exit handler.
    for (QLineEdit* e : {EditVCarga, EditVCargaAverb}) {
        LigaSaida(e, &TPadraoView::PadraoValorExit);
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
    }
    for (QLineEdit* e : {EditProPred, EditXOutCat, EditTpMed}) LigaSaida(e, &TPadraoView::PadraoTextoExit);
    // Matches the four places with which btnCargaAdicionarClick rewrites the box and the
    // "#,##0.0000" format of the QCARGA column. Changing the precision means changing all three.
    LigaSaida(EditQCarga, &TPadraoView::PadraoValor4Exit);
    LigaTecla(EditQCarga, &TPadraoView::PadraoValorKeyPress);
    return aba;
}

// Builds the tab with the grid of transported NF-e and the row of boxes that feeds it. It only
// creates and connects; the rows arrive later through CarregaDoc, and the boxes are read by
// btnDocAdicionarClick.
QWidget* TCTCadastroView::MontaDocumentos()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDocumentos"));
    auto* arranjo = new QVBoxLayout(aba);
    GroupBoxDocumentos = new QGroupBox(QStringLiteral("Documentos transportados (NF-e)"), aba);
    GroupBoxDocumentos->setObjectName(QStringLiteral("GroupBoxDocumentos"));
    auto* ld = new QVBoxLayout(GroupBoxDocumentos);
    BufDoc = new QStandardItemModel(this);
    DBGridDoc = VendasTela::Grade(GroupBoxDocumentos, BufDoc);
    DBGridDoc->setObjectName(QStringLiteral("DBGridDoc"));
    NFCadastroTela::ConfiguraGrade(DBGridDoc, ColunasDoc());
    ld->addWidget(DBGridDoc, 1);
    auto* linha = new QGridLayout();
    // An access key has 44 digits. The larger limit leaves room for a key pasted with spaces or
    // punctuation, which EditDocChaveExit then reduces; a limit of 44 would cut such a key before
    // it could be extracted.
    EditDocChave = EditTexto(GroupBoxDocumentos, QStringLiteral("EditDocChave"), 60);
    EditDocPIN = EditTexto(GroupBoxDocumentos, QStringLiteral("EditDocPIN"), 9);
    // This date may stay empty, which is why the optional date widget is used;
    // btnDocAdicionarClick empties it again by setting a null QDate.
    dtpDocDPrev = new TDataOpcional(GroupBoxDocumentos);
    dtpDocDPrev->setObjectName(QStringLiteral("dtpDocDPrev"));
    btnDocAdicionar = VendasTela::Botao(GroupBoxDocumentos, QStringLiteral("btnDocAdicionar"),
                                        QStringLiteral("Adicionar"), QStringLiteral("Adicionar"),
                                        [this] { btnDocAdicionarClick(); });
    btnDocExcluir = VendasTela::Botao(GroupBoxDocumentos, QStringLiteral("btnDocExcluir"), QStringLiteral("Excluir"),
                                      QStringLiteral("Excluir"), [this] { btnDocExcluirClick(); });
    Campo(linha, 0, 0, QStringLiteral("Chave de acesso da NF-e"), EditDocChave);
    Campo(linha, 0, 1, QStringLiteral("PIN SUFRAMA"), EditDocPIN);
    Campo(linha, 0, 2, QStringLiteral("Entrega prevista"), dtpDocDPrev);
    linha->addWidget(btnDocAdicionar, 1, 3);
    linha->addWidget(btnDocExcluir, 1, 4);
    linha->setColumnStretch(0, 4);
    ld->addLayout(linha);
    arranjo->addWidget(GroupBoxDocumentos, 1);

    ::LigaSaida(EditDocChave, [this](QObject*) { EditDocChaveExit(); });
    LigaTecla(EditDocChave, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(EditDocPIN, &TPadraoView::PadraoNumeroVazioExit);
    LigaTecla(EditDocPIN, &TPadraoView::PadraoNumeroKeyPress);
    return aba;
}

// Builds the tab for earlier documents: one issuer group shared by both forms, the choice of form,
// one group for paper and one for the CT-e key, and the list. Neither radio is marked here and
// neither group is disabled; that is left to DefineTipoDocAnt and AtualizaTipoDocAnt.
QWidget* TCTCadastroView::MontaDocAnt()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDocAnt"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(2);

    GroupBoxDocAntEmit = new QGroupBox(QStringLiteral("Emitente do documento anterior"), aba);
    GroupBoxDocAntEmit->setObjectName(QStringLiteral("GroupBoxDocAntEmit"));
    auto* ge = GradeGrupo(GroupBoxDocAntEmit);
    btnBuscaDocAntCliente = VendasTela::Botao(GroupBoxDocAntEmit, QStringLiteral("btnBuscaDocAntCliente"),
                                              QStringLiteral("Buscar"), QStringLiteral("Buscar Cliente"),
                                              [this] { btnBuscaDocAntClienteClick(); });
    btnLimparDocAnt = VendasTela::Botao(GroupBoxDocAntEmit, QStringLiteral("btnLimparDocAnt"), QStringLiteral("Limpar"),
                                        QStringLiteral("Limpar Emitente"), [this] { btnLimparDocAntClick(); });
    for (TBotao* b : {btnBuscaDocAntCliente, btnLimparDocAnt}) b->setMinimumHeight(24);
    EditDocAntCNPJCPF = EditTexto(GroupBoxDocAntEmit, QStringLiteral("EditDocAntCNPJCPF"), 20);
    EditDocAntIE = EditTexto(GroupBoxDocAntEmit, QStringLiteral("EditDocAntIE"), 20);
    ComboBoxDocAntUF = Combo(GroupBoxDocAntEmit, QStringLiteral("ComboBoxDocAntUF"));
    EditDocAntXNome = EditTexto(GroupBoxDocAntEmit, QStringLiteral("EditDocAntXNome"), 60);
    auto* botoes = new QHBoxLayout();
    botoes->addWidget(btnBuscaDocAntCliente);
    botoes->addWidget(btnLimparDocAnt);
    // Grid row 1 is the field row of logical row 0 in Campo, so the two buttons sit beside the
    // issuer's boxes. Columns 1 to 4 are then used by the captions and fields.
    ge->addLayout(botoes, 1, 0);
    Campo(ge, 0, 1, QStringLiteral("CNPJ / CPF"), EditDocAntCNPJCPF);
    Campo(ge, 0, 2, QStringLiteral("IE"), EditDocAntIE);
    Campo(ge, 0, 3, QStringLiteral("UF"), ComboBoxDocAntUF);
    Campo(ge, 0, 4, QStringLiteral("Nome / Razão"), EditDocAntXNome);
    ge->setColumnStretch(4, 3);
    arranjo->addWidget(GroupBoxDocAntEmit);

    auto* linha = new QHBoxLayout();
    RadioGroupDocAntTipo = new QGroupBox(QStringLiteral("Forma do documento"), aba);
    RadioGroupDocAntTipo->setObjectName(QStringLiteral("RadioGroupDocAntTipo"));
    auto* lt = new QVBoxLayout(RadioGroupDocAntTipo);
    RadioDocAntPapel = new QRadioButton(QStringLiteral("Papel"), RadioGroupDocAntTipo);
    RadioDocAntPapel->setObjectName(QStringLiteral("RadioDocAntPapel"));
    RadioDocAntEletronico = new QRadioButton(QStringLiteral("Eletrônico"), RadioGroupDocAntTipo);
    RadioDocAntEletronico->setObjectName(QStringLiteral("RadioDocAntEletronico"));
    // The group numbers follow TipoDocAnt and DefineTipoDocAnt: 0 is paper and 1 is electronic.
    // Keep the three in step if a form is added.
    FGrupoDocAntTipo = new QButtonGroup(this);
    FGrupoDocAntTipo->addButton(RadioDocAntPapel, 0);
    FGrupoDocAntTipo->addButton(RadioDocAntEletronico, 1);
    lt->addWidget(RadioDocAntPapel);
    lt->addWidget(RadioDocAntEletronico);
    linha->addWidget(RadioGroupDocAntTipo);

    GroupBoxDocAntPapel = new QGroupBox(QStringLiteral("Documento em papel"), aba);
    GroupBoxDocAntPapel->setObjectName(QStringLiteral("GroupBoxDocAntPapel"));
    auto* gp = GradeGrupo(GroupBoxDocAntPapel);
    ComboBoxDocAntTpDoc = Combo(GroupBoxDocAntPapel, QStringLiteral("ComboBoxDocAntTpDoc"));
    EditDocAntSerie = EditTexto(GroupBoxDocAntPapel, QStringLiteral("EditDocAntSerie"), 3);
    EditDocAntSubser = EditTexto(GroupBoxDocAntPapel, QStringLiteral("EditDocAntSubser"), 2);
    EditDocAntNDoc = EditTexto(GroupBoxDocAntPapel, QStringLiteral("EditDocAntNDoc"), 30);
    dtpDocAntDEmi = new TDataOpcional(GroupBoxDocAntPapel);
    dtpDocAntDEmi->setObjectName(QStringLiteral("dtpDocAntDEmi"));
    // The document type spans four columns because the next logical row holds four boxes: series,
    // subseries, number and issue date.
    Campo(gp, 0, 0, QStringLiteral("Tipo do documento"), ComboBoxDocAntTpDoc, 4);
    Campo(gp, 1, 0, QStringLiteral("Série"), EditDocAntSerie);
    Campo(gp, 1, 1, QStringLiteral("Subsérie"), EditDocAntSubser);
    Campo(gp, 1, 2, QStringLiteral("Número"), EditDocAntNDoc);
    Campo(gp, 1, 3, QStringLiteral("Emissão"), dtpDocAntDEmi);
    gp->setColumnStretch(2, 3);
    linha->addWidget(GroupBoxDocAntPapel, 3);

    GroupBoxDocAntEle = new QGroupBox(QStringLiteral("CT-e anterior (eletrônico)"), aba);
    GroupBoxDocAntEle->setObjectName(QStringLiteral("GroupBoxDocAntEle"));
    auto* gl = GradeGrupo(GroupBoxDocAntEle);
    EditDocAntChCTe = EditTexto(GroupBoxDocAntEle, QStringLiteral("EditDocAntChCTe"), 60);
    Campo(gl, 0, 0, QStringLiteral("Chave de acesso do CT-e"), EditDocAntChCTe);
    // The key's caption and field take grid rows 0 and 1. Giving the stretch to the empty row 2
    // sends spare height below them, so the pair stays at the top while the taller paper group
    // sits alongside.
    gl->setRowStretch(2, 1);
    linha->addWidget(GroupBoxDocAntEle, 2);
    arranjo->addLayout(linha);

    GroupBoxDocAntLista = new QGroupBox(QStringLiteral("Documentos anteriores deste CT-e"), aba);
    GroupBoxDocAntLista->setObjectName(QStringLiteral("GroupBoxDocAntLista"));
    auto* ll = new QVBoxLayout(GroupBoxDocAntLista);
    BufDocAnt = new QStandardItemModel(this);
    DBGridDocAnt = VendasTela::Grade(GroupBoxDocAntLista, BufDocAnt);
    DBGridDocAnt->setObjectName(QStringLiteral("DBGridDocAnt"));
    NFCadastroTela::ConfiguraGrade(DBGridDocAnt, ColunasDocAnt());
    ll->addWidget(DBGridDocAnt, 1);
    auto* lb = new QHBoxLayout();
    btnDocAntAdicionar = VendasTela::Botao(GroupBoxDocAntLista, QStringLiteral("btnDocAntAdicionar"),
                                           QStringLiteral("Adicionar"), QStringLiteral("Adicionar"),
                                           [this] { btnDocAntAdicionarClick(); });
    btnDocAntExcluir = VendasTela::Botao(GroupBoxDocAntLista, QStringLiteral("btnDocAntExcluir"),
                                         QStringLiteral("Excluir"), QStringLiteral("Excluir"),
                                         [this] { btnDocAntExcluirClick(); });
    lb->addStretch(1);
    lb->addWidget(btnDocAntAdicionar);
    lb->addWidget(btnDocAntExcluir);
    ll->addLayout(lb);
    arranjo->addWidget(GroupBoxDocAntLista, 1);

    // A ordem do Tab segue a da tela: emitente, forma, papel, chave e a lista.
    setTabOrder(btnBuscaDocAntCliente, btnLimparDocAnt);
    // The calls form a chain in which the second widget of one pair is the first of the next. To
    // insert a box, replace one pair with two. The groups after the issuer have no explicit pairs
    // and follow the order in which their widgets were created.
    setTabOrder(btnLimparDocAnt, EditDocAntCNPJCPF);
    setTabOrder(EditDocAntCNPJCPF, EditDocAntIE);
    setTabOrder(EditDocAntIE, ComboBoxDocAntUF);
    setTabOrder(ComboBoxDocAntUF, EditDocAntXNome);

    LigaSaida(EditDocAntCNPJCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaTecla(EditDocAntCNPJCPF, &TPadraoView::PadraoDocKeyPress);
    ::LigaSaida(EditDocAntIE, [this](QObject*) { EditDocAntIEExit(); });
    ::LigaSaida(ComboBoxDocAntUF, [this](QObject*) { ComboBoxDocAntUFExit(); });
    for (QLineEdit* e : {EditDocAntXNome, EditDocAntSerie, EditDocAntSubser, EditDocAntNDoc})
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
    ::LigaSaida(EditDocAntChCTe, [this](QObject*) { EditDocAntChCTeExit(); });
    LigaTecla(EditDocAntChCTe, &TPadraoView::PadraoDocKeyPress);
    // Clicking the radio that is already marked also arrives here, which does no harm because the
    // handler only reapplies the state of the two groups.
    connect(FGrupoDocAntTipo, &QButtonGroup::idClicked, this, [this] { RadioGroupDocAntTipoClick(); });
    // As setas também trocam a forma (o botão marcado muda sem clique).
    connect(FGrupoDocAntTipo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        // A change of form emits this signal twice, once for the radio that was unmarked and once
        // for the one now marked; the test keeps the second. A mouse click that changes the form
        // runs the handler through idClicked as well, and the repeat gives the same result. Calls
        // to setChecked from code also pass through here.
        if (marcado) RadioGroupDocAntTipoClick();
    });
    return aba;
}

// Builds the service tab. It shares its name with the overload further down, which takes an ICT
// and copies the boxes into it; this one takes nothing and returns the widget.
QWidget* TCTCadastroView::MontaServico()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetServico"));
    auto* arranjo = new QVBoxLayout(aba);

    GroupBoxInfServico = new QGroupBox(QStringLiteral("Prestação do serviço"), aba);
    GroupBoxInfServico->setObjectName(QStringLiteral("GroupBoxInfServico"));
    auto* gs = GradeGrupo(GroupBoxInfServico);
    EditXDescServ = EditTexto(GroupBoxInfServico, QStringLiteral("EditXDescServ"), 30);
    EditServQCarga = EditValorCarga(GroupBoxInfServico, QStringLiteral("EditServQCarga"), 18);
    Campo(gs, 0, 0, QStringLiteral("Descrição do serviço"), EditXDescServ);
    Campo(gs, 0, 1, QStringLiteral("Quantidade de passageiros"), EditServQCarga);
    gs->setColumnStretch(0, 3);
    gs->setColumnStretch(1, 1);
    arranjo->addWidget(GroupBoxInfServico);

    GroupBoxRodoOS = new QGroupBox(QStringLiteral("Modal rodoviário (CT-e OS)"), aba);
    GroupBoxRodoOS->setObjectName(QStringLiteral("GroupBoxRodoOS"));
    auto* gr = GradeGrupo(GroupBoxRodoOS);
    ComboBoxRodoOSRegistro = Combo(GroupBoxRodoOS, QStringLiteral("ComboBoxRodoOSRegistro"));
    EditTAF = EditTexto(GroupBoxRodoOS, QStringLiteral("EditTAF"), 12);
    EditNroRegEstadual = EditTexto(GroupBoxRodoOS, QStringLiteral("EditNroRegEstadual"), 25);
    EditVeicPlaca = EditTexto(GroupBoxRodoOS, QStringLiteral("EditVeicPlaca"), 7);
    EditVeicRenavam = EditTexto(GroupBoxRodoOS, QStringLiteral("EditVeicRenavam"), 11);
    ComboBoxVeicUF = Combo(GroupBoxRodoOS, QStringLiteral("ComboBoxVeicUF"));
    ComboBoxTpFretamento = Combo(GroupBoxRodoOS, QStringLiteral("ComboBoxTpFretamento"));
    // The trip is edited in two optional widgets, date and time, although the CT-e keeps a single
    // value. CarregaServico splits it and MontaServico(ct) joins it again.
    dtpDhViagem = new TDataOpcional(GroupBoxRodoOS);
    dtpDhViagem->setObjectName(QStringLiteral("dtpDhViagem"));
    dtpHoraDhViagem = new THoraOpcional(GroupBoxRodoOS);
    dtpHoraDhViagem->setObjectName(QStringLiteral("dtpHoraDhViagem"));
    Campo(gr, 0, 0, QStringLiteral("Registro do emitente"), ComboBoxRodoOSRegistro);
    Campo(gr, 0, 1, QStringLiteral("TAF (ANTT)"), EditTAF);
    Campo(gr, 0, 2, QStringLiteral("Nº do registro estadual"), EditNroRegEstadual, 2);
    Campo(gr, 1, 0, QStringLiteral("Placa do veículo"), EditVeicPlaca);
    Campo(gr, 1, 1, QStringLiteral("RENAVAM"), EditVeicRenavam);
    Campo(gr, 1, 2, QStringLiteral("UF do veículo"), ComboBoxVeicUF);
    Campo(gr, 2, 0, QStringLiteral("Fretamento"), ComboBoxTpFretamento);
    Campo(gr, 2, 1, QStringLiteral("Data/hora da viagem"), dtpDhViagem);
    // The empty caption still occupies its grid cell, so the time box stays level with the date
    // box beside it.
    Campo(gr, 2, 2, QString(), dtpHoraDhViagem);
    // Four equal columns, although the second and third rows fill just three: the state
    // registration number in the first row spans columns 2 and 3.
    for (int c = 0; c < 4; ++c) gr->setColumnStretch(c, 1);
    arranjo->addWidget(GroupBoxRodoOS);
    arranjo->addStretch(1);

    LigaSaida(EditXDescServ, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditServQCarga, &TPadraoView::PadraoValor4Exit);
    LigaTecla(EditServQCarga, &TPadraoView::PadraoValorKeyPress);
    // These three hold digits, yet they go through the text exit handler and not a value one, so
    // that they are treated as codes and not as amounts. MontaServico(ct) passes them through
    // SoNumeros again when it copies them.
    for (QLineEdit* e : {EditTAF, EditNroRegEstadual, EditVeicRenavam}) {
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
        LigaTecla(e, &TPadraoView::PadraoNumeroKeyPress);
    }
    LigaSaida(EditVeicPlaca, &TPadraoView::PadraoTextoExit);
    // The activated signal comes from a choice by the user and not from setCurrentIndex.
    // CarregaServico can therefore select items without running AtualizaRodoOS in the middle of a
    // load, when the boxes are half filled; the refresh after a load needs a direct call.
    connect(ComboBoxRodoOSRegistro, qOverload<int>(&QComboBox::activated), this, [this] { AtualizaRodoOS(); });
    connect(ComboBoxTpFretamento, qOverload<int>(&QComboBox::activated), this, [this] { AtualizaRodoOS(); });
    return aba;
}

// --- grades -----------------------------------------------------------------------------------

void TCTCadastroView::ConfiguraGradeCarga()
{
    // clear() drops the column headers along with the rows, so MostraGrade has to come afterwards
    // to lay out the empty grid.
    BufCarga->clear();
    NFCadastroTela::MostraGrade(DBGridCarga, BufCarga, ColunasCarga());
}

// Leaves the documents grid empty without going to the database. QtdDoc and the delete button are
// handled in CarregaDoc.
void TCTCadastroView::ConfiguraGradeDoc()
{
    BufDoc->clear();
    NFCadastroTela::MostraGrade(DBGridDoc, BufDoc, ColunasDoc());
}

// Same order as the other two grids: the model is emptied first and the columns are applied after
// it.
void TCTCadastroView::ConfiguraGradeDocAnt()
{
    BufDocAnt->clear();
    NFCadastroTela::MostraGrade(DBGridDocAnt, BufDocAnt, ColunasDocAnt());
}

// Reads the quantities of the current CT-e again and brings the grid, QtdCarga and the delete
// button into agreement. Call it after any change to these rows, as the add and delete handlers
// do; btnCargaExcluirClick relies on QtdCarga being current.
void TCTCadastroView::CarregaCarga()
{
    NovoCTCargaModel()->get(*BufCarga, FID);
    NFCadastroTela::MostraGrade(DBGridCarga, BufCarga, ColunasCarga());
    QtdCarga = BufCarga->rowCount();
    btnCargaExcluir->setEnabled(QtdCarga > 0);
}

// Works as CarregaCarga does, for the transported documents. The count is taken from the model
// after the read, so the button is enabled exactly when there is at least one row.
void TCTCadastroView::CarregaDoc()
{
    NovoCTDocModel()->get(*BufDoc, FID);
    NFCadastroTela::MostraGrade(DBGridDoc, BufDoc, ColunasDoc());
    QtdDoc = BufDoc->rowCount();
    btnDocExcluir->setEnabled(QtdDoc > 0);
}

// Works as CarregaCarga does, for the earlier documents of both forms, which come together from
// one model.
void TCTCadastroView::CarregaDocAnt()
{
    NovoCTDocAntModel()->get(*BufDocAnt, FID);
    NFCadastroTela::MostraGrade(DBGridDocAnt, BufDocAnt, ColunasDocAnt());
    QtdDocAnt = BufDocAnt->rowCount();
    btnDocAntExcluir->setEnabled(QtdDocAnt > 0);
}

namespace {

// Remoção da linha atual da grade, depois da confirmação.
template <class Modelo>
bool RemoveLinha(QTableView* grade, QStandardItemModel* dados, const QString& campoRotulo, const QString& vazio,
                 const QString& legenda, const QString& mensagem, Modelo modelo)
{
    // With no current row, LinhaAtual may give a negative number; -1 becomes 0 and the first row
    // is offered. The user still sees which one it is, because its label goes into the
    // confirmation.
    const int linha = std::max(0, VendasTela::LinhaAtual(grade));
    // The ID is looked up by name in the data, not in the visible columns, so the query that fills
    // the grid must keep returning it.
    const int id = VendasTela::Inteiro(dados, linha, QStringLiteral("ID"));
    // Stops before asking anything when the row has no usable ID.
    if (id <= 0) return false;
    QString rotulo = VendasTela::Texto(dados, linha, campoRotulo).trimmed();
    // Keeps the question readable when the field is blank: a quantity without a measure type is
    // asked about as "selecionada" and not as an empty pair of quotes.
    if (rotulo.isEmpty()) rotulo = vazio;
    if (!Tools->Confirma(legenda, mensagem.arg(rotulo))) return false;
    // The result of the removal goes back to the caller, which reloads its grid only on true. A
    // refusal and a failed removal both leave the grid as it was.
    return modelo->remove(id);
}

} // namespace

// --- quantidades da carga ---------------------------------------------------------------------

void TCTCadastroView::btnCargaAdicionarClick()
{
    // The quantities are stored under the ID of the CT-e, so a document that has not been saved
    // yet has nothing to attach them to.
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnCargaAdicionarClick"),
                     QStringLiteral("Grave o CT-e antes de incluir quantidades da carga!"));
        return;
    }
    // The values are not checked here. With no unit chosen IDEscolhido sends -1, and text that is
    // not a number arrives as 0; accepting or refusing them is up to adiciona. On false the method
    // leaves before the clearing below, so the user keeps what was typed.
    if (!NovoCTCargaModel()->adiciona(FID, IDEscolhido(ComboBoxCUnid), EditTpMed->text(), Valor(EditQCarga))) return;
    CarregaCarga();
    ComboBoxCUnid->setCurrentIndex(-1);
    EditTpMed->clear();
    // The box goes back to a zero with four places, "0,0000", and not to blank, in the same form
    // the rest of the screen uses for this quantity.
    EditQCarga->setText(Texto(Currency(), 4));
    ComboBoxCUnid->setFocus();
}

void TCTCadastroView::btnCargaExcluirClick()
{
    // Covers an unsaved CT-e and an empty list, so RemoveLinha is not called when there is no row
    // to fall back on.
    if (FID <= 0 || QtdCarga <= 0) return;
    if (RemoveLinha(DBGridCarga, BufCarga, QStringLiteral("TPMED"), QStringLiteral("selecionada"),
                    QStringLiteral("Excluir quantidade"),
                    QStringLiteral("A quantidade \"%1\" será removida do CT-e. Confirma?"), NovoCTCargaModel()))
        CarregaCarga();
}

// --- documentos transportados -----------------------------------------------------------------

void TCTCadastroView::EditDocChaveExit()
{
    ColoreChave(EditDocChave);
}

void TCTCadastroView::btnDocAdicionarClick()
{
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnDocAdicionarClick"),
                     QStringLiteral("Grave o CT-e antes de incluir documentos transportados!"));
        return;
    }
    // On false nothing is cleared, and the key, PIN and date stay in place to be corrected. An
    // empty delivery date goes through as whatever dtpDocDPrev gives for no date.
    if (!NovoCTDocModel()->adicionaNFe(FID, EditDocChave->text(), EditDocPIN->text(), dtpDocDPrev->Data())) return;
    CarregaDoc();
    EditDocChave->clear();
    // Clearing the text from code does not run EditDocChaveExit, so the green or red of the
    // previous key has to be removed by hand.
    DefineCorFundo(EditDocChave, QColor());
    EditDocPIN->clear();
    dtpDocDPrev->SetData(QDate());
    EditDocChave->setFocus();
}

void TCTCadastroView::btnDocExcluirClick()
{
    if (FID <= 0 || QtdDoc <= 0) return;
    if (RemoveLinha(DBGridDoc, BufDoc, QStringLiteral("CHAVE"), QStringLiteral("selecionado"),
                    QStringLiteral("Excluir documento transportado"),
                    QStringLiteral("O documento \"%1\" será removido do CT-e. Confirma?"), NovoCTDocModel()))
        CarregaDoc();
}

// --- documentos anteriores --------------------------------------------------------------------

int TCTCadastroView::TipoDocAnt() const
{
    // Anything but a marked electronic radio counts as paper, including the moment after the tab
    // is built, when neither is marked.
    return RadioDocAntEletronico->isChecked() ? 1 : 0;
}

// Values other than 1 select paper. Marking a radio that was unmarked emits idToggled and reaches
// AtualizaTipoDocAnt through the click handler, unless EmCriacao is set; marking one that is
// already marked emits nothing and leaves the groups as they are.
void TCTCadastroView::DefineTipoDocAnt(int item)
{
    (item == 1 ? RadioDocAntEletronico : RadioDocAntPapel)->setChecked(true);
}

void TCTCadastroView::RadioGroupDocAntTipoClick()
{
    // While the screen is being created, marking a radio from code must not touch the groups. Code
    // that sets the form in that phase has to call AtualizaTipoDocAnt itself.
    if (EmCriacao) return;
    AtualizaTipoDocAnt();
}

// Only enables and disables. Text already typed in the other group stays there, so switching back
// and forth loses nothing, and btnDocAntAdicionarClick sends just the fields of the form that is
// marked.
void TCTCadastroView::AtualizaTipoDocAnt()
{
    GroupBoxDocAntPapel->setEnabled(TipoDocAnt() == 0);
    GroupBoxDocAntEle->setEnabled(TipoDocAnt() == 1);
}

void TCTCadastroView::btnBuscaDocAntClienteClick()
{
    // BuscaCliente() returns a callable that may be unset; it is tested before being called, and
    // an unset one counts as 0, the same as leaving the search without a choice.
    const int id = BuscaCliente() ? BuscaCliente()() : 0;
    if (id <= 0) return;
    auto cliente = NovoClienteModel()->find(id);
    // Both a null pointer and an object without a positive ID are treated as a client that was not
    // found, and the issuer's boxes are left untouched.
    if (!cliente || cliente->GetID() <= 0) return;
    PreencheEmitenteDocAnt(cliente);
}

void TCTCadastroView::PreencheEmitenteDocAnt(const std::shared_ptr<ICliente>& cliente)
{
    EditDocAntCNPJCPF->setText(Tools->FormataCNPJCPF(cliente->GetDOCUMENTO()));
    EditDocAntIE->setText(cliente->GetIE());
    EditDocAntXNome->setText(cliente->GetRAZAO());
    // A client with no UF leaves the combo on its current item. The combo must be settled before
    // ColoreIE below, which judges the IE together with the UF chosen there.
    if (!cliente->GetUF().trimmed().isEmpty()) NFCadastroTela::LocalizaNoCombo(ComboBoxDocAntUF, cliente->GetUF());
    ColoreIE(EditDocAntIE, ComboBoxDocAntUF);
}

// Clears the issuer only; the document's own fields and the list are not affected. The two boxes
// in the loop are those that carry a validation colour, which clear() would leave behind.
void TCTCadastroView::btnLimparDocAntClick()
{
    for (QLineEdit* e : {EditDocAntCNPJCPF, EditDocAntIE}) {
        e->clear();
        DefineCorFundo(e, QColor());
    }
    EditDocAntXNome->clear();
    ComboBoxDocAntUF->setCurrentIndex(-1);
}

void TCTCadastroView::EditDocAntIEExit()
{
    // The IE is cleaned first and coloured afterwards, so the colour refers to the text that
    // remains in the box.
    EditDocAntIE->setText(LimpaIEDocAnt(EditDocAntIE->text()));
    ColoreIE(EditDocAntIE, ComboBoxDocAntUF);
}

// The IE is checked against the state, so changing the UF can turn the same number from valid to
// invalid. The IE has to be coloured again even though its text did not change.
void TCTCadastroView::ComboBoxDocAntUFExit()
{
    ColoreIE(EditDocAntIE, ComboBoxDocAntUF);
}

void TCTCadastroView::EditDocAntChCTeExit()
{
    ColoreChave(EditDocAntChCTe);
}

void TCTCadastroView::btnDocAntAdicionarClick()
{
    if (FID <= 0) {
        Tools->Aviso(TituloAviso("btnDocAntAdicionarClick"),
                     QStringLiteral("Grave o CT-e antes de incluir documentos anteriores!"));
        return;
    }
    auto modelo = NovoCTDocAntModel();
    // Read once, so that the method used to save and the box that gets the focus at the end follow
    // the same form.
    const bool eletronico = TipoDocAnt() == 1;
    const bool gravou =
        eletronico ? modelo->adicionaEletronico(FID, EditDocAntCNPJCPF->text(), EditDocAntIE->text(),
                                                ComboBoxDocAntUF->currentText(), EditDocAntXNome->text(),
                                                EditDocAntChCTe->text())
                   : modelo->adicionaPapel(FID, EditDocAntCNPJCPF->text(), EditDocAntIE->text(),
                                           ComboBoxDocAntUF->currentText(), EditDocAntXNome->text(),
                                           IDEscolhido(ComboBoxDocAntTpDoc), EditDocAntSerie->text(),
                                           EditDocAntSubser->text(), EditDocAntNDoc->text(), dtpDocAntDEmi->Data());
    // On failure the grid is not reloaded and all the boxes keep their contents for another try.
    if (!gravou) return;
    CarregaDocAnt();
    // O emitente fica: vários documentos do mesmo emitente entram em seguida.
    EditDocAntChCTe->clear();
    DefineCorFundo(EditDocAntChCTe, QColor());
    // The fields of both forms are cleared, whichever one was saved, so nothing left over from the
    // other form goes into the next document.
    ComboBoxDocAntTpDoc->setCurrentIndex(-1);
    for (QLineEdit* e : {EditDocAntSerie, EditDocAntSubser, EditDocAntNDoc}) e->clear();
    // The issue date returns to today and not to empty, unlike the expected delivery date on the
    // documents tab.
    dtpDocAntDEmi->SetData(QDate::currentDate());
    if (eletronico)
        EditDocAntChCTe->setFocus();
    else
        ComboBoxDocAntTpDoc->setFocus();
}

void TCTCadastroView::btnDocAntExcluirClick()
{
    // QtdDocAnt comes from the last CarregaDocAnt, so this test holds as long as each change to
    // the list is followed by a reload, as it is below.
    if (FID <= 0 || QtdDocAnt <= 0) return;
    if (RemoveLinha(DBGridDocAnt, BufDocAnt, QStringLiteral("DOCUMENTO"), QStringLiteral("selecionado"),
                    QStringLiteral("Excluir documento anterior"),
                    QStringLiteral("O documento \"%1\" será removido do CT-e. Confirma?"), NovoCTDocAntModel()))
        CarregaDocAnt();
}

// --- serviço do CT-e OS -----------------------------------------------------------------------

void TCTCadastroView::AtualizaRodoOS()
{
    // The emitter has either a TAF or a state registration. ID 1 enables the state number and
    // clears the TAF; ID 0, or no choice (-1), does the opposite. The box being disabled is the
    // one cleared, so a hidden leftover cannot remain.
    const bool estadual = IDEscolhido(ComboBoxRodoOSRegistro) == 1;
    EditTAF->setEnabled(!estadual);
    EditNroRegEstadual->setEnabled(estadual);
    (estadual ? EditTAF : EditNroRegEstadual)->clear();
    // The date and time of the trip apply only to charter type 1. For other IDs, and for no
    // choice, both are disabled and emptied.
    const bool eventual = IDEscolhido(ComboBoxTpFretamento) == 1;
    dtpDhViagem->setEnabled(eventual);
    dtpHoraDhViagem->setEnabled(eventual);
    if (!eventual) {
        dtpDhViagem->SetData(QDate());
        dtpHoraDhViagem->SetHora(QTime());
    }
}

// Copies the cargo and service data from the CT-e to the boxes; MontaServico(ct) is the way back.
// It sets values only and does not enable or disable anything, which is the work of
// AtualizaRodoOS.
void TCTCadastroView::CarregaServico(const std::shared_ptr<ICT>& ct)
{
    EditVCarga->setText(Texto(ct->GetVCARGA(), 2));
    EditProPred->setText(ct->GetPROPRED());
    EditXOutCat->setText(ct->GetXOUTCAT());
    EditVCargaAverb->setText(Texto(ct->GetVCARGAAVERB(), 2));

    EditXDescServ->setText(ct->GetXDESCSERV());
    EditServQCarga->setText(Texto(ct->GetQCARGA(), 4));
    // The kind of registration is not read from a field of its own; it is deduced from the state
    // number. A blank or all-spaces number selects item 0 (TAF), and "12345" selects item 1.
    SelecionaID(ComboBoxRodoOSRegistro, ct->GetNROREGESTADUAL().trimmed().isEmpty() ? 0 : 1);
    EditTAF->setText(ct->GetTAF());
    EditNroRegEstadual->setText(ct->GetNROREGESTADUAL());
    EditVeicPlaca->setText(ct->GetVEIC_PLACA());
    EditVeicRenavam->setText(ct->GetVEIC_RENAVAM());
    NFCadastroTela::LocalizaNoCombo(ComboBoxVeicUF, ct->GetVEIC_UF());
    SelecionaID(ComboBoxTpFretamento, ct->GetTPFRETAMENTO());
    // When the stored type is not among the combo's items, findData gives -1 and nothing is
    // selected; item 0 is then used so that the combo does not stay blank.
    if (ComboBoxTpFretamento->currentIndex() < 0) SelecionaID(ComboBoxTpFretamento, 0);
    const QDateTime viagem = ct->GetDHVIAGEM();
    // An invalid date and time means there is no trip. Both widgets are emptied explicitly,
    // otherwise they would go on showing the trip of the CT-e loaded before.
    if (viagem.isValid()) {
        dtpDhViagem->SetData(viagem.date());
        dtpHoraDhViagem->SetHora(viagem.time());
    } else {
        dtpDhViagem->SetData(QDate());
        dtpHoraDhViagem->SetHora(QTime());
    }
}

// Copies the boxes into the CT-e object without saving it. The cargo fields go for every model;
// the service and road fields go for model 67 alone.
void TCTCadastroView::MontaServico(const std::shared_ptr<ICT>& ct)
{
    ct->SetVCARGA(Valor(EditVCarga));
    ct->SetPROPRED(EditProPred->text());
    ct->SetXOUTCAT(EditXOutCat->text());
    ct->SetVCARGAAVERB(Valor(EditVCargaAverb));
    // For other models the method ends here, and the service fields of ct keep the values they
    // already had.
    if (Modelo != 67) return;

    ct->SetTPSERV(6);
    ct->SetXDESCSERV(EditXDescServ->text());
    ct->SetQCARGA(Valor(EditServQCarga));
    // The number not in use is written as an empty string and not skipped, so changing the kind of
    // registration wipes the old value from the CT-e. CarregaServico depends on this, since it
    // deduces the kind from which number is filled.
    if (IDEscolhido(ComboBoxRodoOSRegistro) == 1) {
        ct->SetTAF(QString());
        ct->SetNROREGESTADUAL(Tools->SoNumeros(EditNroRegEstadual->text(), true));
    } else {
        ct->SetTAF(Tools->SoNumeros(EditTAF->text(), true));
        ct->SetNROREGESTADUAL(QString());
    }
    ct->SetVEIC_PLACA(EditVeicPlaca->text().trimmed());
    ct->SetVEIC_RENAVAM(Tools->SoNumeros(EditVeicRenavam->text(), true));
    ct->SetVEIC_UF(ComboBoxVeicUF->currentText());
    const int fretamento = IDEscolhido(ComboBoxTpFretamento);
    // No choice (-1) is stored as 0, the same item CarregaServico falls back to.
    ct->SetTPFRETAMENTO(int16_t(fretamento < 0 ? 0 : fretamento));
    // A default QDateTime is invalid, which is what CarregaServico reads as no trip.
    QDateTime viagem;
    // The date decides: with type 1, a date of 10/05 and no time, the trip is 10/05 at 00:00; with
    // a time but no date there is no trip. For other types the widgets are ignored.
    if (fretamento == 1 && !dtpDhViagem->Vazia()) {
        const QTime hora = dtpHoraDhViagem->Vazia() ? QTime(0, 0) : dtpHoraDhViagem->Hora();
        viagem = QDateTime(dtpDhViagem->Data(), hora);
    }
    // Set in every case, so that changing the charter type or emptying the date also removes a
    // trip that was stored before.
    ct->SetDHVIAGEM(viagem);
}
