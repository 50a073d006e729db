/*
 * Shows receipts, refunds and expenses for a period in three grids, with their totals and the
 * balance above, and sends the same lists to the printed report. Iniciar fills the filters and
 * calls CarregaDados, which the combos and the Filtrar button call again. CarregaDados has the
 * model fill three raw lists, the Buf members; MostraNaGrade copies them to the grids as formatted
 * text, while the totals are summed from the raw lists. The total labels are also the source of
 * the printed totals, through ReportGetValue.
 */
#include "pos/view.balanco.h"

#include "data/QuorCore.h"
#include "widgets/QuorRelatorio.h"
#include "widgets/libBotao.h"
#include "widgets/libCombos.h"
#include "widgets/QuorNavegador.h"
#include "data/QuorDB.h"
#include "pos/model.balanco.h"
#include "pos/model.caixa_movimento.h"
#include "pos/model.pos_comum.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Finds a column by its header text, which in the model's lists holds the field name. If no column
// has that name, or the cell has no item, the result is an invalid QVariant, which becomes empty
// text in an ordinary column.
QVariant Campo(const QStandardItemModel* d, int linha, const QString& campo)
{
    for (int c = 0; c < d->columnCount(); ++c)
        if (d->headerData(c, Qt::Horizontal).toString() == campo && d->item(linha, c))
            return d->item(linha, c)->data(Qt::EditRole);
    return {};
}

// Grade com as colunas dadas (campo, título) a partir da lista do modelo.
void MostraNaGrade(QTableView* grade, const QStandardItemModel* dados, const QList<QPair<QString, QString>>& colunas)
{
    // The cast holds because the constructor gives each grid a QStandardItemModel; setting another
    // kind of model on a grid would break it.
    auto* m = static_cast<QStandardItemModel*>(grade->model());
    m->clear();
    QStringList titulos;
    for (const auto& c : colunas) titulos << c.second;
    // clear() drops the titles and columns too, so they are set at every load. This also creates
    // the columns, so the width rules below have sections to act on even when the list has no
    // rows.
    m->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < dados->rowCount(); ++i) {
        QList<QStandardItem*> linha;
        for (const auto& c : colunas) {
            const QVariant v = Campo(dados, i, c.first);
            QString t = v.toString();
            // A value that is not a date becomes an empty cell, whereas an amount that cannot be
            // read shows as zero. Only the shown text is affected: the raw list keeps its value.
            if (c.first == QLatin1String("DATA")) t = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (c.first == QLatin1String("HORA")) t = v.toTime().toString(QStringLiteral("HH:mm:ss"));
            else if (c.first == QLatin1String("VALOR")) t = Currency::DeTexto(t).value_or(Currency()).ParaTextoBR();
            auto* item = new QStandardItem(t);
            if (c.first != QLatin1String("CLIENTE") && c.first != QLatin1String("DESCR"))
                item->setTextAlignment(Qt::AlignCenter);
            linha << item;
        }
        m->appendRow(linha);
    }
    // O cliente e a descrição dividem o que sobra e quebram em linhas; as
    // outras colunas ficam na largura do que mostram: nada cortado.
    QHeaderView* cab = grade->horizontalHeader();
    cab->setStretchLastSection(false);
    for (int i = 0; i < colunas.size(); ++i) {
        const QString& campo = colunas.at(i).first;
        const bool texto = campo == QLatin1String("CLIENTE") || campo == QLatin1String("DESCR");
        cab->setSectionResizeMode(i, texto ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

TBalancoView::TBalancoView(QWidget* dono)
    : TPadraoView(dono)
{
    setObjectName(QStringLiteral("BalancoView"));
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    auto* titulo = new QLabel(QStringLiteral("Balanço:"), this);
    titulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = titulo->font();
    f.setPointSize(16);
    f.setBold(true);
    titulo->setFont(f);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("X"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    btnFechar->setFixedWidth(40);
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(titulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    auto* totais = new QHBoxLayout();
    // Builds one framed total and returns its label. The colour given here is the starting one;
    // CarregaDados later repaints only the balance.
    auto total = [&](const QString& t, const QString& nome, const char* cor) {
        auto* g = new QGroupBox(t, this);
        auto* l = new QLabel(QStringLiteral("R$ 0,00"), g);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromLatin1(cor)));
        (new QVBoxLayout(g))->addWidget(l);
        totais->addWidget(g);
        return l;
    };
    LabelReceitas = total(QStringLiteral("Receitas"), QStringLiteral("LabelReceitas"), "#0000FF");
    LabelDespesas = total(QStringLiteral("Despesas"), QStringLiteral("LabelDespesas"), "#FF0000");
    LabelEstornos = total(QStringLiteral("Estornos"), QStringLiteral("LabelEstornos"), "#800000");
    LabelSaldo = total(QStringLiteral("Saldo"), QStringLiteral("LabelSaldo"), "#0000FF");
    arranjo->addLayout(totais);

    auto* filtro = new QHBoxLayout();
    dtpInicio = new QDateEdit(this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit* d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    ComboBoxFormaPagamento = new QComboBox(this);
    ComboBoxFormaPagamento->setObjectName(QStringLiteral("ComboBoxFormaPagamento"));
    ComboBoxTerminais = new QComboBox(this);
    ComboBoxTerminais->setObjectName(QStringLiteral("ComboBoxTerminais"));
    for (QComboBox* c : {ComboBoxFormaPagamento, ComboBoxTerminais}) {
        TPadraoView::LigaEntrada(c, &TPadraoView::PadraoComboBoxEnter);
        TPadraoView::LigaTecla(c, &TPadraoView::PadraoComboBoxKeyPress);
        // activated fires on a choice by the user and not when code fills the combo, so Iniciar
        // can fill both combos without starting a load for each. The dates have no such link: a
        // new period takes effect through Filtrar or the next combo choice.
        connect(c, &QComboBox::activated, this, [this] { CarregaDados(); });
    }
    btnFiltrar = new TBotao(this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->SetCaption(QStringLiteral("Filtrar"));
    btnFiltrar->OnClick = [this] { CarregaDados(); };
    btnImprimir = new TBotao(this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->SetCaption(QStringLiteral("Imprimir"));
    btnImprimir->OnClick = [this] { btnImprimirClick(); };
    filtro->addWidget(new QLabel(QStringLiteral("Período"), this));
    filtro->addWidget(dtpInicio);
    filtro->addWidget(dtpFim);
    filtro->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), this));
    filtro->addWidget(ComboBoxFormaPagamento);
    filtro->addWidget(new QLabel(QStringLiteral("Terminais"), this));
    filtro->addWidget(ComboBoxTerminais);
    filtro->addWidget(btnFiltrar);
    filtro->addWidget(btnImprimir);
    filtro->addStretch(1);
    arranjo->addLayout(filtro);

    // Makes a grid with two models: one on the view, for formatted text, and one handed back
    // through buf, for the raw rows. buf is a reference to the member pointer, so the member
    // itself is set. The window is the parent of both models and frees them.
    auto grade = [&](const QString& t, const QString& nome, QStandardItemModel*& buf) {
        auto* g = new QGroupBox(t, this);
        auto* v = new QTableView(g);
        v->setObjectName(nome);
        v->setModel(new QStandardItemModel(this));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->hide();
        v->setWordWrap(true);
        (new QVBoxLayout(g))->addWidget(v);
        arranjo->addWidget(g, 1);
        buf = new QStandardItemModel(this);
        return v;
    };
    DBGridReceitas = grade(QStringLiteral("Receitas"), QStringLiteral("DBGridReceitas"), BufReceitas);
    DBGridEstornos = grade(QStringLiteral("Estornos"), QStringLiteral("DBGridEstornos"), BufEstornos);
    DBGridDespesas = grade(QStringLiteral("Despesas"), QStringLiteral("DBGridDespesas"), BufDespesas);
    // Set last, once the grids and lists that CarregaDados uses exist; until then a load returns
    // at once.
    FIniciado = true;
}

TBalancoView::~TBalancoView() = default;

// Starts with the whole current month: in February of a leap year, day 1 to day 29. The filters
// are filled before the load because CarregaDados reads the period, payment form and terminal from
// them.
void TBalancoView::Iniciar()
{
    const QDate hoje = PosComum::HojeDoCaixa();
    dtpInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    PoeNoCombo(ComboBoxFormaPagamento, TQuorDB().CarregaComboBoxFormaPagamentoFiltro());
    PoeNoCombo(ComboBoxTerminais, NovoBalancoModel()->carregaComboBoxTerminais());
    CarregaDados();
}

void TBalancoView::CarregaDados()
{
    if (!FIniciado) return;
    if (dtpFim->date() < dtpInicio->date()) {
        Tools->Aviso(QStringLiteral("Balanço"), QStringLiteral("A data inicial não pode ser maior que a data final!"));
        // The start moves back to the end and the load goes on with a single day: day 20 to day 10
        // becomes day 10 to day 10.
        dtpInicio->setDate(dtpFim->date());
    }
    // With nothing selected, the payment form goes as 0 and the terminal as -1. A negative payment
    // form in the combo data also becomes 0.
    int forma = ComboBoxFormaPagamento->currentIndex() >= 0 ? ComboBoxFormaPagamento->currentData().toInt() : 0;
    if (forma < 0) forma = 0;
    const int pdv = ComboBoxTerminais->currentIndex() >= 0 ? ComboBoxTerminais->currentData().toInt() : -1;
    auto m = NovoBalancoModel();
    m->receitas(*BufReceitas, forma, dtpInicio->date(), dtpFim->date(), pdv);
    m->estornos(*BufEstornos, forma, dtpInicio->date(), dtpFim->date(), pdv);
    // Expenses do not take the payment form, so the balance subtracts the same expenses whichever
    // form is chosen. The terminal comes before the dates here, unlike in the two calls above.
    m->despesas(*BufDespesas, pdv, dtpInicio->date(), dtpFim->date());
    const QList<QPair<QString, QString>> pagamentos = {
        {QStringLiteral("DATA"), QStringLiteral("Data")},         {QStringLiteral("HORA"), QStringLiteral("Hora")},
        {QStringLiteral("PDV"), QStringLiteral("Terminal")},      {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
        {QStringLiteral("DESCR"), QStringLiteral("Descrição")},  {QStringLiteral("PARC"), QStringLiteral("P")},
        {QStringLiteral("VALOR"), QStringLiteral("Valor")}};
    MostraNaGrade(DBGridReceitas, BufReceitas, pagamentos);
    MostraNaGrade(DBGridEstornos, BufEstornos, pagamentos);
    MostraNaGrade(DBGridDespesas, BufDespesas,
                  {{QStringLiteral("DATA"), QStringLiteral("Data")},
                   {QStringLiteral("HORA"), QStringLiteral("Hora")},
                   {QStringLiteral("PDV"), QStringLiteral("Terminal")},
                   {QStringLiteral("DESCR"), QStringLiteral("Descrição")},
                   {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
    const Currency receitas = SomaValor(*BufReceitas), estornos = SomaValor(*BufEstornos),
                   despesas = SomaValor(*BufDespesas);
    // Refunds are subtracted like expenses: 1000 received, 300 spent and 50 refunded leave 650.
    const Currency saldo = receitas - despesas - estornos;
    LabelReceitas->setText(QStringLiteral("R$ ") + receitas.ParaTextoBR());
    LabelEstornos->setText(QStringLiteral("R$ ") + estornos.ParaTextoBR());
    LabelDespesas->setText(QStringLiteral("R$ ") + despesas.ParaTextoBR());
    LabelSaldo->setText(QStringLiteral("R$ ") + saldo.ParaTextoBR());
    // A new style sheet replaces the old one whole, so the weight is repeated with the colour. A
    // balance of exactly zero stays blue.
    LabelSaldo->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                  .arg(saldo < Currency() ? QStringLiteral("#FF0000") : QStringLiteral("#0000FF")));
}

void TBalancoView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    QVariantMap variaveis;
    // Each name must be one that ReportGetValue knows, in the same letter case; another would go
    // to the report as an invalid value.
    for (const char* nome : {"Periodo", "RECEITAS", "ESTORNOS", "DESPESAS", "SALDO"})
        variaveis.insert(QString::fromLatin1(nome), ReportGetValue(QString::fromLatin1(nome)));
    // The report gets the raw lists, so the formatting done for the grids does not reach it.
    ImpressaoRelatorio().ImprimeRelatorio(QStringLiteral("balanco.lrf"),
                                          {{QStringLiteral("BufReceitas"), BufReceitas},
                                           {QStringLiteral("BufEstornos"), BufEstornos},
                                           {QStringLiteral("BufDespesas"), BufDespesas}},
                                          variaveis);
}

// Totals come from the labels as text, with the R$ prefix, and not as numbers. A name outside the
// period and the four totals gives an invalid QVariant.
QVariant TBalancoView::ReportGetValue(const QString& nome) const
{
    if (nome == QLatin1String("Periodo"))
        return dtpInicio->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               dtpFim->date().toString(QStringLiteral("dd/MM/yyyy"));
    const std::pair<const char*, QLabel*> totais[] = {
        {"RECEITAS", LabelReceitas}, {"ESTORNOS", LabelEstornos}, {"DESPESAS", LabelDespesas}, {"SALDO", LabelSaldo}};
    for (const auto& [variavel, rotulo] : totais)
        if (nome == QLatin1String(variavel)) return rotulo ? rotulo->text() : QString();
    return {};
}

void TBalancoView::btnFecharClick()
{
    // Leaves by opening the start screen; without a navigator the click does nothing.
    if (INavegador* nav = Navegador()) nav->AbreTela(TTelaId::Inicio);
}
