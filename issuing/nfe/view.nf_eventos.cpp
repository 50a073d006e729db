#include "issuing/nfe/view.nf_eventos.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/view.nf_lista.h"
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

const QString ClasseEventosView = QStringLiteral("TNFEventosView");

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
class TDelegadoEventos : public QStyledItemDelegate {
public:
    TDelegadoEventos(TNFEventosView* tela, QTableView* grade) : QStyledItemDelegate(grade), m_tela(tela), m_grade(grade) {}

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
        const TCoresEventoNF cores = m_tela->CoresLinha(indice.row());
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
    TNFEventosView* m_tela;
    QTableView* m_grade;
};

} // namespace

TCoresEventoNF CoresEventoNF(int tipo)
{
    switch (tipo) {
    case 1: return {QColor(245, 169, 169), QColor(128, 0, 0)};
    case 2: return {QColor(169, 201, 245), QColor(0, 0, 128)};
    case 3: return {QColor(214, 214, 214), QColor(128, 128, 128)};
    default: return {};
    }
}

TNFEventosView::TNFEventosView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("NFEventosView"));
    if (!JanelaNF()) DefineJanelaNF(NovaJanelaNFPrincipal());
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
    DBGridDados->setItemDelegate(new TDelegadoEventos(this, DBGridDados));
    arranjo->addWidget(DBGridDados, 1);

    LabelDetalhe = new QLabel(QStringLiteral("Detalhe:"), this);
    LabelDetalhe->setObjectName(QStringLiteral("LabelDetalhe"));
    arranjo->addWidget(LabelDetalhe);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 eventos encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelQtdReg, 1);
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F1 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnExportar = Botao(this, QStringLiteral("btnExportar"), QStringLiteral("Exportar"), QStringLiteral("F2 - Exportar"),
                        [this] { btnExportarClick(); });
    rodape->addWidget(btnImprimir);
    rodape->addWidget(btnExportar);
    arranjo->addLayout(rodape);

    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AtualizaDetalhe(); });
    FGradePronta = true;
}

TNFEventosView::~TNFEventosView() = default;

void TNFEventosView::Iniciar()
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(FID, nf);
    if (!nf || nf->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar").arg(ClasseEventosView), QStringLiteral("NF não encontrada!"));
        btnFechaClick();
        return;
    }
    FModelo = nf->GetMODELO();
    LabelTitulo->setText(QStringLiteral("Eventos da NF nº %1 - série %2 - modelo %3")
                             .arg(nf->GetNNF())
                             .arg(nf->GetSERIE().trimmed())
                             .arg(FModelo));
    CarregaDados();
    FrameResize();
    if (DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

int TNFEventosView::Linha() const
{
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

void TNFEventosView::CarregaDados()
{
    const int l = Linha();
    const int lembrado = l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
    struct TFinal {
        TNFEventosView* t;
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
    NovoNFEventoModel()->get(*BufDados, FID);
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    FQtd = BufDados->rowCount();
    LabelQtdReg->setText(QStringLiteral("%1 evento(s) registrado(s) na SEFAZ").arg(FQtd));
    btnImprimir->setEnabled(FQtd > 0);
    btnExportar->setEnabled(FQtd > 0);
    const int linha = LinhaDoID(BufDados, lembrado);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
}

void TNFEventosView::AtualizaDetalhe()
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

TCoresEventoNF TNFEventosView::CoresLinha(int linha) const
{
    if (!FGradePronta || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresEventoNF(Inteiro(BufDados, linha, QStringLiteral("TIPO")));
}

void TNFEventosView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnImprimirClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para imprimir!"));
        return;
    }
    NovoNFController()->ImprimeEvento(FID, Inteiro(BufDados, l, QStringLiteral("ID")),
                                      Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TNFEventosView::btnExportarClick()
{
    if (!btnExportar->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnExportarClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para exportar!"));
        return;
    }
    NovoNFController()->ExportaEvento(FID, Inteiro(BufDados, l, QStringLiteral("ID")),
                                      Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TNFEventosView::btnFechaClick()
{
    NovoNFController()->ID(FID).Modelo(FModelo).AbreLista();
}

void TNFEventosView::showEvent(QShowEvent* evento)
{
    TPadraoView::showEvent(evento);
    // O estilo das grades faz o Tab andar de célula em célula, e a tabela
    // volta ao começo no fim: o Tab nunca sairia da grade. Aqui as setas andam
    // nas linhas e o Tab vai para os botões.
    DBGridDados->setTabKeyNavigation(false);
}

void TNFEventosView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TNFEventosView::FrameResize()
{
    if (!FGradePronta) return;
    AjustaLarguras(DBGridDados, Colunas(), std::max(200, DBGridDados->viewport()->width() - 563));
}
