/*
 * Supplier list built on a shared list screen, which supplies the search box, grid and common
 * buttons. Consulta fills BufDados through the model, editing and creating go through the
 * controller by operation number, and printing sends the loaded rows to a report.
 */
#include "masterdata/view.fornecedor.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.fornecedor.h"
#include "masterdata/model.fornecedor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

TFornecedorView::TFornecedorView(QWidget* dono)
    : TListaClienteFornecedorView(dono)
{
    setObjectName(QStringLiteral("FornecedorView"));
    LabelTitulo->setText(QStringLiteral("Fornecedores:"));
    btnFechar = CriaBotaoFechar("btnFechar");
    btnFechar->OnClick = [this] { btnFecharClick(); };
    DefineTitulos({{QStringLiteral("ID"), QStringLiteral("Código")},
                   {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
                   {QStringLiteral("RAZAO"), QStringLiteral("Razão")},
                   {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia")}});
    FCarregado = true;
}

void TFornecedorView::Consulta()
{
    // The filter and search text are read from the screen at each call, so the result follows what
    // is typed at that moment.
    NovoFornecedorModel()
        ->DefinirAtivos(CheckBoxThemedAtivos->isChecked())
        .DefinirBusca(LabeledEditBusca->text())
        .get(*BufDados, {QStringLiteral("ID"), QStringLiteral("DOCUMENTO"), QStringLiteral("RAZAO"),
                         QStringLiteral("FANTASIA")});
}

bool TFornecedorView::MudaAtivo(int id, bool desativar)
{
    auto f = NovoFornecedor();
    f->SetID(id);
    // Operation 3 deactivates and 4 reactivates. The supplier object carries only the ID.
    return NovoFornecedorModel()->DefinirFornecedor(f).DefinirID(id).DefinirOperacao(desativar ? 3 : 4).salvar();
}

void TFornecedorView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    NovoFornecedorController()->DefinirOperacao(1).AbreCadastro();
}

void TFornecedorView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    const int id = IDAtual();
    // The default supplier is recognised by ID 1, not by its name, and is stopped before the form
    // opens.
    if (id == 1) {
        Tools->Aviso(Local(NomeClasse(), QStringLiteral("btnEditarClick"), __LINE__),
                     QStringLiteral("O Fornecedor \"PADRAO\" não pode ser editado!"));
        return;
    }
    NovoFornecedorController()->DefinirOperacao(2).DefinirID(id).AbreCadastro();
}

void TFornecedorView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    // Prints BufDados as last loaded, so the active filter and search also limit the report.
    if (IAvisosJanela* avisos = AvisosJanela())
        avisos->ImprimeRelatorio(QStringLiteral("fornecedores.lrf"), BufDados, 0, 0);
    else
        ImprimeRelatorio(QStringLiteral("fornecedores.lrf"), BufDados, 0, 0);
}

void TFornecedorView::btnFecharClick()
{
    if (!btnFechar->isEnabled()) return;
    // Without a navigator the click does nothing.
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}
