#include "issuing/mdfe/view.mdf_eventos.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/view.mdf_janela.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "widgets/view.vendas_comum.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseEventosView = QStringLiteral("TMDFEventosView");

// Largura 0: Justificativa / Encerramento, com o que sobra da grade.
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("DATA_HORA"), QStringLiteral("Data / Hora"), {}, 130, true},
        {QStringLiteral("TIPO_DESCR"), QStringLiteral("Evento"), {}, 150, false},
        {QStringLiteral("SEQUENCIA"), QStringLiteral("Seq"), {}, 50, true},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
        {QStringLiteral("CSTAT"), QStringLiteral("cStat"), {}, 60, true},
        {QStringLiteral("DESCR"), QStringLiteral("Justificativa / Encerramento"), {}, 0, false},
    };
    return colunas;
}

// Data e hora "dd/mm/aaaa hh:mm"; o resto como nas outras grades.
class TDelegadoEventosMDF : public TDelegadoVendas {
public:
    using TDelegadoVendas::TDelegadoVendas;
    QString displayText(const QVariant& valor, const QLocale& local) const override
    {
        if (valor.metaType().id() == QMetaType::QDateTime)
            return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return TDelegadoVendas::displayText(valor, local);
    }
};

} // namespace

TCoresEventoMDF CoresEventoMDF(int tipo)
{
    // Cores em $BBGGRR convertidas para RGB.
    switch (tipo) {
    case 1: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)}; // $A9A9F5 / $000080
    case 2: return {QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80)}; // $D6D6D6 / $808000
    default: return {};
    }
}

TMDFEventosView::TMDFEventosView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("MDFEventosView"));
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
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
    auto* delegado = new TDelegadoEventosMDF(DBGridDados, Colunas());
    delegado->CorLinha = [this](int linha) {
        const TCoresEventoMDF c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    LabelDetalhe = new QLabel(QStringLiteral("Detalhe:"), this);
    LabelDetalhe->setObjectName(QStringLiteral("LabelDetalhe"));
    LabelDetalhe->setWordWrap(true);
    arranjo->addWidget(LabelDetalhe);

    auto* rodape = new QHBoxLayout();
    btnImprimir = Botao(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("F1 - Imprimir"),
                        [this] { btnImprimirClick(); });
    btnImprimir->SetTextoAguarde(QStringLiteral("Imprimindo..."));
    btnExportar = Botao(this, QStringLiteral("btnExportar"), QStringLiteral("Exportar"), QStringLiteral("F2 - Exportar"),
                        [this] { btnExportarClick(); });
    btnExportar->SetTextoAguarde(QStringLiteral("Exportando..."));
    LabelQtdReg = new QLabel(QStringLiteral("0 eventos encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    LabelQtdReg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rodape->addWidget(btnImprimir);
    rodape->addWidget(btnExportar);
    rodape->addWidget(LabelQtdReg, 1);
    arranjo->addLayout(rodape);

    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDadosDataChange(); });
    FPronto = true;
}

TMDFEventosView::~TMDFEventosView() = default;

void TMDFEventosView::Iniciar()
{
    const std::shared_ptr<IMDF> mdf = NovoMDFModel()->find(FID);
    if (mdf->GetID() == 0) {
        Tools->Aviso(QStringLiteral("%1 - Iniciar: Linha: 169").arg(ClasseEventosView),
                     QStringLiteral("MDF-e não encontrado!"));
        btnFechaClick();
        return;
    }
    LabelTitulo->setText(QStringLiteral("Eventos do MDF-e nº %1 - série %2").arg(mdf->GetNMDF()).arg(mdf->GetSERIE()));
    CarregaEventos();
    FrameResize();
    if (DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

int TMDFEventosView::Linha() const
{
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

void TMDFEventosView::CarregaEventos()
{
    const int l = Linha();
    const int lembrado = l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
    struct TFinal {
        TMDFEventosView* t;
        ~TFinal()
        {
            t->DBGridDados->setUpdatesEnabled(true);
            try {
                t->MostraDetalhe();
            } catch (...) {
            }
        }
    } final{this};
    DBGridDados->setUpdatesEnabled(false);
    NovoMDFEventoModel()->get(*BufDados, FID);
    ArrumaGrade(DBGridDados, BufDados, Colunas());
    LabelQtdReg->setText(QStringLiteral("%1 evento(s) registrado(s) na SEFAZ").arg(BufDados->rowCount()));
    const int linha = LinhaDoID(BufDados, lembrado);
    PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
}

void TMDFEventosView::DataSourceDadosDataChange()
{
    MostraDetalhe();
}

void TMDFEventosView::MostraDetalhe()
{
    const int l = Linha();
    if (l < 0) {
        LabelDetalhe->setText(QStringLiteral("Detalhe:"));
        LabelDetalhe->setToolTip(QString());
        return;
    }
    const QString d = Texto(BufDados, l, QStringLiteral("DESCR")).trimmed();
    const QString m = Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed();
    QString texto = d.isEmpty() ? m : (m.isEmpty() ? d : d + QStringLiteral("   -   ") + m);
    LabelDetalhe->setText(QStringLiteral("Detalhe: ") + texto);
    LabelDetalhe->setToolTip(d + QStringLiteral("\r\n") + m);
}

TCoresEventoMDF TMDFEventosView::CoresLinha(int linha) const
{
    if (!FPronto || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresEventoMDF(Inteiro(BufDados, linha, QStringLiteral("TIPO")));
}

void TMDFEventosView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnImprimirClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para imprimir!"));
        return;
    }
    NovoMDFController()->ImprimeEvento(FID, Inteiro(BufDados, l, QStringLiteral("ID")),
                                       Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TMDFEventosView::btnExportarClick()
{
    if (!btnExportar->isEnabled()) return;
    const int l = Linha();
    if (l < 0) {
        Tools->Aviso(QStringLiteral("%1 - btnExportarClick").arg(ClasseEventosView),
                     QStringLiteral("Não há evento selecionado para exportar!"));
        return;
    }
    NovoMDFController()->ExportaEvento(FID, Inteiro(BufDados, l, QStringLiteral("ID")),
                                       Inteiro(BufDados, l, QStringLiteral("TIPO")));
}

void TMDFEventosView::btnFechaClick()
{
    NovoMDFController()->ID(FID).AbreLista();
}

void TMDFEventosView::showEvent(QShowEvent* evento)
{
    TPadraoView::showEvent(evento);
    // As setas andam nas linhas e o Tab sai da grade para os botões.
    DBGridDados->setTabKeyNavigation(false);
}

void TMDFEventosView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TMDFEventosView::FrameResize()
{
    if (!FPronto) return;
    AjustaLarguras(DBGridDados, Colunas(), std::max(200, DBGridDados->viewport()->width() - 563));
}
