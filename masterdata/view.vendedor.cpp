/*
 * Plugs the seller records into the shared single-text screen by supplying its reading, saving and
 * duplicate-name steps, each of which fills a new seller object and hands it to a new model. The
 * Ativos box is the state that ties the rest together: it filters the list in LeDados and decides
 * whether the delete button deactivates or restores.
 */
#include "masterdata/view.vendedor.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "masterdata/model.vendedor.h"

#include <QCheckBox>
#include <QHBoxLayout>

TVendedorView::TVendedorView(QWidget* dono)
    : TCadastroSimplesView(dono, QStringLiteral("Vendedores:"), QStringLiteral("Nome"), QStringLiteral("EditNome"))
{
    setObjectName(QStringLiteral("VendedorView"));
    EditNome = EditTexto;
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    // Ticked before toggled is connected, so building the screen does not run CheckBoxAtivosChange
    // and its list load.
    CheckBoxAtivos->setChecked(true);
    Botoes->addWidget(CheckBoxAtivos);
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
}

void TVendedorView::LeDados(QStandardItemModel& dados)
{
    auto filtro = NovoVendedor();
    filtro->SetATIVO(CheckBoxAtivos->isChecked());
    NovoVendedorModel()->DefinirVendedor(filtro).get(dados);
}

bool TVendedorView::Grava(int modo, int& id, const QString& texto)
{
    auto v = NovoVendedor();
    v->SetID(id);
    v->SetNOME(texto);
    return NovoVendedorModel()->DefinirModo(modo).DefinirVendedor(v).salvar(id);
}

bool TVendedorView::Existe(int modo, int id, const QString& texto)
{
    auto v = NovoVendedor();
    v->SetID(id);
    v->SetNOME(texto);
    return NovoVendedorModel()->DefinirModo(modo).DefinirVendedor(v).ExisteNome();
}

void TVendedorView::HabilitaExtras(bool navegando)
{
    CheckBoxAtivos->setEnabled(navegando);
}

void TVendedorView::btnExcluirClick()
{
    // Sem confirmação: o vendedor só sai da lista em que estava.
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    // Follows the same test as the button caption: 3 goes with Excluir, 4 with Restaurar.
    ExcluiLinhaAtual(CheckBoxAtivos->isChecked() ? 3 : 4);
}

void TVendedorView::CheckBoxAtivosChange()
{
    btnExcluir->SetCaption(CheckBoxAtivos->isChecked() ? QStringLiteral("Excluir") : QStringLiteral("Restaurar"));
    CarregaLista();
}
