/*
 * Builds the events screen once in the constructor and leaves what differs by document type to the
 * virtual methods of the subclass. Iniciar drives a visit: it has the subclass find the document,
 * then CarregaEventos refills BufDados, and the selection signal keeps the detail label in step
 * with the grid. Print and export read the ID and TIPO of the current row from that same model and
 * hand them to the subclass. FPronto holds back colouring and resizing until every widget exists.
 */
#include "issuing/documento/view.doc_eventos.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

// Largura 0: a descrição, com o que sobra da grade.
QList<TColunaGrade> Colunas(const QString& descricao)
{
    // The five fixed widths add up to 540. FrameResize takes 563 off the viewport to size the
    // description, so a width changed here needs that number changed too.
    return {
        {QStringLiteral("DATA_HORA"), QStringLiteral("Data / Hora"), {}, 130, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Evento"), {}, 150, false},
        {QStringLiteral("SEQUENCIA"), QStringLiteral("Seq"), {}, 50, true},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
        {QStringLiteral("CSTAT"), QStringLiteral("cStat"), {}, 60, true},
        {QStringLiteral("DESCR"), descricao, {}, 0, false},
    };
}

// Data e hora "dd/mm/aaaa hh:mm"; o resto como nas outras grades.
class TDelegadoEventos : public TDelegadoVendas {
public:
    using TDelegadoVendas::TDelegadoVendas;
    // The test is on the stored type, so a date kept in the model as text goes to the base class
    // and isn't reformatted. An invalid QDateTime gives an empty cell.
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        if (valor.metaType().id() == QMetaType::QDateTime)
            return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return TDelegadoVendas::displayText(valor, local);
    }
};

} // namespace

// The columns are built from m_Tela and not from tela, which has already been moved from. This
// relies on m_Tela being declared before m_Colunas in the class, because members are initialised
// in declaration order.
TDocEventosView::TDocEventosView(TTelaEventos tela, QWidget* dono)
    : TPadraoView(dono), m_Tela(std::move(tela)), m_Colunas(Colunas(m_Tela.ColunaDescricao))
{
    setObjectName(m_Tela.Nome);
    auto* arranjo = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("Eventos:"));
    topo->addWidget(LabelTitulo, 1);
    btnFecha = Botao(this, QStringLiteral("btnFecha"), QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                     [this] { btnFechaClick(); });
    topo->addWidget(btnFecha);
    arranjo->addLayout(topo);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoEventos(DBGridDados, m_Colunas);
    delegado->CorLinha = [this](int linha) { return CoresLinha(linha); };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    LabelDetalhe = new QLabel(QStringLiteral("Detalhe:"), this);
    LabelDetalhe->setObjectName(QStringLiteral("LabelDetalhe"));
    if (m_Tela.RodapeDoManifesto) LabelDetalhe->setWordWrap(true);
    arranjo->addWidget(LabelDetalhe);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 eventos encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F1 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnExportar = Botao(this, QStringLiteral("btnExportar"), QStringLiteral("Exportar"), QStringLiteral("F2 - Exportar"),
                        [this] { btnExportarClick(); });
    if (m_Tela.RodapeDoManifesto) {
        btnImprimir->SetTextoAguarde(QStringLiteral("Imprimindo..."));
        btnExportar->SetTextoAguarde(QStringLiteral("Exportando..."));
        LabelQtdReg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rodape->addWidget(btnImprimir);
        rodape->addWidget(btnExportar);
        rodape->addWidget(LabelQtdReg, 1);
    } else {
        rodape->addWidget(LabelQtdReg, 1);
        rodape->addWidget(btnImprimir);
        rodape->addWidget(btnExportar);
    }
    arranjo->addLayout(rodape);

    // The selection model came with the model set on the grid. A later setModel on this grid would
    // bring a new one, and this connection would no longer follow the selection.
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AtualizaDetalhe(); });
    FPronto = true;
}

TDocEventosView::~TDocEventosView() = default;

void TDocEventosView::Iniciar()
{
    // LeDocumento has already told the user when it returns false, so the screen just goes back to
    // the list and loads nothing.
    if (!LeDocumento()) {
        btnFechaClick();
        return;
    }
    CarregaEventos();
    FrameResize();
    if (DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

int TDocEventosView::Linha() const
{
    // With an empty model the answer is -1 without asking the grid; callers test for a negative
    // row before reading any cell.
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

void TDocEventosView::CarregaEventos()
{
    // The selected ID has to be read before LeEventos changes the rows, since a row number may
    // mean another event afterwards. 0 stands for no selection.
    const int l = Linha();
    const int lembrado = l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
    // Its destructor runs on every way out, so an error in LeEventos can't leave the grid with
    // updates off. It also refreshes the detail when the selection signal didn't fire. Exceptions
    // are swallowed because one escaping a destructor would end the program.
    struct TFinal {
        TDocEventosView* t;
        ~TFinal()
        {
            t->DBGridDados->setUpdatesEnabled(true);
            try {
                t->AtualizaDetalhe();
            } catch (...) {
            }
        }
    } final{this};
    DBGridDados->setUpdatesEnabled(false);
    LeEventos(*BufDados);
    ArrumaGrade(DBGridDados, BufDados, m_Colunas);
    FQtdEventos = BufDados->rowCount();
    LabelQtdReg->setText(QStringLiteral("%1 evento(s) registrado(s) na SEFAZ").arg(FQtdEventos));
    if (!m_Tela.RodapeDoManifesto) {
        btnImprimir->setEnabled(FQtdEventos > 0);
        btnExportar->setEnabled(FQtdEventos > 0);
    }
    // The same event is selected again wherever it now stands; when its ID isn't found, the first
    // row is taken.
    const int linha = LinhaDoID(BufDados, lembrado);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
}

void TDocEventosView::AtualizaDetalhe()
{
    const int l = Linha();
    if (l < 0) {
        LabelDetalhe->setText(QStringLiteral("Detalhe:"));
        LabelDetalhe->setToolTip(QString());
        return;
    }
    const QString d = Texto(BufDados, l, QStringLiteral("DESCR")).trimmed();
    const QString m = Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed();
    QString texto = d;
    // The separator appears only when both parts have text: "Peso errado" and "Evento registrado"
    // give "Peso errado   -   Evento registrado", while either one alone is shown as it is. The
    // tooltip keeps them on separate lines.
    if (!m.isEmpty()) texto = d.isEmpty() ? m : d + QStringLiteral("   -   ") + m;
    LabelDetalhe->setText(QStringLiteral("Detalhe: ") + texto);
    LabelDetalhe->setToolTip(d + QStringLiteral("\r\n") + m);
}

TCoresLinha TDocEventosView::CoresLinha(int linha) const
{
    // The grid may ask for colours while painting, so a row outside the model gets the default
    // colours instead of a read past the end.
    if (!FPronto || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresDoTipo(Inteiro(BufDados, linha, QStringLiteral("TIPO")));
}

void TDocEventosView::btnImprimirClick()
{
    // The method is public and can be called without a click, so a disabled button has to be
    // checked here as well.
    if (!btnImprimir->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        // The title carries the class name given by the subclass, for example "TCTEventosView -
        // btnImprimirClick", so the warning points to the actual screen and not to this base.
        Tools->Aviso(QStringLiteral("%1 - btnImprimirClick").arg(m_Tela.Classe),
                     QStringLiteral("Não há evento selecionado para imprimir!"));
        return;
    }
    ImprimeEvento(Inteiro(BufDados, l, QStringLiteral("ID")), Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TDocEventosView::btnExportarClick()
{
    if (!btnExportar->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnExportarClick").arg(m_Tela.Classe),
                     QStringLiteral("Não há evento selecionado para exportar!"));
        return;
    }
    ExportaEvento(Inteiro(BufDados, l, QStringLiteral("ID")), Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TDocEventosView::btnFechaClick()
{
    VoltaParaLista();
}

void TDocEventosView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TDocEventosView::FrameResize()
{
    // A resize that arrives before the constructor ends would find DBGridDados still null.
    if (!FPronto) return;
    // A viewport of 1000 leaves 437 for the description; one of 700 would leave 137, so the
    // minimum of 200 applies.
    AjustaLarguras(DBGridDados, m_Colunas, std::max(200, DBGridDados->viewport()->width() - 563));
}
