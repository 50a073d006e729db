// Tela de edição da NF: o destinatário (busca, código digitado, cadastro do
// cliente sem perder a nota), a aba "Transporte" (modalidade do frete,
// transportadora e veículo) e a aba "Entrega / Retirada", com as consultas de
// CNPJ e de CEP.
#include "issuing/nfe/view.nf_cadastro.h"
#include "widgets/QuorForaDaTela.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "issuing/nfe/view.nf_cadastro_apoio.h"
#include "masterdata/consultas.cliente_fornecedor.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"
#include "platform/DocumentosBR.h"
#include "widgets/view.vendas_comum.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace VendasTela;
using namespace NFCadastroTela;

namespace {

// Builds and runs the recipient panel, the transport tab and the delivery and pickup tab of the
// invoice screen. The recipient lives in FCliente plus an optional consumer document and name; the
// Define methods change that state and MostraDestinatario redraws the labels from it. Entrega and
// Retirada are two TLocal structs filled by MontaLocal, and one set of methods serves both, with
// small click handlers choosing the struct. A municipality combo holds the list of one UF, so code
// that fills an address selects the UF, reloads the list and only then looks up the name. CNPJ and
// CEP lookups work on copies of the field text and overwrite only what came back filled.
QComboBox* ComboMunicipio(QWidget* pai, const QString& nome)
{
    auto* c = Combo(pai, nome);
    // Editable, so a municipality missing from the list can still be shown as text. NoInsert keeps
    // Enter from adding typed text as a list item, which would have no code behind it.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace

// --- montagem ---------------------------------------------------------------------------------

QWidget* TNFCadastroView::MontaTransporte()
{
    // The page is created without a parent, so whoever receives it has to take ownership, for
    // instance by adding it to a tab widget. The controls below belong to the page or to its group
    // boxes and are destroyed with it.
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetTransporte"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->setSpacing(4);

    auto* linhaFrete = new QHBoxLayout();
    ComboBoxModFrete = Combo(aba, QStringLiteral("ComboBoxModFrete"));
    linhaFrete->addWidget(new QLabel(QStringLiteral("Modalidade do Frete"), aba));
    linhaFrete->addWidget(ComboBoxModFrete, 1);
    arranjo->addLayout(linhaFrete);

    GroupBoxTransportadora = new QGroupBox(QStringLiteral("Transportadora"), aba);
    GroupBoxTransportadora->setObjectName(QStringLiteral("GroupBoxTransportadora"));
    auto* lt = new QGridLayout(GroupBoxTransportadora);
    lt->setVerticalSpacing(2);
    EditTranspCNPJCPF = Edit(GroupBoxTransportadora, QStringLiteral("EditTranspCNPJCPF"));
    btnBuscaTranspCNPJ = Botao(GroupBoxTransportadora, QStringLiteral("btnBuscaTranspCNPJ"), QStringLiteral("Consultar CNPJ"),
                               QStringLiteral("Busca os dados da transportadora pelo CNPJ"),
                               [this] { btnBuscaTranspCNPJClick(); });
    btnBuscaTranspCadastro = Botao(GroupBoxTransportadora, QStringLiteral("btnBuscaTranspCadastro"),
                                   QStringLiteral("Transportadoras"),
                                   QStringLiteral("Lista as Transportadoras já utilizadas em NFs passadas."),
                                   [this] { btnBuscaTranspCadastroClick(); });
    EditTranspIE = Edit(GroupBoxTransportadora, QStringLiteral("EditTranspIE"));
    EditTranspXNome = Edit(GroupBoxTransportadora, QStringLiteral("EditTranspXNome"));
    // The limit also applies to text set from code: a 75-character name from a lookup is cut to
    // its first 60.
    EditTranspXNome->setMaxLength(60);
    EditTranspXEnder = Edit(GroupBoxTransportadora, QStringLiteral("EditTranspXEnder"));
    EditTranspXEnder->setMaxLength(60);
    ComboBoxTranspUF = Combo(GroupBoxTransportadora, QStringLiteral("ComboBoxTranspUF"));
    ComboBoxTranspXMun = ComboMunicipio(GroupBoxTransportadora, QStringLiteral("ComboBoxTranspXMun"));
    lt->addWidget(new QLabel(QStringLiteral("CNPJ / CPF"), GroupBoxTransportadora), 0, 0);
    lt->addWidget(EditTranspCNPJCPF, 1, 0);
    lt->addWidget(btnBuscaTranspCNPJ, 1, 1);
    lt->addWidget(btnBuscaTranspCadastro, 1, 2);
    lt->addWidget(new QLabel(QStringLiteral("IE"), GroupBoxTransportadora), 0, 3);
    lt->addWidget(EditTranspIE, 1, 3);
    lt->addWidget(new QLabel(QStringLiteral("Nome / Razão"), GroupBoxTransportadora), 0, 4);
    lt->addWidget(EditTranspXNome, 1, 4, 1, 2);
    lt->addWidget(new QLabel(QStringLiteral("Endereço"), GroupBoxTransportadora), 2, 0);
    lt->addWidget(EditTranspXEnder, 3, 0, 1, 3);
    lt->addWidget(new QLabel(QStringLiteral("UF"), GroupBoxTransportadora), 2, 3);
    lt->addWidget(ComboBoxTranspUF, 3, 3);
    lt->addWidget(new QLabel(QStringLiteral("Município"), GroupBoxTransportadora), 2, 4);
    lt->addWidget(ComboBoxTranspXMun, 3, 4, 1, 2);
    lt->setColumnStretch(4, 1);
    arranjo->addWidget(GroupBoxTransportadora);

    GroupBoxVeiculo = new QGroupBox(QStringLiteral("Veículo"), aba);
    GroupBoxVeiculo->setObjectName(QStringLiteral("GroupBoxVeiculo"));
    auto* lv = new QHBoxLayout(GroupBoxVeiculo);
    EditVeicPlaca = Edit(GroupBoxVeiculo, QStringLiteral("EditVeicPlaca"));
    // Seven characters hold a Brazilian plate written without the hyphen.
    EditVeicPlaca->setMaxLength(7);
    ComboBoxVeicUF = Combo(GroupBoxVeiculo, QStringLiteral("ComboBoxVeicUF"));
    EditVeicRNTC = Edit(GroupBoxVeiculo, QStringLiteral("EditVeicRNTC"));
    EditVeicRNTC->setMaxLength(20);
    lv->addWidget(new QLabel(QStringLiteral("Placa"), GroupBoxVeiculo));
    lv->addWidget(EditVeicPlaca);
    lv->addWidget(new QLabel(QStringLiteral("UF"), GroupBoxVeiculo));
    lv->addWidget(ComboBoxVeicUF);
    lv->addWidget(new QLabel(QStringLiteral("RNTC"), GroupBoxVeiculo));
    lv->addWidget(EditVeicRNTC);
    lv->addStretch(1);
    arranjo->addWidget(GroupBoxVeiculo);

    GroupBoxVolumes = new QGroupBox(QStringLiteral("Volumes"), aba);
    GroupBoxVolumes->setObjectName(QStringLiteral("GroupBoxVolumes"));
    auto* lvol = new QVBoxLayout(GroupBoxVolumes);
    auto* entrada = new QGridLayout();
    entrada->setVerticalSpacing(2);
    EditVolQVol = Edit(GroupBoxVolumes, QStringLiteral("EditVolQVol"));
    EditVolEsp = Edit(GroupBoxVolumes, QStringLiteral("EditVolEsp"));
    EditVolMarca = Edit(GroupBoxVolumes, QStringLiteral("EditVolMarca"));
    EditVolNVol = Edit(GroupBoxVolumes, QStringLiteral("EditVolNVol"));
    EditVolPesoL = Edit(GroupBoxVolumes, QStringLiteral("EditVolPesoL"));
    EditVolPesoB = Edit(GroupBoxVolumes, QStringLiteral("EditVolPesoB"));
    btnVolAdicionar = Botao(GroupBoxVolumes, QStringLiteral("btnVolAdicionar"), QStringLiteral("Adicionar"),
                            QStringLiteral("F1 - Adicionar"), [this] { btnVolAdicionarClick(); });
    btnVolExcluir = Botao(GroupBoxVolumes, QStringLiteral("btnVolExcluir"), QStringLiteral("Excluir"),
                          QStringLiteral("F5 - Excluir"), [this] { btnVolExcluirClick(); });
    btnVolAdicionar->SetTextoAguarde(QStringLiteral("Adicionando..."));
    btnVolExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    // The order of this list is the order on screen: pair i gets column i, with its label in row 0
    // and its field in row 1.
    const QList<std::pair<QString, QWidget*>> campos = {
        {QStringLiteral("Qtd."), EditVolQVol},           {QStringLiteral("Espécie"), EditVolEsp},
        {QStringLiteral("Marca"), EditVolMarca},         {QStringLiteral("Numeração"), EditVolNVol},
        {QStringLiteral("Peso Líquido"), EditVolPesoL}, {QStringLiteral("Peso Bruto"), EditVolPesoB},
    };
    for (int i = 0; i < campos.size(); ++i) {
        entrada->addWidget(new QLabel(campos[i].first, GroupBoxVolumes), 0, i);
        entrada->addWidget(campos[i].second, 1, i);
    }
    // The buttons follow the last field. With six fields in columns 0 to 5 they land in 6 and 7,
    // and a new field in the list moves them along.
    entrada->addWidget(btnVolAdicionar, 1, int(campos.size()));
    entrada->addWidget(btnVolExcluir, 1, int(campos.size()) + 1);
    // These stretch columns are fixed numbers that mean Espécie and Marca. Reordering the list
    // above requires changing them too.
    entrada->setColumnStretch(1, 2);
    entrada->setColumnStretch(2, 2);
    lvol->addLayout(entrada);
    // The model's parent is the screen, not the grid, so it lives as long as the view that refers
    // to it through BufVol.
    BufVol = new QStandardItemModel(this);
    DBGridVol = Grade(GroupBoxVolumes, BufVol);
    DBGridVol->setObjectName(QStringLiteral("DBGridVol"));
    lvol->addWidget(DBGridVol, 1);
    arranjo->addWidget(GroupBoxVolumes, 1);

    LigaTecla(EditTranspCNPJCPF, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(EditTranspCNPJCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaTecla(EditTranspIE, &TPadraoView::PadraoDocKeyPress);
    ::LigaSaida(EditTranspIE, [this](QObject*) {
        // Cleaning comes first so that ValidaIE judges the text that stays in the field. The UF
        // combo is read at the moment of leaving, not when the handler is connected.
        LimpaIE(EditTranspIE);
        ValidaIE(EditTranspIE, ComboBoxTranspUF);
    });
    LigaSaida(EditTranspXNome, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditTranspXEnder, &TPadraoView::PadraoTextoExit);
    LigaSaida(EditVeicPlaca, &TPadraoView::PadraoTextoExit);
    LigaTecla(EditVolQVol, &TPadraoView::PadraoNumeroKeyPress);
    for (QLineEdit* e : {EditVolPesoL, EditVolPesoB}) {
        LigaTecla(e, &TPadraoView::PadraoValorKeyPress);
        ::LigaSaida(e, [this](QObject* s) {
            // The handler is shared by both weights and receives the sender as a plain QObject,
            // hence the cast. A typed "12,5" is rewritten as "12,500".
            if (auto* edit = qobject_cast<QLineEdit*>(s))
                edit->setText(Currency(LeValor(edit->text())).ParaTextoFixo(3, QLatin1Char(',')));
        });
    }
    // This signal also fires when code changes the selection. Selecting 9 from code therefore
    // clears the carrier and vehicle fields, so a caller that loads an invoice should set the
    // freight mode before filling them.
    connect(ComboBoxModFrete, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ComboBoxModFreteChange(); });
    ::LigaSaida(ComboBoxTranspUF, [this](QObject*) { CarregaMunicipios(ComboBoxTranspUF, ComboBoxTranspXMun); });
    // The list is reloaded on text change as well as on leaving the combo. The second call is
    // cheap because RecarregaMunicipios returns at once when the list already belongs to that UF.
    connect(ComboBoxTranspUF, &QComboBox::currentTextChanged, this,
            [this] { CarregaMunicipios(ComboBoxTranspUF, ComboBoxTranspXMun); });
    return aba;
}

// Inscrição estadual como o leiaute a aceita: "ISENTO" fica "ISENTO", o
// vazio fica vazio e o resto só com os dígitos (nada vira "0").
void TNFCadastroView::LimpaIE(QLineEdit* edit)
{
    // Trimming and upper-casing come before the comparison, so " isento " is recognised and stored
    // as "ISENTO" instead of being reduced to digits.
    const QString t = edit->text().trimmed().toUpper();
    edit->setText(t == QLatin1String("ISENTO") ? t : Tools->SoNumeros(t, true));
}

// Creates one address block and stores its controls in local. The flag entrega picks the name
// part, some captions and the click handlers; the layout is the same for both blocks. The pointers
// in local don't own anything, since the group box is the parent of the controls.
QGroupBox* TNFCadastroView::MontaLocal(QWidget* pai, const QString& titulo, TLocal& local, bool entrega)
{
    // This word goes into the object names, giving "EditEntregaCNPJCPF" for one block and
    // "EditRetiradaCNPJCPF" for the other, so the names stay distinct on a page that holds both.
    const QString base = entrega ? QStringLiteral("Entrega") : QStringLiteral("Retirada");
    local.Grupo = new QGroupBox(titulo, pai);
    local.Grupo->setObjectName(QStringLiteral("GroupBox") + base);
    auto* g = local.Grupo;
    auto* l = new QGridLayout(g);
    l->setVerticalSpacing(2);
    local.CNPJCPF = Edit(g, QStringLiteral("Edit%1CNPJCPF").arg(base));
    // Each lambda has its own type, so the two branches of the conditional need the explicit
    // std::function to have a common one. The same holds for the other buttons of the block.
    local.btnBuscaCNPJ = Botao(g, QStringLiteral("btnBusca%1CNPJ").arg(base), QStringLiteral("Consultar CNPJ"),
                               QStringLiteral("Busca os dados pelo CNPJ"),
                               entrega ? std::function<void()>([this] { btnBuscaEntregaCNPJClick(); })
                                       : std::function<void()>([this] { btnBuscaRetiradaCNPJClick(); }));
    local.XNome = Edit(g, QStringLiteral("Edit%1XNome").arg(base));
    local.XNome->setMaxLength(60);
    local.IE = Edit(g, QStringLiteral("Edit%1IE").arg(base));
    local.CEP = Edit(g, QStringLiteral("Edit%1CEP").arg(base));
    local.btnBuscaCEP = Botao(g, QStringLiteral("btnBusca%1CEP").arg(base), QStringLiteral("CEP"),
                              QStringLiteral("Busca endereço pelo CEP"),
                              entrega ? std::function<void()>([this] { btnBuscaEntregaCEPClick(); })
                                      : std::function<void()>([this] { btnBuscaRetiradaCEPClick(); }));
    local.XLgr = Edit(g, QStringLiteral("Edit%1XLgr").arg(base));
    local.XLgr->setMaxLength(60);
    // Depois do logradouro, à direita dele (a ordem de criação é a do Tab).
    local.btnBuscaCEPLgr = Botao(g, QStringLiteral("btnBusca%1CEPLgr").arg(base), QStringLiteral("Buscar CEP"),
                                 QStringLiteral("Busca o CEP pelo nome do logradouro"),
                                 entrega ? std::function<void()>([this] { btnBuscaEntregaCEPLgrClick(); })
                                         : std::function<void()>([this] { btnBuscaRetiradaCEPLgrClick(); }));
    local.Nro = Edit(g, QStringLiteral("Edit%1Nro").arg(base));
    local.Nro->setMaxLength(60);
    local.XCpl = Edit(g, QStringLiteral("Edit%1XCpl").arg(base));
    local.XCpl->setMaxLength(60);
    local.XBairro = Edit(g, QStringLiteral("Edit%1XBairro").arg(base));
    local.XBairro->setMaxLength(60);
    local.UF = Combo(g, QStringLiteral("ComboBox%1UF").arg(base));
    local.XMun = ComboMunicipio(g, QStringLiteral("ComboBox%1XMun").arg(base));
    local.Fone = Edit(g, QStringLiteral("Edit%1Fone").arg(base));
    local.Email = Edit(g, QStringLiteral("Edit%1Email").arg(base));
    local.Email->setMaxLength(60);
    local.btnLimpar = Botao(g, QStringLiteral("btnLimpar%1").arg(base), QStringLiteral("Limpar"),
                            entrega ? QStringLiteral("Limpar o local de entrega") : QStringLiteral("Limpar o local de retirada"),
                            entrega ? std::function<void()>([this] { btnLimparEntregaClick(); })
                                    : std::function<void()>([this] { btnLimparRetiradaClick(); }));
    local.btnLimpar->SetTextoAguarde(QStringLiteral("Limpando..."));
    auto campo = [&](const QString& legenda, QWidget* w, int linha, int coluna, int largura = 1) {
        l->addWidget(new QLabel(legenda, g), linha * 2, coluna, 1, largura);
        l->addWidget(w, linha * 2 + 1, coluna, 1, largura);
    };
    campo(QStringLiteral("CNPJ / CPF"), local.CNPJCPF, 0, 0);
    l->addWidget(local.btnBuscaCNPJ, 1, 1);
    campo(QStringLiteral("Nome / Razão"), local.XNome, 0, 2, 2);
    campo(QStringLiteral("IE"), local.IE, 0, 4);
    campo(QStringLiteral("CEP"), local.CEP, 1, 0);
    l->addWidget(local.btnBuscaCEP, 3, 1);
    campo(QStringLiteral("Logradouro"), local.XLgr, 1, 2, 2);
    l->addWidget(local.btnBuscaCEPLgr, 3, 4);
    campo(QStringLiteral("Número"), local.Nro, 2, 0);
    campo(QStringLiteral("Complemento"), local.XCpl, 2, 1);
    campo(QStringLiteral("Bairro"), local.XBairro, 2, 2);
    campo(QStringLiteral("UF"), local.UF, 2, 3);
    campo(QStringLiteral("Município"), local.XMun, 2, 4);
    campo(QStringLiteral("Fone"), local.Fone, 3, 0);
    campo(QStringLiteral("E-mail"), local.Email, 3, 1, 3);
    l->addWidget(local.btnLimpar, 7, 4);
    l->setColumnStretch(2, 2);
    l->setColumnStretch(4, 1);
    // The wiring copies the control pointers out of local, so it has to run after all of them have
    // been created.
    LigaLocal(local, entrega);
    return g;
}

void TNFCadastroView::LigaLocal(TLocal& local, bool entrega)
{
    LigaTecla(local.CNPJCPF, &TPadraoView::PadraoDocKeyPress);
    LigaSaida(local.CNPJCPF, &TPadraoView::PadraoCNPJ_CPF_Exit);
    LigaTecla(local.IE, &TPadraoView::PadraoDocKeyPress);
    // The lambdas capture the control pointers by value and not the reference to local, so they
    // don't depend on that reference after this method returns.
    QLineEdit* ie = local.IE;
    QComboBox* uf = local.UF;
    ::LigaSaida(local.IE, [this, ie, uf](QObject*) {
        LimpaIE(ie);
        ValidaIE(ie, uf);
    });
    LigaTecla(local.CEP, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(local.CEP, &TPadraoView::PadraoCEP_Exit);
    LigaTecla(local.Fone, &TPadraoView::PadraoNumeroKeyPress);
    LigaSaida(local.Fone, &TPadraoView::PadraoFoneExit);
    for (QLineEdit* e : {local.XNome, local.XLgr, local.Nro, local.XCpl, local.XBairro})
        LigaSaida(e, &TPadraoView::PadraoTextoExit);
    // O e-mail vira minúsculas.
    QLineEdit* email = local.Email;
    // textEdited fires for the user's typing but not for setText, so the correction below doesn't
    // trigger itself. For the same reason an e-mail set by code is not lowered here, and
    // BuscaLocalCNPJ does it on its own.
    connect(email, &QLineEdit::textEdited, this, [email](const QString& t) {
        // setText moves the cursor to the end, so the position is saved first. Typing "B" between
        // "a" and "c" leaves the cursor at 2, and it is put back at 2 in "abc".
        const int pos = email->cursorPosition();
        if (t != t.toLower()) {
            email->setText(t.toLower());
            email->setCursorPosition(pos);
        }
    });
    QComboBox* mun = local.XMun;
    ::LigaSaida(local.UF, [this, uf, mun](QObject*) { CarregaMunicipios(uf, mun); });
    connect(uf, &QComboBox::currentTextChanged, this, [this, uf, mun] { CarregaMunicipios(uf, mun); });
    Q_UNUSED(entrega);
}

QWidget* TNFCadastroView::MontaEntregaRetirada()
{
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("TabSheetEntregaRetirada"));
    auto* arranjo = new QVBoxLayout(aba);
    arranjo->addWidget(MontaLocal(aba, QStringLiteral("Local de Entrega"), Entrega, true));
    arranjo->addWidget(MontaLocal(aba, QStringLiteral("Local de Retirada"), Retirada, false));
    arranjo->addStretch(1);
    return aba;
}

// --- destinatário -------------------------------------------------------------------------------

void TNFCadastroView::DefineConsumidor(const QString& documento, const QString& nome)
{
    // FCliente is left as it was. While the document is not empty, it takes precedence over the
    // client in the caption and in the document label.
    FDocConsumidor = Tools->LimpaDoc(documento);
    FNomeConsumidor = nome;
    MostraDestinatario();
}

void TNFCadastroView::DefineCliente(std::shared_ptr<ICliente> cliente)
{
    FCliente = std::move(cliente);
    // The consumer data must go when a client is set, otherwise MostraDestinatario would keep
    // showing the old document over the new client. A null client is accepted and shows as no
    // recipient.
    FDocConsumidor.clear();
    FNomeConsumidor.clear();
    MostraDestinatario();
}

void TNFCadastroView::MostraDestinatario()
{
    if (FCliente && FCliente->GetID() > 0) {
        LabelCliente->setText(FCliente->GetNOME_DOCUMENTO());
        EditIDCliente->setText(QString::number(FCliente->GetID()));
    } else {
        LabelCliente->setText(QStringLiteral("Sem destinatário"));
        EditIDCliente->clear();
    }
    // This call writes LabelDestDoc from the client, so it has to come before the consumer block,
    // which may overwrite that label.
    MostraDadosDestinatario();
    if (!FDocConsumidor.isEmpty()) {
        const QString doc = Tools->FormataCNPJCPF(FDocConsumidor);
        QString legenda = QStringLiteral("CPF: ") + doc;
        // With a name the caption reads as name, dash and "CPF: " with the document; without one
        // only the document part appears.
        if (!FNomeConsumidor.trimmed().isEmpty()) legenda = FNomeConsumidor.trimmed() + QStringLiteral(" - ") + legenda;
        LabelCliente->setText(legenda);
        LabelDestDoc->setText(QStringLiteral("CNPJ / CPF: ") + doc);
    }
}

void TNFCadastroView::MostraDadosDestinatario()
{
    // With no client the labels keep their captions and lose their values, so nothing from the
    // previous recipient stays on screen.
    const bool tem = FCliente != nullptr;
    QString doc;
    // A valid CNPJ wins; in any other case the CPF is used, so a malformed CNPJ is not displayed.
    // If the CPF is blank too, the label shows only its caption.
    if (tem) doc = CNPJEhValido(FCliente->GetCNPJ()) ? FCliente->GetCNPJ() : FCliente->GetCPF();
    if (!doc.trimmed().isEmpty()) doc = Tools->FormataCNPJCPF(doc);
    QString indIE;
    // A missing client is treated as 0, which like any code other than 1, 2 and 9 leaves the text
    // empty.
    switch (tem ? FCliente->GetINDIEDEST() : 0) {
    case 1: indIE = QStringLiteral("Contribuinte"); break;
    case 2: indIE = QStringLiteral("Isento"); break;
    case 9: indIE = QStringLiteral("Não Contribuinte"); break;
    default: break;
    }
    const QString fone = tem ? FCliente->GetTEL1() : QString();
    LabelDestFantasia->setText(QStringLiteral("Fantasia: ") + (tem ? FCliente->GetFANTASIA() : QString()));
    LabelDestDoc->setText(QStringLiteral("CNPJ / CPF: ") + doc);
    LabelDestIE->setText(QStringLiteral("IE: ") + (tem ? FCliente->GetIE() : QString()));
    LabelDestIndIE->setText(QStringLiteral("IndIE: ") + indIE);
    LabelDestLogradouro->setText(QStringLiteral("Logradouro: ") + (tem ? FCliente->GetLOGRADOURO() : QString()));
    LabelDestNumero->setText(QStringLiteral("Número: ") + (tem ? FCliente->GetNUMERO() : QString()));
    LabelDestComplemento->setText(QStringLiteral("Complemento: ") + (tem ? FCliente->GetCOMPLEMENTO() : QString()));
    LabelDestBairro->setText(QStringLiteral("Bairro: ") + (tem ? FCliente->GetBAIRRO() : QString()));
    LabelDestMunicipio->setText(QStringLiteral("Município: ") + (tem ? FCliente->GetMUNICIPIO() : QString()));
    LabelDestUF->setText(QStringLiteral("UF: ") + (tem ? FCliente->GetUF() : QString()));
    // The CEP is kept as a number, and a value below 1 means there is none, so it is not
    // formatted.
    LabelDestCEP->setText(QStringLiteral("CEP: ") +
                          (tem && FCliente->GetCEP() >= 1 ? Tools->FormataCEP(FCliente->GetCEP()) : QString()));
    LabelDestFone->setText(QStringLiteral("Fone: ") + (fone.trimmed().isEmpty() ? QString() : Tools->FormataFone(fone)));
    LabelDestEmail->setText(QStringLiteral("Email: ") + (tem ? FCliente->GetEMAIL() : QString()));
}

void TNFCadastroView::btnBuscaClienteClick()
{
    // BuscaCliente() returns a callable that may be unset: the first call tests it and the second
    // runs the search. No callable and a search result of 0 end the same way, with the recipient
    // reset instead of kept.
    const int id = BuscaCliente() ? BuscaCliente()() : 0;
    if (id == 0) {
        btnLimpaClienteClick();
        return;
    }
    DefineCliente(NovoClienteModel()->find(id));
    EditIDCliente->setEnabled(false);
}

void TNFCadastroView::btnLimpaClienteClick()
{
    // Client 1 stands for nobody in particular: btnEditaDadosClienteClick treats only IDs above 1
    // as an existing record.
    DefineCliente(NovoClienteModel()->find(1));
    EditIDCliente->setEnabled(false);
}

void TNFCadastroView::CarregaClientePorID(const QString& texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    // Letters, an empty text, a number too large for int and an ID without a record all fall
    // through to the search at the end, so the user is not left with a rejected code.
    if (ok && id > 0) {
        auto cliente = NovoClienteModel()->find(id);
        if (cliente && cliente->GetID() > 0) {
            DefineCliente(cliente);
            // The field is locked again once a code is accepted; AlternaIDCliente is what unlocks
            // it for typing.
            EditIDCliente->setEnabled(false);
            return;
        }
    }
    btnBuscaClienteClick();
}

void TNFCadastroView::AlternaIDCliente()
{
    EditIDCliente->setEnabled(!EditIDCliente->isEnabled());
    if (EditIDCliente->isEnabled()) {
        // The page is brought to the front before the focus is set, because a field on a hidden
        // page can't take the keyboard. Selecting everything lets the next digits replace the old
        // code.
        PageControlNF->setCurrentWidget(TabSheetDadosPrincipais);
        EditIDCliente->setFocus();
        EditIDCliente->selectAll();
    }
}

void TNFCadastroView::btnEditaDadosClienteClick()
{
    // IDs 0 and 1 go down the path of a new record, which also skips the confirmation.
    const bool existente = FCliente && FCliente->GetID() > 1;
    if (existente) {
        const QStringList linhas = {
            QStringLiteral("Editar o cadastro de ") + FCliente->GetNOME() + QStringLiteral("?"),
            QString(),
            QStringLiteral("A NF é gravada e a tela sai da nota."),
            FID > 0 ? QStringLiteral("Ao terminar o cadastro (Salvar ou Fechar) você volta para esta NF.")
                    : QStringLiteral("Ao terminar o cadastro você fica na listagem de clientes."),
        };
        if (!Tools->Confirma(QStringLiteral("Cadastro do cliente"), linhas.join(QStringLiteral("\r\n")))) return;
    }
    if (FID > 0) {
        // If the header can't be saved, the method stops here and the user stays on the invoice
        // with the edits still on screen.
        if (!SalvaCabecalho()) return;
        if (INavegador* nav = Navegador()) {
            // The return target is registered before the client screen opens, since opening it
            // leaves this one. Model 55 returns to the NF-e screen and any other model to the
            // NFC-e screen.
            nav->DefineRetorno(FModelo == 55 ? TTelaId::NFeCadastro : TTelaId::NFCeCadastro, FID);
        }
    }
    // An existing client is opened with operation 2 and its ID; a new one with operation 1 and ID
    // 0.
    NovoClienteController()->DefinirOperacao(existente ? 2 : 1).DefinirID(existente ? FCliente->GetID() : 0).AbreCadastro();
}

void TNFCadastroView::btnCalcClick()
{
    Tools->Calculadora();
}

// --- transporte -----------------------------------------------------------------------------------

void TNFCadastroView::CarregaMunicipios(QComboBox* uf, QComboBox* municipios)
{
    RecarregaMunicipios(uf, municipios);
}

namespace NFCadastroTela {

void RecarregaMunicipios(QComboBox* uf, QComboBox* municipios)
{
    // The UF whose list is loaded is remembered on the municipality combo itself, so each combo
    // keeps its own state and the function serves the carrier, delivery and pickup alike.
    static const char* const ufDaLista = "ufDaLista";
    const QString sigla = uf->currentText().trimmed();
    const QVariant carregada = municipios->property(ufDaLista);
    // The count matters because other methods empty the combo without touching the property: with
    // "SP" remembered and no items left, choosing SP again has to reload. isValid separates a
    // combo never handled from one already handled with an empty UF.
    if (carregada.isValid() && carregada.toString() == sigla && (sigla.isEmpty() || municipios->count() > 0)) return;
    municipios->setProperty(ufDaLista, sigla);
    // Without a UF there is no list to offer, and the typed text goes too, so a municipality
    // doesn't remain without its state.
    if (sigla.isEmpty()) {
        municipios->clear();
        municipios->setEditText(QString());
        return;
    }
    // O município escolhido fica só quando o código dele é da UF nova: o de
    // mesmo nome em outra UF é outro município.
    PoeNoCombo(municipios, TQuorDB().CarregaComboBoxMunicipios(sigla));
}

} // namespace NFCadastroTela

void TNFCadastroView::CarregaComboModFrete()
{
    // The items are added only once, so later calls keep the current choice. The codes jump from 4
    // to 9, so position and code differ: 9 sits at index 5, which is why selection goes through
    // the item data.
    if (ComboBoxModFrete->count() == 0)
        PoeCodigos(ComboBoxModFrete, {QStringLiteral("0 - Contratação por conta do Remetente (CIF)"),
                                      QStringLiteral("1 - Contratação por conta do Destinatário (FOB)"),
                                      QStringLiteral("2 - Contratação por conta de Terceiros"),
                                      QStringLiteral("3 - Transporte próprio por conta do Remetente"),
                                      QStringLiteral("4 - Transporte próprio por conta do Destinatário"),
                                      QStringLiteral("9 - Sem ocorrência de transporte")});
    // PoeCodigos leaves nothing selected, and an invoice without a freight mode starts at 9. This
    // selection fires ComboBoxModFreteChange, which clears the carrier and vehicle fields.
    if (ComboBoxModFrete->currentIndex() < 0) SelecionaCodigo(ComboBoxModFrete, 9);
    // One combo is tested for both, since the two UF combos are filled together from a single
    // query.
    if (ComboBoxTranspUF->count() == 0) {
        const TListaCombo ufs = TQuorDB().CarregaComboBoxUF();
        for (QComboBox* c : {ComboBoxTranspUF, ComboBoxVeicUF}) {
            PoeNoCombo(c, ufs);
            // No state may look chosen before the user or the loaded invoice sets one.
            c->setCurrentIndex(-1);
        }
        ComboBoxTranspXMun->clear();
    }
    // Called directly because the change signal doesn't fire when the freight mode was already
    // selected, and the groups still have to match it.
    HabilitaTransporte();
}

void TNFCadastroView::CarregaCombosUFEntregaRetirada()
{
    // The delivery combo answers for both blocks, because the loop below fills them in the same
    // pass.
    if (Entrega.UF->count() > 0) return;
    const TListaCombo ufs = TQuorDB().CarregaComboBoxUF();
    for (TLocal* local : {&Entrega, &Retirada}) {
        PoeNoCombo(local->UF, ufs);
        local->UF->setCurrentIndex(-1);
        local->XMun->clear();
    }
}

void TNFCadastroView::ComboBoxModFreteChange()
{
    // Only code 9 erases the fields; moving between the other modes keeps the carrier and vehicle
    // already entered.
    if (CodigoCombo(ComboBoxModFrete) == 9) LimpaTransporte();
    HabilitaTransporte();
}

void TNFCadastroView::HabilitaTransporte()
{
    // With nothing selected CodigoCombo gives -1, which differs from 9, so the groups stay enabled
    // until 9 is chosen.
    const bool com = CodigoCombo(ComboBoxModFrete) != 9;
    for (QGroupBox* g : {GroupBoxTransportadora, GroupBoxVeiculo, GroupBoxVolumes}) g->setEnabled(com);
}

void TNFCadastroView::LimpaTransporte()
{
    for (QLineEdit* e : {EditTranspXNome, EditTranspCNPJCPF, EditTranspIE, EditTranspXEnder, EditVeicPlaca, EditVeicRNTC})
        e->clear();
    // Clearing a field from code doesn't run its exit handler, so the colour of the last
    // validation has to be removed here; an invalid QColor stands for no colour.
    DefineCorFundo(EditTranspCNPJCPF, QColor());
    DefineCorFundo(EditTranspIE, QColor());
    ComboBoxTranspUF->setCurrentIndex(-1);
    ComboBoxTranspXMun->clear();
    ComboBoxVeicUF->setCurrentIndex(-1);
}

void TNFCadastroView::LimpaVolume()
{
    for (QLineEdit* e : {EditVolQVol, EditVolEsp, EditVolMarca, EditVolNVol}) e->clear();
    // The weights restart in the three-decimal form that their exit handler produces, instead of
    // empty like the other fields.
    EditVolPesoL->setText(QStringLiteral("0,000"));
    EditVolPesoB->setText(QStringLiteral("0,000"));
    HabilitaTransporte();
    AtualizaVolumes();
}

void TNFCadastroView::ValidaIE(QLineEdit* edit, QComboBox* uf)
{
    const QString ie = Tools->LimpaDoc(edit->text());
    const QString sigla = uf->currentText().trimmed();
    // Registration numbers follow rules that differ by state, so without a number or a UF there is
    // nothing to check and the field loses its colour.
    if (ie.isEmpty() || sigla.isEmpty()) {
        DefineCorFundo(edit, QColor());
        return;
    }
    // The result only paints the field; the text is neither changed nor refused. The cleaned copy
    // above serves the emptiness test, while the validation gets the text as typed.
    DefineCorFundo(edit, ValidaIECadastro(sigla, edit->text()) ? CorCampoValido : CorCampoInvalido);
}

void TNFCadastroView::btnBuscaTranspCadastroClick()
{
    // An unset search callable yields an empty record, and an empty name counts as nothing chosen,
    // so the fields on screen stay as they were.
    const TDadosTransportadora t = BuscaTransportadora() ? BuscaTransportadora()() : TDadosTransportadora{};
    if (t.XNome.isEmpty()) return;
    EditTranspXNome->setText(t.XNome);
    EditTranspCNPJCPF->setText(t.CNPJCPF);
    EditTranspIE->setText(t.IE);
    EditTranspXEnder->setText(t.XEnder);
    // The order of these three lines matters: the municipality is searched in the list loaded for
    // the new UF. Looked up first, it would be searched among the previous state's names.
    LocalizaNoCombo(ComboBoxTranspUF, t.UF);
    CarregaMunicipios(ComboBoxTranspUF, ComboBoxTranspXMun);
    LocalizaNoCombo(ComboBoxTranspXMun, t.XMun);
    // setText doesn't raise the leaving event, so the exit handler is called by hand to treat the
    // document as if it had been typed. With no document only the old colour is removed.
    if (!t.CNPJCPF.trimmed().isEmpty()) PadraoCNPJ_CPF_Exit(EditTranspCNPJCPF);
    else DefineCorFundo(EditTranspCNPJCPF, QColor());
    ValidaIE(EditTranspIE, ComboBoxTranspUF);
}

void TNFCadastroView::btnBuscaTranspCNPJClick()
{
    // An invalid document ends here with a warning, before any query is made and with the fields
    // unchanged.
    if (!::ValidaCNPJCPF(EditTranspCNPJCPF->text(), false)) {
        Tools->Aviso(TituloAviso("btnBuscaTranspCNPJClick"), QStringLiteral("Informe um CNPJ / CPF válido para a consulta!"));
        return;
    }
    TDadosEmpresa d;
    // The text is copied before the query so that the task doesn't read a widget, which Qt allows
    // only on the interface thread. The result d is captured by reference and read right after, so
    // the wait must last until the task has finished.
    const QString cnpj = EditTranspCNPJCPF->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CNPJ..."),
                     [&d, cnpj] { ConsultasCadastro().ConsultaCNPJ(cnpj, d); });
    // An empty answer, as after a query that found nothing, leaves what the user had typed.
    if (!d.Razao.isEmpty()) EditTranspXNome->setText(d.Razao);
    if (!d.Logradouro.isEmpty()) {
        // The parts are joined into one line, each with its separator only when present: street
        // "Rua A", number 10, complement "Sala 2" and district "Centro" give "Rua A, 10 Sala 2 -
        // Centro" before LimpaTexto. The 60 passed there equals the field's maximum length.
        QString ender = d.Logradouro;
        if (!d.Numero.isEmpty()) ender += QStringLiteral(", ") + d.Numero;
        if (!d.Complemento.isEmpty()) ender += QStringLiteral(" ") + d.Complemento;
        if (!d.Bairro.isEmpty()) ender += QStringLiteral(" - ") + d.Bairro;
        EditTranspXEnder->setText(Tools->LimpaTexto(ender, true, 60));
    }
    if (!d.UF.isEmpty()) {
        LocalizaNoCombo(ComboBoxTranspUF, d.UF);
        CarregaMunicipios(ComboBoxTranspUF, ComboBoxTranspXMun);
        LocalizaNoCombo(ComboBoxTranspXMun, d.Municipio);
    }
    // The registration is checked again because the verdict depends on the UF, which the answer
    // may have changed.
    ValidaIE(EditTranspIE, ComboBoxTranspUF);
}

// --- entrega e retirada ----------------------------------------------------------------------------

void TNFCadastroView::CarregaLocal(const TLocal& local, const QString& doc, const QString& nome, const QString& ie,
                                   int cep, const QString& lgr, const QString& nro, const QString& cpl,
                                   const QString& bairro, const QString& uf, const QString& mun, const QString& fone,
                                   const QString& email)
{
    // A blank document is shown as an empty field and isn't sent to the formatter; the phone and a
    // CEP below 1 get the same care.
    local.CNPJCPF->setText(doc.trimmed().isEmpty() ? QString() : Tools->FormataCNPJCPF(doc));
    local.XNome->setText(nome);
    local.IE->setText(ie);
    local.XLgr->setText(lgr);
    local.Nro->setText(nro);
    local.XCpl->setText(cpl);
    local.XBairro->setText(bairro);
    local.CEP->setText(cep < 1 ? QString() : Tools->FormataCEP(cep));
    LocalizaNoCombo(local.UF, uf);
    // Reloaded explicitly between the two lookups so that the municipality is always searched in
    // the list of this UF, whether or not the UF text changed.
    CarregaMunicipios(local.UF, local.XMun);
    LocalizaNoCombo(local.XMun, mun);
    // A stored name that isn't in the list is shown as free text, so opening an invoice doesn't
    // silently drop it. With a blank name nothing is written.
    if (local.XMun->currentIndex() < 0 && !mun.trimmed().isEmpty()) local.XMun->setEditText(mun);
    local.Fone->setText(fone.trimmed().isEmpty() ? QString() : Tools->FormataFone(fone));
    local.Email->setText(email);
}

void TNFCadastroView::LimpaLocal(TLocal& local)
{
    for (QLineEdit* e : {local.CNPJCPF, local.XNome, local.IE, local.CEP, local.XLgr, local.Nro, local.XCpl,
                         local.XBairro, local.Fone, local.Email})
        e->clear();
    // Only the document and the registration lose a background colour here, since clearing their
    // text doesn't run the exit handlers that paint them.
    DefineCorFundo(local.CNPJCPF, QColor());
    DefineCorFundo(local.IE, QColor());
    local.UF->setCurrentIndex(-1);
    local.XMun->clear();
}

// The routine name goes into the title of the warning, so the shared code still tells which button
// was pressed.
void TNFCadastroView::BuscaLocalCNPJ(TLocal& local, const char* rotina)
{
    if (!::ValidaCNPJCPF(local.CNPJCPF->text(), false)) {
        Tools->Aviso(TituloAviso(rotina), QStringLiteral("Informe um CNPJ / CPF válido para a consulta!"));
        return;
    }
    TDadosEmpresa d;
    const QString cnpj = local.CNPJCPF->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CNPJ..."),
                     [&d, cnpj] { ConsultasCadastro().ConsultaCNPJ(cnpj, d); });
    // Só o que a consulta trouxe troca o campo.
    auto poe = [](QLineEdit* e, const QString& v) {
        if (!v.isEmpty()) e->setText(v);
    };
    poe(local.XNome, d.Razao);
    poe(local.XLgr, d.Logradouro);
    poe(local.Nro, d.Numero);
    poe(local.XCpl, d.Complemento);
    poe(local.XBairro, d.Bairro);
    // The CEP comes as a number, with 0 meaning it wasn't found, so it can't go through the text
    // helper above.
    if (d.CEP > 0) local.CEP->setText(Tools->FormataCEP(d.CEP));
    // Without a UF in the answer the municipality is ignored too, since its name could only be
    // matched against the list of some other state.
    if (!d.UF.isEmpty()) {
        LocalizaNoCombo(local.UF, d.UF);
        CarregaMunicipios(local.UF, local.XMun);
        LocalizaNoCombo(local.XMun, d.Municipio);
    }
    if (!d.Telefone.isEmpty()) local.Fone->setText(Tools->FormataFone(d.Telefone));
    // Lowered here because the handler that lowers typed e-mails doesn't run for text set by code.
    poe(local.Email, d.Email.toLower());
}

void TNFCadastroView::BuscaLocalCEP(TLocal& local)
{
    TDadosEmpresa d;
    const QString cep = local.CEP->text();
    EsperaForaDaTela(this, QStringLiteral("Consultando o CEP..."), [&d, cep] { ConsultasCadastro().ConsultaCEP(cep, d); });
    // Only street, district, UF and municipality are taken from the answer; number and complement
    // stay as typed, since a CEP doesn't determine them.
    if (!d.Logradouro.isEmpty()) local.XLgr->setText(d.Logradouro);
    if (!d.Bairro.isEmpty()) local.XBairro->setText(d.Bairro);
    if (!d.UF.isEmpty()) {
        LocalizaNoCombo(local.UF, d.UF);
        CarregaMunicipios(local.UF, local.XMun);
        LocalizaNoCombo(local.XMun, d.Municipio);
    }
}

void TNFCadastroView::BuscaLocalCEPLgr(TLocal& local)
{
    TDadosEmpresa d;
    // The four texts are read on the interface side, before the task starts. The task captures
    // them by reference, so it relies on EsperaForaDaTela returning only after the work is done.
    const QString municipio = local.XMun->currentText(), logradouro = local.XLgr->text(),
                  bairro = local.XBairro->text(), uf = local.UF->currentText();
    EsperaForaDaTela(this, QStringLiteral("Procurando o CEP..."),
                     [&] { ConsultasCadastro().ConsultaCEP(municipio, logradouro, d, bairro, uf); });
    // The street and district may come back in a different spelling from the one typed, and the
    // returned text replaces it. Fields missing from the answer keep the user's text.
    if (!d.Logradouro.isEmpty()) local.XLgr->setText(d.Logradouro);
    if (!d.Bairro.isEmpty()) local.XBairro->setText(d.Bairro);
    if (!d.UF.isEmpty()) {
        LocalizaNoCombo(local.UF, d.UF);
        CarregaMunicipios(local.UF, local.XMun);
        LocalizaNoCombo(local.XMun, d.Municipio);
    }
    // The CEP is what this search is for, but it is written only when positive, so a failed search
    // doesn't erase one already in the field.
    if (d.CEP > 0) local.CEP->setText(Tools->FormataCEP(d.CEP));
}

// The handlers from here on only tie a button to its block. The literal must name its own handler,
// because it ends up in the title of the warning.
void TNFCadastroView::btnBuscaEntregaCNPJClick() { BuscaLocalCNPJ(Entrega, "btnBuscaEntregaCNPJClick"); }
void TNFCadastroView::btnBuscaRetiradaCNPJClick() { BuscaLocalCNPJ(Retirada, "btnBuscaRetiradaCNPJClick"); }
void TNFCadastroView::btnBuscaEntregaCEPClick() { BuscaLocalCEP(Entrega); }
void TNFCadastroView::btnBuscaRetiradaCEPClick() { BuscaLocalCEP(Retirada); }
void TNFCadastroView::btnBuscaEntregaCEPLgrClick() { BuscaLocalCEPLgr(Entrega); }
void TNFCadastroView::btnBuscaRetiradaCEPLgrClick() { BuscaLocalCEPLgr(Retirada); }
void TNFCadastroView::btnLimparEntregaClick() { LimpaLocal(Entrega); }
void TNFCadastroView::btnLimparRetiradaClick() { LimpaLocal(Retirada); }
