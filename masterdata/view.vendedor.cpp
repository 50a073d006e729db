#include "masterdata/view.vendedor.h"

#include "app/QuorCore.h"
#include "app/QuorTypes.h"
#include "app/libBotao.h"
#include "app/view.principal.h"
#include "masterdata/model.vendedor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TVendedorView::TVendedorView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("VendedorView"));
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(QStringLiteral("Vendedores:"), this);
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

    LabelNome = new QLabel(QStringLiteral("Nome"), this);
    EditNome = new QLineEdit(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditNome->setMaxLength(30);
    arranjo->addWidget(LabelNome);
    arranjo->addWidget(EditNome);

    auto* botoes = new QHBoxLayout();
    btnNovo = CriaBotao("btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"));
    btnEditar = CriaBotao("btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"));
    btnSalvar = CriaBotao("btnSalvar", QStringLiteral("Salvar"), QStringLiteral("F3 - Salvar"));
    btnCancelar = CriaBotao("btnCancelar", QStringLiteral("Cancelar"), QStringLiteral("F4 - Cancelar"));
    btnExcluir = CriaBotao("btnExcluir", QStringLiteral("Excluir"), QStringLiteral("F5 - Excluir"));
    btnFechar = CriaBotao("btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    for (TBotao* b : {btnNovo, btnEditar, btnSalvar, btnCancelar, btnExcluir, btnFechar}) botoes->addWidget(b);
    CheckBoxAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    CheckBoxAtivos->setObjectName(QStringLiteral("CheckBoxAtivos"));
    CheckBoxAtivos->setChecked(true);
    botoes->addWidget(CheckBoxAtivos);
    arranjo->addLayout(botoes);

    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnSalvar->OnClick = [this] { btnSalvarClick(); };
    btnCancelar->OnClick = [this] { btnCancelarClick(); };
    btnExcluir->OnClick = [this] { btnExcluirClick(); };
    btnFechar->OnClick = [this] { btnCancelarClick(); };
    ::LigaSaida(EditNome, [this](QObject*) { EditNomeExit(); });
    connect(CheckBoxAtivos, &QCheckBox::toggled, this, [this] { CheckBoxAtivosChange(); });
}

TVendedorView::~TVendedorView() = default;

TBotao* TVendedorView::CriaBotao(const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    b->setToolTip(dica);
    return b;
}

void TVendedorView::Iniciar()
{
    CarregaLista();
    btnCancelarClick();
}

int TVendedorView::IDLinhaAtual() const
{
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return 0;
    return BufDados->index(i.row(), 0).data(Qt::EditRole).toInt();
}

void TVendedorView::PosicionaLinha(int linha)
{
    if (linha < 0 || linha >= BufDados->rowCount()) return;
    DBGridDados->setCurrentIndex(BufDados->index(linha, 0));
    DBGridDados->selectRow(linha);
}

void TVendedorView::CarregaLista()
{
    DBGridDados->setUpdatesEnabled(false);
    try {
        auto filtro = NovoVendedor();
        filtro->SetATIVO(CheckBoxAtivos->isChecked());
        NovoVendedorModel()->DefinirVendedor(filtro).get(*BufDados);
    } catch (...) {
        DBGridDados->setUpdatesEnabled(true);
        throw;
    }
    BufDados->setHeaderData(0, Qt::Horizontal, QStringLiteral("Cód"));
    if (BufDados->columnCount() > 1) BufDados->setHeaderData(1, Qt::Horizontal, QStringLiteral("Nome"));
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

void TVendedorView::Edicao()
{
    DBGridDados->setEnabled(false);
    btnNovo->setEnabled(false);
    btnEditar->setEnabled(false);
    btnExcluir->setEnabled(false);
    CheckBoxAtivos->setEnabled(false);
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    EditNome->setEnabled(true);
    DefineCorFundo(EditNome, QColor());
    EditNome->setFocus();
}

void TVendedorView::btnNovoClick()
{
    if (!btnNovo->isEnabled()) return;
    Modo = 1;
    IDAtual = 0;
    Edicao();
    EditNome->clear();
}

void TVendedorView::btnEditarClick()
{
    if (!btnEditar->isEnabled() || QtdRegistros == 0) return;
    Modo = 2;
    IDAtual = IDLinhaAtual();
    const QModelIndex i = DBGridDados->currentIndex();
    Edicao();
    EditNome->setText(i.isValid() ? BufDados->index(i.row(), 1).data(Qt::EditRole).toString() : QString());
}

void TVendedorView::btnSalvarClick()
{
    if (!btnSalvar->isEnabled()) return;
    if (EditNome->text().trimmed().isEmpty()) {
        Tools->Aviso(Local(QStringLiteral("TVendedorView"), QStringLiteral("btnSalvarClick"), __LINE__),
                     QStringLiteral("Informe o nome do vendedor!"));
        DefineCorFundo(EditNome, CorCampoInvalido);
        EditNome->setFocus();
        return;
    }
    auto v = NovoVendedor();
    v->SetID(IDAtual);
    v->SetNOME(EditNome->text());
    int id = IDAtual;
    if (!NovoVendedorModel()->DefinirModo(Modo).DefinirVendedor(v).salvar(id)) return;
    IDAtual = id;
    CarregaLista();
    btnCancelarClick();
}

void TVendedorView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) {
        if (PrincipalView) PrincipalView->MostraInicio();
        return;
    }
    Modo = 0;
    IDAtual = 0;
    DBGridDados->setEnabled(true);
    btnNovo->setEnabled(true);
    CheckBoxAtivos->setEnabled(true);
    btnEditar->setEnabled(QtdRegistros > 0);
    btnExcluir->setEnabled(QtdRegistros > 0);
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    EditNome->setEnabled(false);
    EditNome->clear();
    DefineCorFundo(EditNome, QColor());
}

void TVendedorView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled() || QtdRegistros == 0) return;
    Modo = CheckBoxAtivos->isChecked() ? 3 : 4;
    const int id = IDLinhaAtual();
    auto v = NovoVendedor();
    v->SetID(id);
    if (!NovoVendedorModel()->DefinirModo(Modo).DefinirVendedor(v).salvar()) {
        Modo = 0;
        return;
    }
    const QModelIndex i = DBGridDados->currentIndex();
    const int anterior = i.isValid() && i.row() > 0 ? i.row() - 1 : 0;
    IDAtual = anterior < BufDados->rowCount() ? BufDados->index(anterior, 0).data(Qt::EditRole).toInt() : 0;
    CarregaLista();
}

void TVendedorView::EditNomeExit()
{
    if (Modo == 0 || EditNome->text().trimmed().isEmpty()) return;
    auto v = NovoVendedor();
    v->SetID(IDAtual);
    v->SetNOME(EditNome->text());
    const bool existe = NovoVendedorModel()->DefinirModo(Modo).DefinirVendedor(v).ExisteNome();
    DefineCorFundo(EditNome, existe ? CorCampoInvalido : QColor());
}

void TVendedorView::CheckBoxAtivosChange()
{
    btnExcluir->SetCaption(CheckBoxAtivos->isChecked() ? QStringLiteral("Excluir") : QStringLiteral("Restaurar"));
    CarregaLista();
}
