#include "issuing/cte/view.cte_eventos.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/cte/model.cte_evento.h"
#include "issuing/cte/view.cte.h"
#include "widgets/view.vendas_comum.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseEventosView = QStringLiteral("TCTEventosView");

// Largura 0: Justificativa / Correção, com o que sobra da grade.
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("DATA_HORA"), QStringLiteral("Data / Hora"), {}, 130, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Evento"), {}, 150, false},
        {QStringLiteral("SEQUENCIA"), QStringLiteral("Seq"), {}, 50, true},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
        {QStringLiteral("CSTAT"), QStringLiteral("cStat"), {}, 60, true},
        {QStringLiteral("DESCR"), QStringLiteral("Justificativa / Correção"), {}, 0, false},
    };
    return colunas;
}

// Data e hora "dd/mm/aaaa hh:mm", alinhamento da coluna e a cor pelo tipo.
class TDelegadoEventosCT : public QStyledItemDelegate {
public:
    TDelegadoEventosCT(TCTEventosView* tela, QTableView* grade) : QStyledItemDelegate(grade), m_tela(tela), m_grade(grade) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const QString campo = indice.model()->headerData(indice.column(), Qt::Horizontal, Qt::UserRole).toString();
        const QVariant valor = indice.data(Qt::EditRole);
        if (valor.metaType().id() == QMetaType::QDateTime)
            opcao->text = valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        for (const TColunaGrade& c : Colunas()) {
            if (c.Campo != campo) continue;
            opcao->displayAlignment = (c.Centro ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            break;
        }
        const TCoresEventoCT cores = m_tela->CoresLinha(indice.row());
        if (!cores.Fundo.isValid()) return;
        const bool selecionada =
            m_grade->selectionModel() && m_grade->selectionModel()->isRowSelected(indice.row(), indice.parent());
        if (selecionada) {
            opcao->backgroundBrush = cores.Texto;
            opcao->palette.setColor(QPalette::Highlight, cores.Texto);
            opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
        } else {
            opcao->backgroundBrush = cores.Fundo;
            opcao->palette.setColor(QPalette::Text, cores.Texto);
        }
    }

private:
    TCTEventosView* m_tela;
    QTableView* m_grade;
};

} // namespace

TCoresEventoCT CoresEventoCT(int tipo)
{
    switch (tipo) {
    case tecCancelamento: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)};  // $A9A9F5 / $000080
    case tecCartaCorrecao: return {QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80)}; // $F5C9A9 / $800000
    default: return {};
    }
}

TCTEventosView::TCTEventosView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CTEventosView"));
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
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
    DBGridDados->setItemDelegate(new TDelegadoEventosCT(this, DBGridDados));
    arranjo->addWidget(DBGridDados, 1);

    LabelDetalhe = new QLabel(QStringLiteral("Detalhe:"), this);
    LabelDetalhe->setObjectName(QStringLiteral("LabelDetalhe"));
    arranjo->addWidget(LabelDetalhe);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 eventos encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg, 1);
    auto* PanelBtn = new QHBoxLayout();
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F1 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnExportar = Botao(this, QStringLiteral("btnExportar"), QStringLiteral("Exportar"), QStringLiteral("F2 - Exportar"),
                        [this] { btnExportarClick(); });
    PanelBtn->addWidget(btnImprimir);
    PanelBtn->addWidget(btnExportar);
    rodape->addLayout(PanelBtn);
    arranjo->addLayout(rodape);

    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AtualizaDetalhe(); });
    Carregado = true;
}

TCTEventosView::~TCTEventosView() = default;

void TCTEventosView::Iniciar()
{
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(IDCT, ct);
    if (!ct || ct->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar: Linha: %2").arg(ClasseEventosView).arg(__LINE__),
                     QStringLiteral("CT-e não encontrado!"));
        btnFechaClick();
        return;
    }
    Modelo = ct->GetMODELO();
    LabelTitulo->setText(QStringLiteral("Eventos do CT-e nº %1 - série %2 - modelo %3")
                             .arg(ct->GetNCT())
                             .arg(ct->GetSERIE())
                             .arg(Modelo));
    CarregaEventos();
    FrameResize();
    if (DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

int TCTEventosView::Linha() const
{
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

void TCTEventosView::CarregaEventos()
{
    const int l = Linha();
    const int lembrado = l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
    struct TFinal {
        TCTEventosView* t;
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
    NovoCTEventoModel()->get(*BufDados, IDCT);
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    QtdEventos = BufDados->rowCount();
    LabelQtdReg->setText(QStringLiteral("%1 evento(s) registrado(s) na SEFAZ").arg(QtdEventos));
    btnImprimir->setEnabled(QtdEventos > 0);
    btnExportar->setEnabled(QtdEventos > 0);
    const int linha = LinhaDoID(BufDados, lembrado);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
}

void TCTEventosView::AtualizaDetalhe()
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
    if (!m.isEmpty()) texto = d.isEmpty() ? m : d + QStringLiteral("   -   ") + m;
    LabelDetalhe->setText(QStringLiteral("Detalhe: ") + texto);
    LabelDetalhe->setToolTip(d + QStringLiteral("\r\n") + m);
}

TCoresEventoCT TCTEventosView::CoresLinha(int linha) const
{
    if (!Carregado || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresEventoCT(Inteiro(BufDados, linha, QStringLiteral("TIPO")));
}

void TCTEventosView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnImprimirClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para imprimir!"));
        return;
    }
    NovoCTController()->ImprimeEvento(IDCT, Inteiro(BufDados, l, QStringLiteral("ID")),
                                      Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TCTEventosView::btnExportarClick()
{
    if (!btnExportar->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnExportarClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para exportar!"));
        return;
    }
    NovoCTController()->ExportaEvento(IDCT, Inteiro(BufDados, l, QStringLiteral("ID")),
                                      Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TCTEventosView::btnFechaClick()
{
    NovoCTController()->SetID(IDCT).SetModelo(Modelo).AbreLista();
}

void TCTEventosView::showEvent(QShowEvent* evento)
{
    TPadraoView::showEvent(evento);
    // As setas andam nas linhas da grade e o Tab sai dela para os botões.
    DBGridDados->setTabKeyNavigation(false);
}

void TCTEventosView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TCTEventosView::FrameResize()
{
    if (!Carregado) return;
    AjustaLarguras(DBGridDados, Colunas(), std::max(200, DBGridDados->viewport()->width() - 563));
}
