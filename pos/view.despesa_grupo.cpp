#include "pos/view.despesa_grupo.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "app/libBotao.h"
#include "app/view.principal.h"
#include "pos/model.despesa_grupo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TDespesaGrupoView::TDespesaGrupoView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("DespesaGrupoView"));
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(QStringLiteral("Grupos de Despesas:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    arranjo->addWidget(LabelTitulo);

    BufDados = new QStandardItemModel(this);
    DBGridDados = new QTableView(this);
    DBGridDados->setObjectName(QStringLiteral("DBGridDados"));
    DBGridDados->setModel(BufDados);
    DBGridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDados->verticalHeader()->hide();
    DBGridDados->horizontalHeader()->setStretchLastSection(true);
    arranjo->addWidget(DBGridDados, 1);

    LabelDescr = new QLabel(QStringLiteral("Descrição"), this);
    EditDescr = new QLineEdit(this);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    EditDescr->setMaxLength(30);
    arranjo->addWidget(LabelDescr);
    arranjo->addWidget(EditDescr);

    auto* botoes = new QHBoxLayout();
    btnNovo = CriaBotao("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"));
    btnEditar = CriaBotao("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"));
    btnSalvar = CriaBotao("btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"));
    btnSalvar->SetTextoAguarde(QStringLiteral("Salvando..."));
    btnCancelar = CriaBotao("btnCancelar", QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"));
    btnExcluir = CriaBotao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"));
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnFechar = CriaBotao("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir, btnFechar}) botoes->addWidget(b);
    arranjo->addLayout(botoes);

    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnFechar->OnClick = [this] { btnCancelarClick(); };
    // Deixar a caixa com uma descrição repetida já a pinta antes do Salvar.
    ::LigaSaida(EditDescr, [this](QObject*) { EditDescrExit(); });
}

TDespesaGrupoView::~TDespesaGrupoView() = default;

TBotao* TDespesaGrupoView::CriaBotao(const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    return b;
}

void TDespesaGrupoView::Iniciar()
{
    CarregaLista();
    btnCancelarClick();
}

int TDespesaGrupoView::IDLinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return 0;
    return BufDados->index(i.row(), 0).data(Qt::EditRole).toInt();
}

void TDespesaGrupoView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    DBGridDados->setCurrentIndex(BufDados->index(linha, 0));
    DBGridDados->selectRow(linha);
}

void TDespesaGrupoView::CarregaLista()
{
    DBGridDados->setUpdatesEnabled(false);
    try {
        NovoDespesaGrupoModel()->get(*BufDados);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    BufDados->setHeaderData(0, Qt::Horizontal, QStringLiteral("Cód"));
    if (BufDados->columnCount() > 1) BufDados->setHeaderData(1, Qt::Horizontal, QStringLiteral("Descrição"));
    DBGridDados->setColumnWidth(0, 70);
    QtdRegistros = BufDados->rowCount();
    int linha = 0;
    for (int r = 0; r < BufDados->rowCount(); ++r)
        if (BufDados->index(r, 0).data(Qt::EditRole).toInt() == IDAtual) linha = r;
    PosicionaLinha(linha);
    btnEditar->setEnabled(QtdRegistros > 0);
    btnExcluir->setEnabled(QtdRegistros > 0);
    IDAtual = 0;
    Modo = 0;
    DBGridDados->setUpdatesEnabled(true);
}

void TDespesaGrupoView::Edicao()
{
    DBGridDados->setEnabled(false);
    btnNovo->setEnabled(false);
    btnEditar->setEnabled(false);
    btnExcluir->setEnabled(false);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    EditDescr->setEnabled(true);
    DefineCorFundo(EditDescr, QColor());
    EditDescr->setFocus();
}

void TDespesaGrupoView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    Modo = 1;
    IDAtual = 0;
    Edicao();
    EditDescr->clear();
}

void TDespesaGrupoView::btnEditarClick()
{
    if (!btnEditar->isEnabled() || QtdRegistros == 0) return;
    Modo = 2;
    IDAtual = IDLinhaAtual();
    const QModelIndex i = DBGridDados->currentIndex();
    Edicao();
    EditDescr->setText(i.isValid() ? BufDados->index(i.row(), 1).data(Qt::EditRole).toString() : QString());
}

void TDespesaGrupoView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditDescr->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(QStringLiteral("TDespesaGrupoView"), QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe a descrição do grupo!"));
        DefineCorFundo(EditDescr, CorCampoInvalido);
        EditDescr->setFocus();
        return;
    }
    auto g = NovoDespesaGrupo();
    g->SetID(IDAtual);
    g->SetDESCR(EditDescr->text());
    int id = IDAtual;
    if (!NovoDespesaGrupoModel()->DefinirModo(Modo).DefinirGrupo(g).salvar(id)) return;
    IDAtual = id;
    CarregaLista();
    btnCancelarClick();
}

void TDespesaGrupoView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) {
        if (PrincipalView) PrincipalView->MostraInicio();
        return;
    }
    Modo = 0;
    IDAtual = 0;
    DBGridDados->setEnabled(true);
    btnNovo->setEnabled(true);
    btnEditar->setEnabled(QtdRegistros > 0);
    btnExcluir->setEnabled(QtdRegistros > 0);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    EditDescr->setEnabled(false);
    EditDescr->clear();
    DefineCorFundo(EditDescr, QColor());
}

void TDespesaGrupoView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    if (!Tools->Confirma(QStringLiteral("Excluir grupo"), QStringLiteral("Deseja realmente excluir o grupo selecionado?")))
        return;
    Modo = 3;
    const int id = IDLinhaAtual();
    auto g = NovoDespesaGrupo();
    g->SetID(id);
    if (!NovoDespesaGrupoModel()->DefinirModo(3).DefinirGrupo(g).salvar()) {
        Modo = 0;
        return;
    }
    const QModelIndex i = DBGridDados->currentIndex();
    const int anterior = i.isValid() && i.row() > 0 ? i.row() - 1 : 0;
    IDAtual = anterior < BufDados->rowCount() ? BufDados->index(anterior, 0).data(Qt::EditRole).toInt() : 0;
    CarregaLista();
}

void TDespesaGrupoView::EditDescrExit()
{
    if (Modo == 0 || EditDescr->text().trimmed().isEmpty()) return;
    auto g = NovoDespesaGrupo();
    g->SetID(IDAtual);
    g->SetDESCR(EditDescr->text());
    const bool existe = NovoDespesaGrupoModel()->DefinirModo(Modo).DefinirGrupo(g).ExisteDescricao();
    DefineCorFundo(EditDescr, existe ? CorCampoInvalido : QColor());
}
