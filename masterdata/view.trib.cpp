/*
 * Shows the tax rules in a grid and opens the rule form for a new rule or for the current row.
 * Iniciar loads the list and then sizes the columns, an order it needs because the columns exist
 * only after the model is filled. FID ties the list to the form: opening a rule stores its ID, and
 * the next load looks for that ID to choose the current row.
 */
#include "masterdata/view.trib.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "masterdata/controller.fiscal.h"
#include "masterdata/model.trib.h"
#include "masterdata/view.grade_titulos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TTribView::TTribView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("TribView"));
    auto* arranjo = new QVBoxLayout(this);
    LabelTitulo = new QLabel(QStringLiteral("Regras Fiscais:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    arranjo->addWidget(LabelTitulo);

    BufDados = new QStandardItemModel(this);
    auto* titulos = new TTitulosColunas(this,
                                      {{QStringLiteral("DESCR"), QStringLiteral("Descrição")},
                                       {QStringLiteral("CFOP"), QStringLiteral("CFOP")},
                                       {QStringLiteral("ICMS_CST"), QStringLiteral("ICMS/CSOSN")}},
                                      {QStringLiteral("CFOP"), QStringLiteral("ICMS_CST")});
    titulos->setSourceModel(BufDados);
    DBGridDados = NovaGradeDados(this, titulos);
    arranjo->addWidget(DBGridDados, 1);

    auto* botoes = new QHBoxLayout();
    auto botao = [this, botoes](TBotao*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new TBotao(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(texto);
        b->setToolTip(dica);
        botoes->addWidget(b);
    };
    botao(btnNovo, "btnNovo", QStringLiteral("Novo"), QStringLiteral("F1 - Novo"));
    botao(btnEditar, "btnEditar", QStringLiteral("Editar"), QStringLiteral("F2 - Editar"));
    botoes->addStretch();
    botao(btnFechar, "btnFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar - ESC"));
    arranjo->addLayout(botoes);

    btnNovo->OnClick = [this] { btnNovoClick(); };
    btnEditar->OnClick = [this] { btnEditarClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] {
        // An exception must not travel out through Qt's signal delivery, so it is caught here and
        // passed to the common handler.
        try {
            btnEditarClick();
        } catch (...) {
            TrataExcecaoEvento(std::current_exception());
        }
    });
    // Raised last, because a resize that arrives earlier would reach AjustaColunas before the grid
    // is ready.
    FCriada = true;
}

void TTribView::Iniciar()
{
    Carrega();
    AjustaColunas();
}

void TTribView::Carrega()
{
    NovoTribModel()->get(*BufDados, {QStringLiteral("ID"), QStringLiteral("DESCR"), QStringLiteral("CFOP"),
                                     QStringLiteral("ICMS_CST")});
    // Column 0 holds the ID. It stays in the model because Carrega and btnEditarClick read it, and
    // is only hidden from the user.
    DBGridDados->setColumnHidden(0, true);
    btnEditar->setEnabled(BufDados->rowCount() > 0);
    // Starts at 0 so that the first row becomes current when FID matches no rule, for example on
    // the first opening with FID 0.
    int linha = 0;
    for (int i = 0; i < BufDados->rowCount(); ++i)
        if (BufDados->index(i, 0).data().toInt() == FID) linha = i;
    PosicionaGrade(DBGridDados, linha);
}

void TTribView::AjustaColunas()
{
    if (!FCriada || BufDados->columnCount() < 4) return;
    // 80 pontos cada, ou o bastante para o título inteiro (o "ICMS/CSOSN" em
    // negrito não cabe em 80); a descrição fica com o resto.
    const QHeaderView* cabecalho = DBGridDados->horizontalHeader();
    const int cfop = std::max(80, cabecalho->sectionSizeHint(2));
    const int icms = std::max(80, cabecalho->sectionSizeHint(3));
    DBGridDados->setColumnWidth(2, cfop);
    DBGridDados->setColumnWidth(3, icms);
    // The description takes what the other two columns leave, never under 80. With a viewport of
    // 800, cfop 80 and icms 95 it gets 800 - 80 - 95 - 23 = 602.
    DBGridDados->setColumnWidth(1, std::max(80, DBGridDados->viewport()->width() - cfop - icms - 23));
}

void TTribView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    AjustaColunas();
}

void TTribView::btnNovoClick()
{
    NovoFiscalController()->DefinirModo(1).AbreCadastroTributacao();
}

void TTribView::btnEditarClick()
{
    // isEnabledTo(this) looks at the button only up to this view, so a disabled parent further up
    // does not block the edit.
    if (!btnEditar->isEnabledTo(this)) return;
    const QModelIndex i = DBGridDados->currentIndex();
    if (!i.isValid()) return;
    // The row comes from the grid's index but is read in BufDados, so the title model between them
    // must keep the rows in the same order.
    FID = BufDados->index(i.row(), 0).data().toInt();
    NovoFiscalController()->DefinirModo(2).DefinirID(FID).AbreCadastroTributacao();
}

void TTribView::btnFecharClick()
{
    if (INavegador* nav = Navegador()) nav->MostraInicio();
}
