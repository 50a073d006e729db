// Tela de edição do MDF-e: abas Documentos (municípios de descarga e as chaves
// dos documentos de cada um) e Carga e seguro (carga transportada, seguros e
// as averbações de cada seguro).
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "issuing/mdfe/view.busca_chave.h"
#include "issuing/mdfe/view.mdf_cadastro.h"
#include "issuing/mdfe/view.mdf_cadastro_apoio.h"
#include "issuing/nfe/ponte.fiscal.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace MDFCadastroTela;

namespace {

// Liga a bandeira enquanto vive (volta também numa exceção).
class TCarregandoLista {
public:
    // The flag is held by reference, so it has to outlive the guard; the two flags used here are
    // fields of the view, and the guards are locals of its methods.
    explicit TCarregandoLista(bool& b) : m_b(b) { m_b = true; }
    // This writes false instead of restoring the earlier value, so two guards must not be nested
    // over the same flag: the inner one would lower it while the outer load is still running.
    ~TCarregandoLista() { m_b = false; }
    // Copying is forbidden because the destructor of a copy would lower the flag while the first
    // guard is still alive.
    TCarregandoLista(const TCarregandoLista&) = delete;
    TCarregandoLista& operator=(const TCarregandoLista&) = delete;

private:
    bool& m_b;
};

// Gives focus only when it can take effect now. In Qt isVisible is also false when a parent is
// hidden, for example while another tab is in front, and then the focus stays where it was.
void FocaSePuder(QWidget* controle)
{
    if (controle->isEnabled() && controle->isVisible()) controle->setFocus();
}

} // namespace

// Hands out a reference to one function object, created on the first call and shared by every
// instance of the view. Assigning to the returned reference replaces the search from then on, and
// an empty function may be assigned because btnDocBuscarClick tests for it before calling.
std::function<QString(int)>& TMDFCadastroView::BuscaChave()
{
    static std::function<QString(int)> busca = [](int idMDFe) {
        TBuscaChaveView dialogo(QApplication::activeWindow());
        // The manifest ID has to be set before exec, which blocks until the dialog closes.
        dialogo.IdMDFe = idMDFe;
        dialogo.exec();
        // The result of exec is not looked at; the caller decides by the key alone and takes an
        // empty one as no choice.
        return dialogo.ChaveSelecionada;
    };
    return busca;
}

// --- montagem -------------------------------------------------------------------------------

QWidget* TMDFCadastroView::MontaDocumentos()
{
    // The page is created without a parent, so the caller must place it in one, which then owns it
    // together with the controls below it.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetDocumentos"));
    auto* arranjo = new QHBoxLayout(aba);
    arranjo->setSpacing(6);

    // This is the title for an empty list. CarregaListaDescarga rewrites it with the real count,
    // so the wording and the limit of 1000 appear in both places and must be changed together.
    GroupBoxDescarga = new QGroupBox(QStringLiteral("Municípios de descarga (0 de 1000)"), aba);
    GroupBoxDescarga->setObjectName(QStringLiteral("GroupBoxDescarga"));
    auto* ld = new QGridLayout(GroupBoxDescarga);
    ld->setVerticalSpacing(2);
    ComboBoxDescargaUF = Combo(GroupBoxDescarga, QStringLiteral("ComboBoxDescargaUF"));
    ComboBoxDescargaUF->setMaximumWidth(80);
    ComboBoxDescargaXMun = Combo(GroupBoxDescarga, QStringLiteral("ComboBoxDescargaXMun"));
    btnDescargaAdicionar = Botao(GroupBoxDescarga, QStringLiteral("btnDescargaAdicionar"), QStringLiteral("Adicionar"),
                                 QStringLiteral("Adicionar o município de descarga"),
                                 [this] { btnDescargaAdicionarClick(); });
    btnDescargaExcluir = Botao(GroupBoxDescarga, QStringLiteral("btnDescargaExcluir"), QStringLiteral("Excluir"),
                               QStringLiteral("Excluir o município selecionado com as chaves dele"),
                               [this] { btnDescargaExcluirClick(); });
    // Campo spends two grid rows on each row of fields: row 0 puts the label in grid row 0 and the
    // control in grid row 1. That is why the buttons go to row 1, level with the combos, and the
    // table to row 2.
    Campo(ld, QStringLiteral("UF"), ComboBoxDescargaUF, 0, 0);
    Campo(ld, QStringLiteral("Município de descarga"), ComboBoxDescargaXMun, 0, 1);
    ld->addWidget(btnDescargaAdicionar, 1, 2);
    ld->addWidget(btnDescargaExcluir, 1, 3);
    ld->setColumnStretch(1, 1);
    // The item model is a child of the view, not of the table, because the load and delete methods
    // read rows from it directly.
    BufDescarga = new QStandardItemModel(this);
    DBGridDescarga = GradeLista(GroupBoxDescarga, QStringLiteral("DBGridDescarga"), BufDescarga, ColunasDescarga());
    ld->addWidget(DBGridDescarga, 2, 0, 1, 4);
    ld->setRowStretch(2, 1);
    arranjo->addWidget(GroupBoxDescarga, 1);

    GroupBoxDoc = new QGroupBox(QStringLiteral("Documentos do município (nenhum município selecionado)"), aba);
    GroupBoxDoc->setObjectName(QStringLiteral("GroupBoxDoc"));
    auto* lk = new QGridLayout(GroupBoxDoc);
    lk->setVerticalSpacing(2);
    // An access key has 44 digits; 60 characters leave room for one pasted in groups of four,
    // which takes 44 + 10 separators = 54. EditDocChaveExit passes the text through ExtraiChave
    // when the field is left.
    EditDocChave = Edit(GroupBoxDoc, QStringLiteral("EditDocChave"), 60);
    btnDocBuscar = Botao(GroupBoxDoc, QStringLiteral("btnDocBuscar"), QStringLiteral("..."),
                         QStringLiteral("Buscar as NF-e / CT-e autorizados"), [this] { btnDocBuscarClick(); });
    btnDocBuscar->setFixedWidth(40);
    btnDocAdicionar = Botao(GroupBoxDoc, QStringLiteral("btnDocAdicionar"), QStringLiteral("Adicionar"),
                            QStringLiteral("Adicionar a chave ao município selecionado"),
                            [this] { btnDocAdicionarClick(); });
    btnDocExcluir = Botao(GroupBoxDoc, QStringLiteral("btnDocExcluir"), QStringLiteral("Excluir"),
                          QStringLiteral("Excluir a chave selecionada"), [this] { btnDocExcluirClick(); });
    Campo(lk, QStringLiteral("Chave de acesso (NF-e 55 ou CT-e 57)"), EditDocChave, 0, 0);
    lk->addWidget(btnDocBuscar, 1, 1);
    lk->addWidget(btnDocAdicionar, 1, 2);
    lk->addWidget(btnDocExcluir, 1, 3);
    lk->setColumnStretch(0, 1);
    BufDoc = new QStandardItemModel(this);
    DBGridDoc = GradeLista(GroupBoxDoc, QStringLiteral("DBGridDoc"), BufDoc, ColunasDoc());
    lk->addWidget(DBGridDoc, 2, 0, 1, 4);
    lk->setRowStretch(2, 1);
    arranjo->addWidget(GroupBoxDoc, 1);

    ::LigaSaida(ComboBoxDescargaUF, [this](QObject*) { ComboBoxDescargaUFExit(); });
    // The activated signal comes only from a choice by the user, so setting the UF from code does
    // not refill the municipalities; code that does so has to call ComboBoxDescargaUFExit itself.
    connect(ComboBoxDescargaUF, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxDescargaUFExit(); });
    LigaTecla(EditDocChave, &TPadraoView::PadraoDocKeyPress);
    ::LigaSaida(EditDocChave, [this](QObject*) { EditDocChaveExit(); });
    // The link is to the selection model the table has at this moment. Qt creates another one on
    // setModel, so giving the table a different model later would cut the link without any error;
    // the load methods refill the same BufDescarga instead.
    connect(DBGridDescarga->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDescargaDataChange(); });
    return aba;
}

QWidget* TMDFCadastroView::MontaCarga()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetCarga"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    auto* gCarga = new QGroupBox(QStringLiteral("Carga transportada"), aba);
    auto* lc = new QGridLayout(gCarga);
    lc->setVerticalSpacing(2);
    ComboBoxCUnid = Combo(gCarga, QStringLiteral("ComboBoxCUnid"));
    EditQCarga = Edit(gCarga, QStringLiteral("EditQCarga"), 18);
    EditVCarga = Edit(gCarga, QStringLiteral("EditVCarga"), 18);
    for (QLineEdit* e : {EditQCarga, EditVCarga}) e->setAlignment(Qt::AlignRight);
    Campo(lc, QStringLiteral("Unidade"), ComboBoxCUnid, 0, 0);
    Campo(lc, QStringLiteral("Quantidade (peso bruto)"), EditQCarga, 0, 1);
    Campo(lc, QStringLiteral("Valor total da carga"), EditVCarga, 0, 2);
    lc->setColumnStretch(3, 1);
    arranjo->addWidget(gCarga);
    LigaTecla(EditQCarga, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditQCarga, &TPadraoView::PadraoValor4Exit);
    LigaTecla(EditVCarga, &TPadraoView::PadraoValorKeyPress);
    LigaSaida(EditVCarga, &TPadraoView::PadraoValorExit);

    auto* listas = new QHBoxLayout();
    GroupBoxSeguro = new QGroupBox(QStringLiteral("Seguros da carga (0 de 990)"), aba);
    GroupBoxSeguro->setObjectName(QStringLiteral("GroupBoxSeguro"));
    auto* ls = new QGridLayout(GroupBoxSeguro);
    ls->setVerticalSpacing(2);
    EditSeguroXSeg = Edit(GroupBoxSeguro, QStringLiteral("EditSeguroXSeg"), 30);
    // 18 characters hold a CNPJ with its punctuation: 14 digits plus two dots, a slash and a
    // hyphen.
    EditSeguroCNPJ = Edit(GroupBoxSeguro, QStringLiteral("EditSeguroCNPJ"), 18);
    EditSeguroNApol = Edit(GroupBoxSeguro, QStringLiteral("EditSeguroNApol"), 20);
    ComboBoxSeguroResp = Combo(GroupBoxSeguro, QStringLiteral("ComboBoxSeguroResp"));
    EditSeguroRespDoc = Edit(GroupBoxSeguro, QStringLiteral("EditSeguroRespDoc"), 18);
    btnSeguroAdicionar = Botao(GroupBoxSeguro, QStringLiteral("btnSeguroAdicionar"), QStringLiteral("Adicionar"),
                               QStringLiteral("Adicionar o seguro"), [this] { btnSeguroAdicionarClick(); });
    btnSeguroExcluir = Botao(GroupBoxSeguro, QStringLiteral("btnSeguroExcluir"), QStringLiteral("Excluir"),
                             QStringLiteral("Excluir o seguro selecionado com as averbações dele"),
                             [this] { btnSeguroExcluirClick(); });
    Campo(ls, QStringLiteral("Seguradora"), EditSeguroXSeg, 0, 0);
    Campo(ls, QStringLiteral("CNPJ da seguradora"), EditSeguroCNPJ, 0, 1);
    Campo(ls, QStringLiteral("Apólice"), EditSeguroNApol, 0, 2);
    // The second row of fields takes grid rows 2 (labels) and 3 (controls), so the buttons share
    // row 3 and the table starts at row 4. Another row of fields would push both down by two.
    Campo(ls, QStringLiteral("Responsável"), ComboBoxSeguroResp, 1, 0);
    Campo(ls, QStringLiteral("CNPJ/CPF do contratante"), EditSeguroRespDoc, 1, 1);
    auto* botoes = new QHBoxLayout();
    botoes->setSpacing(6);
    botoes->addWidget(btnSeguroAdicionar);
    botoes->addWidget(btnSeguroExcluir);
    ls->addLayout(botoes, 3, 2);
    BufSeguro = new QStandardItemModel(this);
    DBGridSeguro = GradeLista(GroupBoxSeguro, QStringLiteral("DBGridSeguro"), BufSeguro, ColunasSeguro());
    ls->addWidget(DBGridSeguro, 4, 0, 1, 3);
    ls->setRowStretch(4, 1);
    // The two lists share the width 3 to 2: of 1000 spare pixels, about 600 go to the insurances
    // and 400 to the endorsements.
    listas->addWidget(GroupBoxSeguro, 3);

    GroupBoxAverb = new QGroupBox(QStringLiteral("Averbações da apólice (nenhuma apólice selecionada)"), aba);
    GroupBoxAverb->setObjectName(QStringLiteral("GroupBoxAverb"));
    auto* lv = new QGridLayout(GroupBoxAverb);
    lv->setVerticalSpacing(2);
    EditAverbNAver = Edit(GroupBoxAverb, QStringLiteral("EditAverbNAver"), 40);
    btnAverbAdicionar = Botao(GroupBoxAverb, QStringLiteral("btnAverbAdicionar"), QStringLiteral("Adicionar"),
                              QStringLiteral("Adicionar a averbação à apólice selecionada"),
                              [this] { btnAverbAdicionarClick(); });
    btnAverbExcluir = Botao(GroupBoxAverb, QStringLiteral("btnAverbExcluir"), QStringLiteral("Excluir"),
                            QStringLiteral("Excluir a averbação selecionada"), [this] { btnAverbExcluirClick(); });
    Campo(lv, QStringLiteral("Número da averbação"), EditAverbNAver, 0, 0);
    lv->addWidget(btnAverbAdicionar, 1, 1);
    lv->addWidget(btnAverbExcluir, 1, 2);
    lv->setColumnStretch(0, 1);
    BufAverb = new QStandardItemModel(this);
    DBGridAverb = GradeLista(GroupBoxAverb, QStringLiteral("DBGridAverb"), BufAverb, ColunasAverb());
    lv->addWidget(DBGridAverb, 2, 0, 1, 3);
    lv->setRowStretch(2, 1);
    listas->addWidget(GroupBoxAverb, 2);
    arranjo->addLayout(listas, 1);

    LigaSaida(EditSeguroXSeg, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditSeguroNApol, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditAverbNAver, &TPadraoView::PadraoTextoExit);
    // Both fields use the same handlers, since the contractor's document may be either a CNPJ or a
    // CPF.
    for (QLineEdit* e : {EditSeguroCNPJ, EditSeguroRespDoc}) {
        LigaTecla(e, &TPadraoView::PadraoDocKeyPress);
        LigaSaida(e, &TPadraoView::PadraoCNPJ_CPF_Exit);
    }
    // Unlike activated, currentIndexChanged also fires when code changes the index, so filling or
    // resetting the combo brings the contractor field into line too. The handler touches
    // EditSeguroRespDoc, which therefore has to exist before this connection.
    connect(ComboBoxSeguroResp, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ComboBoxSeguroRespChange(); });
    connect(DBGridSeguro->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceSeguroDataChange(); });
    return aba;
}

// --- grades ---------------------------------------------------------------------------------

void TMDFCadastroView::MontaGradeDescarga()
{
    ColunasVazias(BufDescarga, ColunasDescarga());
    MostraLista(DBGridDescarga, BufDescarga, ColunasDescarga());
    FQtdDescarga = 0;
    btnDescargaExcluir->setEnabled(false);
}

// Resets only the table and the count; the group title and the enabled state of the controls are
// set by CarregaListaDoc.
void TMDFCadastroView::MontaGradeDoc()
{
    ColunasVazias(BufDoc, ColunasDoc());
    MostraLista(DBGridDoc, BufDoc, ColunasDoc());
    FQtdDoc = 0;
}

void TMDFCadastroView::MontaGradeSeguro()
{
    ColunasVazias(BufSeguro, ColunasSeguro());
    MostraLista(DBGridSeguro, BufSeguro, ColunasSeguro());
    FQtdSeguro = 0;
    btnSeguroExcluir->setEnabled(false);
}

void TMDFCadastroView::MontaGradeAverb()
{
    ColunasVazias(BufAverb, ColunasAverb());
    MostraLista(DBGridAverb, BufAverb, ColunasAverb());
    FQtdAverb = 0;
}

// --- municípios de descarga e chaves --------------------------------------------------------

void TMDFCadastroView::CarregaListaDescarga(int idPosiciona)
{
    {
        // While the flag is up, DataSourceDescargaDataChange returns at once. Without it each row
        // change made below would reload the keys, possibly for a row that is current only for a
        // moment. The inner block ends the guard before CarregaListaDoc is called.
        TCarregandoLista carregando(FCarregandoDescarga);
        NovoMDFDescargaModel()->get(*BufDescarga, FID);
        MostraLista(DBGridDescarga, BufDescarga, ColunasDescarga());
        FQtdDescarga = BufDescarga->rowCount();
        // The first row is the fallback, and the requested one replaces it when found. With IDs 7,
        // 9 and 12, asking for 12 ends on row 2; asking for 0, or for an ID no longer in the list,
        // stays on row 0.
        PosicionaLinha(DBGridDescarga, 0);
        if (idPosiciona > 0 && FQtdDescarga > 0) {
            const int l = LinhaDoID(BufDescarga, idPosiciona);
            if (l >= 0) PosicionaLinha(DBGridDescarga, l);
        }
        GroupBoxDescarga->setTitle(QStringLiteral("Municípios de descarga (%1 de 1000)").arg(FQtdDescarga));
        btnDescargaExcluir->setEnabled(FQtdDescarga > 0);
    }
    // The row signal was ignored during the load, so the keys are loaded here explicitly, once and
    // for the final row. This also empties the key list when no municipality is left.
    CarregaListaDoc();
}

void TMDFCadastroView::CarregaListaDoc()
{
    // The parent ID comes from the current row of the municipality table, so FQtdDescarga and that
    // row must already be up to date when this method runs.
    const int idDescarga = FQtdDescarga > 0 ? IDLinha(BufDescarga, DBGridDescarga) : 0;
    // With no municipality there is nothing to query: the rows are dropped but the columns kept,
    // so the table still shows its headers.
    if (idDescarga <= 0) {
        ColunasVazias(BufDoc, ColunasDoc());
        MostraLista(DBGridDoc, BufDoc, ColunasDoc());
        FQtdDoc = 0;
        GroupBoxDoc->setTitle(QStringLiteral("Documentos do município (nenhum município selecionado)"));
    } else {
        NovoMDFDescDocModel()->get(*BufDoc, idDescarga);
        MostraLista(DBGridDoc, BufDoc, ColunasDoc());
        FQtdDoc = BufDoc->rowCount();
        PosicionaLinha(DBGridDoc, 0);
        GroupBoxDoc->setTitle(QStringLiteral("Documentos do município (%1 de 20000)").arg(FQtdDoc));
    }
    btnDocExcluir->setEnabled(FQtdDoc > 0);
    // Entering a key depends on having a municipality, while deleting depends on having a key,
    // hence the separate conditions. The list type is written out because the pointers have
    // different classes and a plain braced list would not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{EditDocChave, btnDocBuscar, btnDocAdicionar})
        w->setEnabled(idDescarga > 0);
}

// Reached from the table's row change. It skips the changes made during a load, since
// CarregaListaDescarga loads the keys itself afterwards.
void TMDFCadastroView::DataSourceDescargaDataChange()
{
    if (FCarregandoDescarga) return;
    CarregaListaDoc();
}

// Runs both when a UF is picked and when the field is left, and asks for the municipalities each
// time, even if the UF is still the same.
void TMDFCadastroView::ComboBoxDescargaUFExit()
{
    // O município de antes fica só quando é da UF nova (pelo código).
    PoeNoCombo(ComboBoxDescargaXMun, TQuorDB().CarregaComboBoxMunicipios(ComboBoxDescargaUF->currentText()));
}

void TMDFCadastroView::btnDescargaAdicionarClick()
{
    if (!ExigeMDF("btnDescargaAdicionarClick",
                  QStringLiteral("Grave o MDF-e antes de incluir municípios de descarga!")))
        return;
    // The choice is not checked here: with no item selected, -1 goes to the model along with the
    // trimmed text, and the result of adiciona decides whether to go on.
    const int codigo = ComboBoxDescargaXMun->currentIndex() >= 0 ? ComboID(ComboBoxDescargaXMun) : -1;
    int id = 0;
    if (!NovoMDFDescargaModel()->adiciona(FID, codigo, ComboBoxDescargaXMun->currentText().trimmed(), id)) return;
    // The ID filled in by adiciona makes the new municipality the current row, and the reload
    // enables the key field for it. This must come before the focus call below, which does nothing
    // on a disabled control.
    CarregaListaDescarga(id);
    ComboBoxDescargaXMun->setCurrentIndex(-1);
    FocaSePuder(EditDocChave);
}

void TMDFCadastroView::btnDescargaExcluirClick()
{
    if (FID <= 0 || FQtdDescarga == 0) return;
    const int l = LinhaAtual(DBGridDescarga);
    // The ID, name and key count are all taken from the same row, read once before the question,
    // so what the user confirms is what gets deleted.
    const int id = Inteiro(BufDescarga, l, QStringLiteral("ID"));
    if (id <= 0) return;
    QString nome = Texto(BufDescarga, l, QStringLiteral("XMUNDESCARGA")).trimmed();
    if (nome.isEmpty()) nome = QStringLiteral("selecionado");
    // The count is the one stored in the loaded row and picks the wording: 0 gives the plain
    // question, 3 gives the one warning of 3 keys. It stays current because adding or deleting a
    // key reloads the municipality list as well.
    const int chaves = Inteiro(BufDescarga, l, QStringLiteral("QTDE_DOC"));
    const QString texto =
        chaves < 1 ? QStringLiteral("O município \"%1\" será removido do MDF-e. Confirma?").arg(nome)
                   : QStringLiteral("O município \"%1\" será removido do MDF-e COM as %2 chave(s) lançadas nele. "
                                    "Confirma?")
                         .arg(nome)
                         .arg(chaves);
    if (!Tools->Confirma(QStringLiteral("Excluir município de descarga"), texto)) return;
    // The deleted row cannot be selected again, so 0 sends the list to its first row. When remove
    // returns false, the list stays as it is.
    if (NovoMDFDescargaModel()->remove(id)) CarregaListaDescarga(0);
}

// Replaces the typed text with the extracted key and colours the field: no colour when empty,
// otherwise valid or invalid. The colour does not block anything; btnDocAdicionarClick sends the
// text whatever the colour.
void TMDFCadastroView::EditDocChaveExit()
{
    // Without Dox the text is only trimmed, and any text left is then painted as invalid, because
    // the test below needs Dox to call it valid.
    const QString chave = Dox ? Dox->ExtraiChave(EditDocChave->text()) : EditDocChave->text().trimmed();
    EditDocChave->setText(chave);
    if (chave.trimmed().isEmpty())
        DefineCorFundo(EditDocChave, QColor());
    else
        DefineCorFundo(EditDocChave, Dox && Dox->ValidaChave(chave, false) ? CorCampoValido : CorCampoInvalido);
}

void TMDFCadastroView::btnDocBuscarClick()
{
    if (!ExigeMDF("btnDocBuscarClick", QStringLiteral("Grave o MDF-e antes de buscar documentos!"))) return;
    // The function is tested first because calling an empty std::function throws.
    const QString chave = BuscaChave() ? BuscaChave()(FID) : QString();
    if (chave.isEmpty()) return;
    // Setting the text does not raise the exit event, so the handler is called by hand to
    // normalise and colour the key. The key is only placed in the field; it is stored when the
    // user clicks Adicionar.
    EditDocChave->setText(chave);
    EditDocChaveExit();
}

void TMDFCadastroView::btnDocAdicionarClick()
{
    if (!ExigeMDF("btnDocAdicionarClick",
                  QStringLiteral("Grave o MDF-e antes de incluir documentos transportados!")))
        return;
    const int idDescarga = FQtdDescarga > 0 ? IDLinha(BufDescarga, DBGridDescarga) : 0;
    if (idDescarga <= 0) {
        Tools->Aviso(QStringLiteral("TMDFCadastroView - btnDocAdicionarClick"),
                     QStringLiteral("Escolha o município de descarga antes de lançar a chave! O documento se pendura "
                                    "no município, não no manifesto."));
        return;
    }
    // A chave é conferida com o tipo do emitente escolhido na tela, mesmo
    // antes de o manifesto ser gravado.
    if (!NovoMDFDescDocModel()->adiciona(idDescarga, EditDocChave->text(), CodigoCombo(ComboBoxTpEmit))) return;
    // The municipality list is reloaded, not just the keys, because its QTDE_DOC column changes
    // too. Passing the same ID keeps the municipality selected. After a refusal this point is not
    // reached, so the key stays in the field to be corrected.
    CarregaListaDescarga(idDescarga);
    EditDocChave->clear();
    // Clearing by code does not run the exit handler, so the colour of the previous key has to be
    // removed here.
    DefineCorFundo(EditDocChave, QColor());
    FocaSePuder(EditDocChave);
}

void TMDFCadastroView::btnDocExcluirClick()
{
    if (FID <= 0 || FQtdDoc == 0) return;
    const int l = LinhaAtual(DBGridDoc);
    const int id = Inteiro(BufDoc, l, QStringLiteral("ID"));
    if (id <= 0) return;
    QString chave = Texto(BufDoc, l, QStringLiteral("CHAVE")).trimmed();
    if (chave.isEmpty()) chave = QStringLiteral("selecionada");
    if (!Tools->Confirma(QStringLiteral("Excluir documento transportado"),
                         QStringLiteral("A chave \"%1\" será removida do município de descarga. Confirma?").arg(chave)))
        return;
    // Taken before the reload, which moves the table to row 0; the ID then brings it back to the
    // municipality the key belonged to.
    const int idDescarga = IDLinha(BufDescarga, DBGridDescarga);
    if (NovoMDFDescDocModel()->remove(id)) CarregaListaDescarga(idDescarga);
}

// --- seguros e averbações -------------------------------------------------------------------

void TMDFCadastroView::CarregaListaSeguro(int idPosiciona)
{
    {
        // Same scheme as in CarregaListaDescarga, with a flag of its own: row changes made during
        // the load do not fetch endorsements, and the call after the block fetches them once.
        TCarregandoLista carregando(FCarregandoSeguro);
        NovoMDFSeguroModel()->get(*BufSeguro, FID);
        MostraLista(DBGridSeguro, BufSeguro, ColunasSeguro());
        FQtdSeguro = BufSeguro->rowCount();
        PosicionaLinha(DBGridSeguro, 0);
        if (idPosiciona > 0 && FQtdSeguro > 0) {
            const int l = LinhaDoID(BufSeguro, idPosiciona);
            if (l >= 0) PosicionaLinha(DBGridSeguro, l);
        }
        GroupBoxSeguro->setTitle(QStringLiteral("Seguros da carga (%1 de 990)").arg(FQtdSeguro));
        btnSeguroExcluir->setEnabled(FQtdSeguro > 0);
    }
    CarregaListaAverb();
}

// Works from the current insurance row, so it must run after the insurance list has been loaded
// and positioned. Without a policy it empties the table and disables entry; with one it loads that
// policy's endorsements.
void TMDFCadastroView::CarregaListaAverb()
{
    const int idSeguro = FQtdSeguro > 0 ? IDLinha(BufSeguro, DBGridSeguro) : 0;
    if (idSeguro <= 0) {
        ColunasVazias(BufAverb, ColunasAverb());
        MostraLista(DBGridAverb, BufAverb, ColunasAverb());
        FQtdAverb = 0;
        GroupBoxAverb->setTitle(QStringLiteral("Averbações da apólice (nenhuma apólice selecionada)"));
    } else {
        NovoMDFSeguroAverbModel()->get(*BufAverb, idSeguro);
        MostraLista(DBGridAverb, BufAverb, ColunasAverb());
        FQtdAverb = BufAverb->rowCount();
        PosicionaLinha(DBGridAverb, 0);
        GroupBoxAverb->setTitle(QStringLiteral("Averbações da apólice (%1 de 990)").arg(FQtdAverb));
    }
    btnAverbExcluir->setEnabled(FQtdAverb > 0);
    EditAverbNAver->setEnabled(idSeguro > 0);
    btnAverbAdicionar->setEnabled(idSeguro > 0);
}

void TMDFCadastroView::DataSourceSeguroDataChange()
{
    if (FCarregandoSeguro) return;
    CarregaListaAverb();
}

void TMDFCadastroView::ComboBoxSeguroRespChange()
{
    // Only code 2 uses the contractor's document. Clearing the field for the others matters
    // because btnSeguroAdicionarClick sends its text without looking at the code. With nothing
    // chosen, CodigoCombo gives 0 and the field is disabled as well.
    const bool contratante = CodigoCombo(ComboBoxSeguroResp) == 2;
    EditSeguroRespDoc->setEnabled(contratante);
    if (!contratante) EditSeguroRespDoc->clear();
}

void TMDFCadastroView::btnSeguroAdicionarClick()
{
    if (!ExigeMDF("btnSeguroAdicionarClick", QStringLiteral("Grave o MDF-e antes de incluir seguros!"))) return;
    // No choice yields 0, which is sent to the model as 1 further down; a chosen code such as 2
    // goes unchanged.
    const int resp = CodigoCombo(ComboBoxSeguroResp);
    int id = 0;
    if (!NovoMDFSeguroModel()->adiciona(FID, EditSeguroXSeg->text(), EditSeguroCNPJ->text(), EditSeguroNApol->text(),
                                        resp > 0 ? resp : 1, EditSeguroRespDoc->text(), id))
        return;
    // Selecting the new policy also enables the endorsement field, which lets the focus move there
    // at the end.
    CarregaListaSeguro(id);
    // The fields are cleared only after a successful insert, and the responsible party stays
    // chosen for the next one; with code 2 the document field is emptied but remains enabled.
    for (QLineEdit* e : {EditSeguroXSeg, EditSeguroCNPJ, EditSeguroNApol, EditSeguroRespDoc}) e->clear();
    FocaSePuder(EditAverbNAver);
}

void TMDFCadastroView::btnSeguroExcluirClick()
{
    if (FID <= 0 || FQtdSeguro == 0) return;
    const int l = LinhaAtual(DBGridSeguro);
    const int id = Inteiro(BufSeguro, l, QStringLiteral("ID"));
    if (id <= 0) return;
    // The question names the policy number, or the insurer when that is blank, or a fixed word
    // when both are.
    QString nome = Texto(BufSeguro, l, QStringLiteral("NAPOL")).trimmed();
    if (nome.isEmpty()) nome = Texto(BufSeguro, l, QStringLiteral("XSEG")).trimmed();
    if (nome.isEmpty()) nome = QStringLiteral("selecionada");
    const int averbacoes = Inteiro(BufSeguro, l, QStringLiteral("QTDE_AVER"));
    const QString texto =
        averbacoes < 1 ? QStringLiteral("A apólice \"%1\" será removida do MDF-e. Confirma?").arg(nome)
                       : QStringLiteral("A apólice \"%1\" será removida do MDF-e COM as %2 averbação(ões) lançadas "
                                        "nela. Confirma?")
                             .arg(nome)
                             .arg(averbacoes);
    if (!Tools->Confirma(QStringLiteral("Excluir seguro da carga"), texto)) return;
    if (NovoMDFSeguroModel()->remove(id)) CarregaListaSeguro(0);
}

void TMDFCadastroView::btnAverbAdicionarClick()
{
    // Endorsements belong to the policy, not to the manifest, so the parent is the current
    // insurance row. Without one the method leaves with no message; CarregaListaAverb keeps the
    // button disabled in that case.
    const int idSeguro = FQtdSeguro > 0 ? IDLinha(BufSeguro, DBGridSeguro) : 0;
    if (FID <= 0 || idSeguro <= 0) return;
    if (!NovoMDFSeguroAverbModel()->adiciona(idSeguro, EditAverbNAver->text())) return;
    // Reloading the insurances refreshes the QTDE_AVER count, which the delete question for a
    // policy relies on, and through CarregaListaAverb the endorsements too.
    CarregaListaSeguro(idSeguro);
    EditAverbNAver->clear();
    FocaSePuder(EditAverbNAver);
}

void TMDFCadastroView::btnAverbExcluirClick()
{
    if (FID <= 0 || FQtdAverb == 0) return;
    const int l = LinhaAtual(DBGridAverb);
    const int id = Inteiro(BufAverb, l, QStringLiteral("ID"));
    if (id <= 0) return;
    QString numero = Texto(BufAverb, l, QStringLiteral("NAVER")).trimmed();
    if (numero.isEmpty()) numero = QStringLiteral("selecionada");
    if (!Tools->Confirma(QStringLiteral("Excluir averbação"),
                         QStringLiteral("A averbação \"%1\" será removida da apólice. Confirma?").arg(numero)))
        return;
    // Read while the table is still on this policy; the reload starts from row 0 and needs the ID
    // to return to it.
    const int idSeguro = IDLinha(BufSeguro, DBGridSeguro);
    if (NovoMDFSeguroAverbModel()->remove(id)) CarregaListaSeguro(idSeguro);
}
