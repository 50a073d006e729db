/*
 * Fills and operates the client list: it builds the query for the grid and opens the form, the
 * reports and the supplier cloning. Consulta reads the filters from the screen and fills BufDados,
 * which the print handlers then send to a report. FAniversariantes is a one-time request that
 * btnAniversariantesClick raises and Consulta clears.
 */
#include "masterdata/view.cliente.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/model.cliente.h"
#include "masterdata/view.busca_fornecedor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

// Prints through the window's notice interface when one is registered, and calls the report
// function directly otherwise.
void Imprime(const QString& modelo, const QAbstractItemModel* dados)
{
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(modelo, dados, 0, 0);
    else
        ImprimeRelatorio(modelo, dados, 0, 0);
}

} // namespace

TClienteView::TClienteView(QWidget* dono)
    : TListaClienteFornecedorView(dono)
{
    setObjectName(QStringLiteral("ClienteView"));
    LabelTitulo->setText(QStringLiteral("Clientes:"));
    btnAniversariantes =
        CriaBotao("btnAniversariantes", QStringLiteral("Aniversariantes"), QStringLiteral("F9 - Aniversariantes"));
    btnClonarFornecedor = CriaBotao("btnClonarFornecedor", QStringLiteral("Clonar Fornecedor"),
                                    QStringLiteral("F10 - Clonar Fornecedor"));
    btnFecha = CriaBotaoFechar("btnFecha");
    btnAniversariantes->OnClick = [this] { btnAniversariantesClick(); };
    btnClonarFornecedor->OnClick = [this] { btnClonarFornecedorClick(); };
    btnFecha->OnClick = [this] { btnFechaClick(); };
    DefineTitulos({{QStringLiteral("ID"), QStringLiteral("Código")},
                   {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
                   {QStringLiteral("RAZAO"), QStringLiteral("Razão")},
                   {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia")}});
    FCarregado = true;
}

// Both the active filter and the search text are read from the screen at each call. NASCIMENTO is
// fetched as well, though the constructor gives it no title.
void TClienteView::Consulta()
{
    auto filtro = NovoCliente();
    filtro->SetATIVO(CheckBoxThemedAtivos->isChecked());
    auto modelo = NovoClienteModel();
    modelo->DefinirCliente(filtro).DefinirBusca(LabeledEditBusca->text()).DefinirAniversariantes(FAniversariantes);
    try {
        modelo->get(*BufDados, {QStringLiteral("ID"), QStringLiteral("DOCUMENTO"), QStringLiteral("RAZAO"),
                                QStringLiteral("FANTASIA"), QStringLiteral("NASCIMENTO")});
    } catch (...) {
        // Cleared on failure too, or the next ordinary load would still ask for birthdays only.
        FAniversariantes = false;
        throw;
    }
    // A próxima carga volta a listar todos os clientes.
    FAniversariantes = false;
}

// The client object carries only the ID; operation 3 deactivates the record and 4 restores it.
bool TClienteView::MudaAtivo(int id, bool desativar)
{
    auto c = NovoCliente();
    c->SetID(id);
    return NovoClienteModel()->DefinirCliente(c).DefinirOperacao(desativar ? 3 : 4).salvar();
}

void TClienteView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    NovoClienteController()->DefinirOperacao(1).AbreCadastro();
}

void TClienteView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int id = IDAtual();
    // Record 1 is the built-in client for sales without registration, so its form is never opened
    // from here.
    if (id == 1) {
        Tools->Aviso(Local(NomeClasse(), QStringLiteral("btnEditarClick"), __LINE__),
                     QStringLiteral("O cliente \"CONSUMIDOR SEM CADASTRO\" não pode ser editado!"));
        return;
    }
    NovoClienteController()->DefinirOperacao(2).DefinirID(id).AbreCadastro();
}

// Prints the rows BufDados holds at the moment, without a new query.
void TClienteView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    Imprime(QStringLiteral("clientes.lrf"), BufDados);
}

void TClienteView::btnAniversariantesClick()
{
    if (!btnAniversariantes->isEnabled()) return;
    // The flag must be raised before the load, since Consulta reads and clears it. The birthday
    // rows stay in BufDados until another load.
    FAniversariantes = true;
    CarregaDados();
    Imprime(QStringLiteral("aniversariantes.lrf"), BufDados);
}

void TClienteView::btnClonarFornecedorClick()
{
    if (!btnClonarFornecedor->isEnabled()) return;
    int idFornecedor = 0;
    {
        // The inner block destroys the dialog before the cloning starts; only the chosen ID
        // outlives it, and zero or less means there is nothing to clone.
        TBuscaFornecedorView busca(this);
        busca.exec();
        idFornecedor = busca.IDFornecedorSelecionado;
    }
    if (idFornecedor <= 0) return;
    const int id = NovoClienteModel()->ClonaFornecedor(idFornecedor);
    if (id > 0) {
        // The new ID is stored before the reload. When ClonaFornecedor returns zero or less, the
        // list is left as it is.
        FIDPosicao = id;
        CarregaDados();
    }
}

void TClienteView::btnFechaClick()
{
    if (!btnFecha->isEnabled()) return;
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}
