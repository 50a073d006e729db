#include "issuing/mdfe/view.mdf.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/view.mdf_janela.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/documento/view.doc_lista.h"
#include "widgets/view.vendas_comum.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

const QString ClasseMDFView = QStringLiteral("TMDFView");

// Largura 0: Chave e Status dividem o resto (65% e 35%).
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 90, true},
        {QStringLiteral("SERIE"), QStringLiteral("Série"), {}, 55, true},
        {QStringLiteral("NMDF"), QStringLiteral("Número"), {}, 80, true},
        {QStringLiteral("ROTA"), QStringLiteral("Rota"), {}, 80, true},
        {QStringLiteral("VEIC_PLACA"), QStringLiteral("Placa"), {}, 80, true},
        {QStringLiteral("QTDDOC"), QStringLiteral("Docs"), {}, 60, true},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave"), {}, 0, false},
        {QStringLiteral("STATUS"), QStringLiteral("Status"), {}, 0, true},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
    };
    return colunas;
}

} // namespace

TCoresSituacaoMDF CoresSituacaoMDF(int situacao)
{
    // Cores em $BBGGRR convertidas para RGB.
    switch (situacao) {
    case 1: return {QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80)}; // $F5C9A9 / $800000
    case 2: return {QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00)}; // $EFFBEF / $008000
    case 3: return {QColor(0xF5, 0xC9, 0xA9), QColor(0xC0, 0x30, 0x00)}; // $A9C9F5 / $0030C0
    case 4: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)}; // $A9A9F5 / $000080
    case 5: return {QColor(0xDB, 0xA9, 0xF5), QColor(0x80, 0x00, 0x80)}; // $F5A9DB / $800080
    case 6: return {QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80)}; // $D6D6D6 / $808000
    default: return {};
    }
}

QColor CorStatusMDF(int situacao)
{
    switch (situacao) {
    case 0:
    case 3: return QColor(0xFF, 0x00, 0x00);  // $0000FF
    case 2: return QColor(0x00, 0x80, 0x00);  // $008000
    case 6: return QColor(0x00, 0x80, 0x80);  // $808000
    default: return QColor(0x00, 0x00, 0x80); // $800000
    }
}

TMDFView::TMDFView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("MDFView"));
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("MDF-e (Modelo 58)"));
    topo->addWidget(LabelTitulo, 1);
    btnFecha = Botao(this, QStringLiteral("btnFecha"), QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                     [this] { btnFechaClick(); });
    topo->addWidget(btnFecha);
    arranjo->addLayout(topo);

    // Período com as setas de mês.
    auto* linhaPeriodo = new QHBoxLayout();
    linhaPeriodo->addWidget(DocLista::MontaPeriodo(this, [this](int passo) { UpDownPeriodoClick(passo); },
                                                   btnPeriodoAnterior, dtpInicio, dtpFim, btnPeriodoProximo));
    linhaPeriodo->addStretch(1);
    arranjo->addLayout(linhaPeriodo);

    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    delegado->CorLinha = [this](int linha) {
        const TCoresSituacaoMDF c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelStatus = new QLabel(QStringLiteral("Status:"), this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setWordWrap(true);
    QFont negrito = LabelStatus->font();
    negrito.setBold(true);
    LabelStatus->setFont(negrito);
    LabelQtdReg = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    rodape->addWidget(LabelStatus, 1);
    rodape->addWidget(LabelQtdReg);
    arranjo->addLayout(rodape);

    auto botao = [this](const char* nome, const char* legenda, void (TMDFView::*tratador)()) {
        return Botao(this, QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromUtf8(legenda),
                     [this, tratador] { (this->*tratador)(); });
    };
    btnNovo = botao("btnNovo", "Novo", &TMDFView::btnNovoClick);
    btnEditar = botao("btnEditar", "Editar", &TMDFView::btnEditarClick);
    btnClonar = botao("btnClonar", "Clonar", &TMDFView::btnClonarClick);
    btnExcluir = botao("btnExcluir", "Excluir", &TMDFView::btnExcluirClick);
    btnTransmitir = botao("btnTransmitir", "Transmitir", &TMDFView::btnTransmitirClick);
    btnConsultar = botao("btnConsultar", "Consultar", &TMDFView::btnConsultarClick);
    btnImprimir = botao("btnImprimir", "Imprimir", &TMDFView::btnImprimirClick);
    btnCancelar = botao("btnCancelar", "Cancelar", &TMDFView::btnCancelarClick);
    btnEncerrar = botao("btnEncerrar", "Encerrar", &TMDFView::btnEncerrarClick);
    btnEventos = botao("btnEventos", "Eventos", &TMDFView::btnEventosClick);
    btnXMLs = botao("btnXMLs", "XMLs", &TMDFView::btnXMLsClick);
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnTransmitir->SetTextoAguarde(QStringLiteral("Transmitindo"));
    btnConsultar->SetTextoAguarde(QStringLiteral("Consultando..."));
    btnCancelar->SetTextoAguarde(QStringLiteral("Cancelando..."));
    auto* botoes = new QGridLayout();
    botoes->setSpacing(4);
    const QList<TBotao*> ordem = {btnNovo,      btnEditar,   btnClonar,   btnExcluir, btnTransmitir, btnConsultar,
                                  btnImprimir,  btnCancelar, btnEncerrar, btnEventos, btnXMLs};
    for (int i = 0; i < ordem.size(); ++i) botoes->addWidget(ordem.at(i), i / 6, i % 6);
    arranjo->addLayout(botoes);

    // Nenhuma legenda cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX) b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 12);

    DefinePeriodo(QDate::currentDate());
    for (QDateEdit* d : {dtpInicio, dtpFim})
        connect(d, &QDateEdit::dateChanged, this, [this] { dtpPeriodoChange(); });
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDadosDataChange(); });
    FPronto = true;
}

TMDFView::~TMDFView() = default;

void TMDFView::Iniciar()
{
    // O manifesto que a troca de tela pede (IDTela da janela principal).
    if (INavegador* nav = Navegador()) FIDTela = nav->IDPassado();
    LabelTitulo->setText(QStringLiteral("MDF-e (Modelo 58)"));
    CarregaLista();
    if (FIDTela > 0) {
        const int linha = LinhaDoID(BufDados, FIDTela);
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    }
    FrameResize();
    if (BufDados->rowCount() > 0 && DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

void TMDFView::DefinePeriodo(const QDate& dia)
{
    DocLista::DefinePeriodo(dtpInicio, dtpFim, dia);
}

void TMDFView::CarregaLista()
{
    const int lembrado = IDSelecionado();
    {
        TPinturaSuspensa pintura(DBGridDados);
        NovoMDFModel()->get(*BufDados, dtpInicio->date(), dtpFim->date());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
        LabelQtdReg->setText(QStringLiteral("%1 registro(s)").arg(BufDados->rowCount()));
        const int linha = LinhaDoID(BufDados, lembrado);
        PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    }
    FrameResize();
    AtualizaStatus();
}

int TMDFView::Linha() const
{
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

int TMDFView::Situacao(int linha) const
{
    return Inteiro(BufDados, linha, QStringLiteral("SITUACAO"));
}

int TMDFView::IDSelecionado() const
{
    const int l = Linha();
    return l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

TCoresSituacaoMDF TMDFView::CoresLinha(int linha) const
{
    if (!FPronto || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresSituacaoMDF(Situacao(linha));
}

void TMDFView::DataSourceDadosDataChange()
{
    AtualizaStatus();
}

void TMDFView::AtualizaStatus()
{
    const int l = Linha();
    if (l < 0) {
        DocLista::LimpaStatus(LabelStatus, palette().color(QPalette::WindowText));
        return;
    }
    QString texto = Texto(BufDados, l, QStringLiteral("STATUS"));
    const QVariant encerramento = Celula(BufDados, l, QStringLiteral("DATA_ENCERRAMENTO"));
    const QDateTime dataEncerramento = encerramento.toDateTime();
    if (dataEncerramento.isValid())
        texto += QStringLiteral(" em ") + dataEncerramento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    DocLista::MostraStatus(LabelStatus, texto, Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed(),
                           CorStatusMDF(Situacao(l)));
}

// --- período ------------------------------------------------------------------------------------

void TMDFView::dtpPeriodoChange()
{
    if (FPronto) CarregaLista();
}

void TMDFView::UpDownPeriodoClick(int passo)
{
    DocLista::AndaPeriodo(dtpInicio, dtpFim, passo, FPronto, [this] { CarregaLista(); });
}

// --- botões -------------------------------------------------------------------------------------

QString TMDFView::TituloAviso(const char* tratador) const
{
    return DocLista::TituloAviso(ClasseMDFView, tratador);
}

bool TMDFView::TemLinha(const char* tratador, const QString& aviso)
{
    return DocLista::Exige(Linha() >= 0, ClasseMDFView, tratador, aviso);
}

void TMDFView::btnNovoClick()
{
    NovoMDFController()->Modo(1).AbreCadastro();
}

void TMDFView::btnEditarClick()
{
    const int id = IDSelecionado();
    if (id <= 0) return;
    NovoMDFController()->Modo(2).ID(id).AbreCadastro();
}

void TMDFView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    if (!TemLinha("btnExcluirClick", QStringLiteral("Não há MDF-e selecionado para excluir!"))) return;
    const int l = Linha();
    if (Situacao(l) != 0) {
        Tools->Aviso(TituloAviso("btnExcluirClick"), QStringLiteral("Somente MDF-e em RASCUNHO pode ser excluído!"));
        return;
    }
    if (!NovoMDFController()->Exclui(IDSelecionado())) return;
    // A linha anterior fica selecionada depois de recarregar.
    if (l > 0) PosicionaLinha(DBGridDados, l - 1);
    CarregaLista();
}

void TMDFView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    if (!TemLinha("btnClonarClick", QStringLiteral("Não há MDF-e selecionado para clonar!"))) return;
    int novo = 0;
    if (!NovoMDFController()->Clona(IDSelecionado(), novo)) return;
    NovoMDFController()->Modo(2).ID(novo).AbreCadastro();
}

void TMDFView::btnTransmitirClick()
{
    if (!btnTransmitir->isEnabled()) return;
    if (!TemLinha("btnTransmitirClick", QStringLiteral("Não há MDF-e selecionado para transmitir!"))) return;
    const int l = Linha();
    const int situacao = Situacao(l);
    if (situacao != 0 && situacao != 3) {
        Tools->Aviso(TituloAviso("btnTransmitirClick"),
                     QStringLiteral("Somente MDF-e em RASCUNHO ou REJEITADO pode ser transmitido!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Emissão do MDF-e"), QStringLiteral("Transmitir o MDF-e nº %1 para a SEFAZ?")
                                                                 .arg(Texto(BufDados, l, QStringLiteral("NMDF")))))
        return;
    NovoMDFController()->Transmite(IDSelecionado());
    CarregaLista();
}

void TMDFView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    if (!TemLinha("btnConsultarClick", QStringLiteral("Não há MDF-e selecionado para consultar!"))) return;
    const int l = Linha();
    if (Situacao(l) == 0) {
        Tools->Aviso(TituloAviso("btnConsultarClick"),
                     QStringLiteral("Só dá para consultar MDF-e que já foi enviado à SEFAZ!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Consulta do MDF-e"), QStringLiteral("Perguntar à SEFAZ a situação do MDF-e nº %1?")
                                                                  .arg(Texto(BufDados, l, QStringLiteral("NMDF")))))
        return;
    NovoMDFController()->Consulta(IDSelecionado());
    CarregaLista();
}

void TMDFView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) return;
    if (!TemLinha("btnCancelarClick", QStringLiteral("Não há MDF-e selecionado para cancelar!"))) return;
    const int situacao = Situacao(Linha());
    if (situacao == 6) {
        Tools->Aviso(TituloAviso("btnCancelarClick"), QStringLiteral("MDF-e ENCERRADO não pode ser cancelado!"));
        return;
    }
    if (situacao != 2) {
        Tools->Aviso(TituloAviso("btnCancelarClick"), QStringLiteral("Somente MDF-e AUTORIZADO pode ser cancelado!"));
        return;
    }
    NovoMDFController()->Cancela(IDSelecionado());
    CarregaLista();
}

void TMDFView::btnEncerrarClick()
{
    if (!btnEncerrar->isEnabled()) return;
    if (!TemLinha("btnEncerrarClick", QStringLiteral("Não há MDF-e selecionado para encerrar!"))) return;
    const int situacao = Situacao(Linha());
    if (situacao == 6) {
        Tools->Aviso(TituloAviso("btnEncerrarClick"), QStringLiteral("Este MDF-e já está ENCERRADO!"));
        return;
    }
    if (situacao != 2) {
        Tools->Aviso(TituloAviso("btnEncerrarClick"), QStringLiteral("Somente MDF-e AUTORIZADO pode ser encerrado!"));
        return;
    }
    NovoMDFController()->Encerra(IDSelecionado());
    CarregaLista();
}

void TMDFView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    if (!TemLinha("btnImprimirClick", QStringLiteral("Não há MDF-e selecionado para imprimir!"))) return;
    if (Situacao(Linha()) == 1) {
        Tools->Aviso(TituloAviso("btnImprimirClick"), QStringLiteral("Este MDF-e não tem documento para imprimir!"));
        return;
    }
    NovoMDFController()->Imprime(IDSelecionado());
}

void TMDFView::btnXMLsClick()
{
    if (!btnXMLs->isEnabled()) return;
    const int escolha = Tools->ConfirmaOpcoes(QStringLiteral("XMLs"), QStringLiteral("O que você quer fazer?"),
                                              QStringLiteral("Exportar o MDF-e selecionado"),
                                              QStringLiteral("Importar XMLs"), 6);
    if (escolha == 6) {
        if (!TemLinha("btnXMLsClick", QStringLiteral("Não há MDF-e selecionado para exportar!"))) return;
        NovoMDFController()->Exporta(IDSelecionado());
    } else if (escolha == 7) {
        if (NovoMDFController()->ImportaXMLs()) CarregaLista();
    }
}

void TMDFView::btnEventosClick()
{
    if (!btnEventos->isEnabled()) return;
    if (!TemLinha("btnEventosClick", QStringLiteral("Não há MDF-e selecionado para ver os eventos!"))) return;
    if (INavegacao* nav = Navegacao()) {
        nav->DefineIDTela(IDSelecionado());
        nav->AbreTela(TTelaId::MDFeEventos);
    }
}

void TMDFView::btnFechaClick()
{
    if (INavegador* nav = Navegador())
        nav->AbreTela(nav->TelaDeVolta());
    else if (INavegacao* nav = Navegacao())
        nav->AbreTela(TTelaId::Inicio);
}

// --- medidas ------------------------------------------------------------------------------------

void TMDFView::showEvent(QShowEvent* evento)
{
    TPadraoView::showEvent(evento);
    // As setas andam nas linhas e o Tab sai da grade para os botões.
    DBGridDados->setTabKeyNavigation(false);
}

void TMDFView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TMDFView::FrameResize()
{
    if (!FPronto || !DBGridDados) return;
    const int resto = std::max(200, DBGridDados->viewport()->width() - 618);
    for (const TColunaGrade& c : Colunas()) {
        const int coluna = Coluna(BufDados, c.Campo);
        if (coluna < 0) continue;
        int largura = c.Largura;
        if (c.Campo == QLatin1String("CHAVE"))
            largura = resto * 65 / 100;
        else if (c.Campo == QLatin1String("STATUS"))
            largura = resto * 35 / 100;
        DBGridDados->setColumnWidth(coluna, largura);
    }
}
