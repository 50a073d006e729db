#include "issuing/cte/view.cte.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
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

const QString ClasseCTView = QStringLiteral("TCTView");

// Colunas da grade; largura 0: Tomador, Chave e Status dividem o resto
// (34%, 44% e 22%).
const QList<TColunaGrade>& Colunas()
{
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 90, true},
        {QStringLiteral("SERIE"), QStringLiteral("Série"), {}, 55, true},
        {QStringLiteral("NCT"), QStringLiteral("Número"), {}, 80, true},
        {QStringLiteral("TOMADOR"), QStringLiteral("Tomador"), {}, 0, false},
        {QStringLiteral("VTPREST"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 100, true},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave"), {}, 0, false},
        {QStringLiteral("STATUS"), QStringLiteral("Status"), {}, 0, true},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
    };
    return colunas;
}

// Porcentagem do resto de cada coluna flexível.
int PorcentoDoResto(const QString& campo)
{
    if (campo == QLatin1String("TOMADOR")) return 34;
    if (campo == QLatin1String("CHAVE")) return 44;
    if (campo == QLatin1String("STATUS")) return 22;
    return 0;
}

// Cores de $BBGGRR para RGB.
const QColor CorVermelha{0xFF, 0x00, 0x00}; // $0000FF
const QColor CorVerde{0x00, 0x80, 0x00};    // $008000
const QColor CorMarinho{0x00, 0x00, 0x80};  // $800000

class TJanelaCTPrincipal final : public IJanelaCT {
public:
    void AbreTela(TTelaId tela, int id, int modo) override
    {
        if (INavegador* nav = Navegador()) nav->AbreTelaCom(tela, id, modo);
    }
    void Carregando(bool ligado, const QString& titulo) override { MostraCarregando(ligado, titulo); }
    void DetalheCarregando(const QString& texto) override { MostraDetalheCarregando(texto); }
};

} // namespace

std::shared_ptr<IJanelaCT> NovaJanelaCTPrincipal()
{
    return std::make_shared<TJanelaCTPrincipal>();
}

TCoresSituacaoCT CoresSituacaoCT(int situacao)
{
    switch (situacao) {
    case 1: return {QColor(0xA9, 0xC9, 0xF5), QColor(0x00, 0x00, 0x80)}; // $F5C9A9 / $800000
    case 2: return {QColor(0xEF, 0xFB, 0xEF), QColor(0x00, 0x80, 0x00)}; // $EFFBEF / $008000
    case 3: return {QColor(0xF5, 0xC9, 0xA9), QColor(0xC0, 0x30, 0x00)}; // $A9C9F5 / $0030C0
    case 4: return {QColor(0xF5, 0xA9, 0xA9), QColor(0x80, 0x00, 0x00)}; // $A9A9F5 / $000080
    case 5: return {QColor(0xDB, 0xA9, 0xF5), QColor(0x80, 0x00, 0x80)}; // $F5A9DB / $800080
    default: return {};
    }
}

TCTView::TCTView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CTView"));
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
    auto* arranjo = new QVBoxLayout(this);

    // Título e fechar.
    auto* topo = new QHBoxLayout();
    LabelTitulo = Titulo(this, QStringLiteral("CT-e"));
    topo->addWidget(LabelTitulo, 1);
    btnFechar = Botao(this, QStringLiteral("btnFechar"), QStringLiteral("Fechar - ESC"), QStringLiteral("Fechar - ESC"),
                      [this] { btnFecharClick(); });
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    // Período, com os passos de um mês inteiro dos dois lados.
    auto* linhaPeriodo = new QHBoxLayout();
    linhaPeriodo->addWidget(DocLista::MontaPeriodo(this, [this](int passo) { UpDownPeriodoClick(passo); },
                                                   btnPeriodoAnterior, dtpInicio, dtpFim, btnPeriodoProximo));
    linhaPeriodo->addStretch(1);
    arranjo->addLayout(linhaPeriodo);

    // Grade.
    BufDados = new QStandardItemModel(this);
    DBGridDados = Grade(this, BufDados);
    auto* delegado = new TDelegadoVendas(DBGridDados, Colunas());
    delegado->CorLinha = [this](int linha) {
        const TCoresSituacaoCT c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    };
    DBGridDados->setItemDelegate(delegado);
    arranjo->addWidget(DBGridDados, 1);

    auto* rodape = new QHBoxLayout();
    LabelQtdReg = new QLabel(QStringLiteral("0 registros encontrados"), this);
    LabelQtdReg->setObjectName(QStringLiteral("LabelQtdReg"));
    LabelStatus = new QLabel(QStringLiteral("Status:"), this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    rodape->addWidget(LabelQtdReg);
    rodape->addSpacing(20);
    rodape->addWidget(LabelStatus, 1);
    arranjo->addLayout(rodape);

    // Botões das operações, em três fileiras.
    auto botao = [this](const char* nome, const char* legenda, void (TCTView::*tratador)()) {
        return Botao(this, QString::fromLatin1(nome), QString::fromUtf8(legenda), QString(),
                     [this, tratador] { (this->*tratador)(); });
    };
    btnClonar = botao("btnClonar", "Clonar", &TCTView::btnClonarClick);
    btnNovo = botao("btnNovo", "Novo", &TCTView::btnNovoClick);
    btnEditar = botao("btnEditar", "Editar", &TCTView::btnEditarClick);
    btnExcluir = botao("btnExcluir", "Excluir", &TCTView::btnExcluirClick);
    btnImprimir = botao("btnImprimir", "Imprimir", &TCTView::btnImprimirClick);
    btnTransmitir = botao("btnTransmitir", "Transmitir", &TCTView::btnTransmitirClick);
    btnConsultar = botao("btnConsultar", "Consultar", &TCTView::btnConsultarClick);
    btnCancelar = botao("btnCancelar", "Cancelar", &TCTView::btnCancelarClick);
    btnCartaCorrecao = botao("btnCartaCorrecao", "Carta de Correção", &TCTView::btnCartaCorrecaoClick);
    btnEventos = botao("btnEventos", "Eventos", &TCTView::btnEventosClick);
    btnXMLs = botao("btnXMLs", "XMLs", &TCTView::btnXMLsClick);
    btnEnviarEmail = botao("btnEnviarEmail", "Enviar por Email", &TCTView::btnEnviarEmailClick);
    btnEnviarPeridoContabilidade = botao("btnEnviarPeridoContabilidade", "Enviar XMLs para a contabilidade",
                                         &TCTView::btnEnviarPeridoContabilidadeClick);
    btnExcluir->SetTextoAguarde(QStringLiteral("Excluindo..."));
    btnTransmitir->SetTextoAguarde(QStringLiteral("Transmitindo"));
    btnConsultar->SetTextoAguarde(QStringLiteral("Consultando..."));
    btnCancelar->SetTextoAguarde(QStringLiteral("Cancelando..."));
    auto* PanelBtn = new QGridLayout();
    PanelBtn->setSpacing(4);
    const QList<QList<TBotao*>> fileiras = {
        {btnClonar, btnNovo, btnEditar, btnExcluir, btnImprimir},
        {btnTransmitir, btnConsultar, btnCancelar, btnCartaCorrecao, btnEventos, btnXMLs},
        {btnEnviarEmail, btnEnviarPeridoContabilidade},
    };
    for (int f = 0; f < fileiras.size(); ++f)
        for (int c = 0; c < fileiras.at(f).size(); ++c) PanelBtn->addWidget(fileiras.at(f).at(c), f, c);
    arranjo->addLayout(PanelBtn);

    // Nenhuma legenda cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX) b->AjustaLarguraALegenda();

    const QDate hoje = QDate::currentDate();
    DefinePeriodo(hoje);
    for (QDateEdit* d : {dtpInicio, dtpFim})
        connect(d, &QDateEdit::dateChanged, this, [this] { dtpPeriodoChange(); });
    connect(DBGridDados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataSourceDadosDataChange(); });
    Carregado = true;
}

TCTView::~TCTView() = default;

void TCTView::Iniciar()
{
    LabelTitulo->setText(Modelo == 67 ? QStringLiteral("CT-e OS (Modelo 67)") : QStringLiteral("CT-e (Modelo 57)"));
    CarregaLista();
    FrameResize();
    // Volta ao CT-e que a troca de tela pede, quando ele está no período.
    const int id = Navegador() ? Navegador()->IDPassado() : 0;
    const int linha = LinhaDoID(BufDados, id);
    if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    if (BufDados->rowCount() > 0 && DBGridDados->isVisible()) DBGridDados->setFocus();
}

void TCTView::DefinePeriodo(const QDate& dia)
{
    DocLista::DefinePeriodo(dtpInicio, dtpFim, dia);
}

void TCTView::CarregaLista()
{
    ++FCargas;
    const int lembrada = IDSelecionado();
    {
        TPinturaSuspensa pintura(DBGridDados);
        NovoCTModel()->get(*BufDados, Modelo, dtpInicio->date(), dtpFim->date());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
        LabelQtdReg->setText(QStringLiteral("%1 registro(s)").arg(BufDados->rowCount()));
        const int linha = LinhaDoID(BufDados, lembrada);
        PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    }
    FrameResize();
    MostraStatus();
}

int TCTView::Linha() const
{
    return BufDados->rowCount() > 0 ? LinhaAtual(DBGridDados) : -1;
}

int TCTView::IDSelecionado() const
{
    const int l = Linha();
    return l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

int TCTView::Situacao() const
{
    const int l = Linha();
    return l < 0 ? -1 : Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
}

TCoresSituacaoCT TCTView::CoresLinha(int linha) const
{
    if (!Carregado || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresSituacaoCT(Inteiro(BufDados, linha, QStringLiteral("SITUACAO")));
}

void TCTView::DataSourceDadosDataChange()
{
    MostraStatus();
}

void TCTView::MostraStatus()
{
    const int l = Linha();
    if (l < 0) {
        DocLista::LimpaStatus(LabelStatus, palette().color(QPalette::WindowText));
        return;
    }
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    DocLista::MostraStatus(LabelStatus, Texto(BufDados, l, QStringLiteral("STATUS")),
                           Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed(),
                           situacao == 0 || situacao == 3 ? CorVermelha
                           : situacao == 2                ? CorVerde
                                                          : CorMarinho);
}

void TCTView::showEvent(QShowEvent* evento)
{
    TPadraoView::showEvent(evento);
    // As setas andam nas linhas e o Tab sai da grade para os botões.
    DBGridDados->setTabKeyNavigation(false);
}

void TCTView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TCTView::FrameResize()
{
    if (!Carregado || !DBGridDados) return;
    const int resto = std::max(200, DBGridDados->viewport()->width() - 498);
    for (const TColunaGrade& c : Colunas()) {
        const int coluna = Coluna(BufDados, c.Campo);
        if (coluna < 0) continue;
        const int largura = c.Largura > 0 ? c.Largura : resto * PorcentoDoResto(c.Campo) / 100;
        DBGridDados->setColumnWidth(coluna, largura);
    }
}

// --- período ---------------------------------------------------------------------

void TCTView::dtpPeriodoChange()
{
    if (Carregado) CarregaLista();
}

void TCTView::UpDownPeriodoClick(int passo)
{
    DocLista::AndaPeriodo(dtpInicio, dtpFim, passo, Carregado, [this] { CarregaLista(); });
}

// --- botões ----------------------------------------------------------------------

bool TCTView::TemLinha(const char* tratador, const QString& aviso)
{
    return DocLista::Exige(Linha() >= 0, ClasseCTView, tratador, aviso);
}

bool TCTView::Exige(bool condicao, const char* tratador, const QString& aviso)
{
    return DocLista::Exige(condicao, ClasseCTView, tratador, aviso);
}

void TCTView::btnNovoClick()
{
    NovoCTController()->SetModo(1).SetModelo(Modelo).AbreCadastro();
}

void TCTView::btnEditarClick()
{
    if (Linha() < 0) return;
    NovoCTController()->SetModo(2).SetID(IDSelecionado()).SetModelo(Modelo).AbreCadastro();
}

void TCTView::btnExcluirClick()
{
    if (!TemLinha("btnExcluirClick", QStringLiteral("Não há CT-e selecionado para excluir!"))) return;
    if (!Exige(Situacao() == 0, "btnExcluirClick", QStringLiteral("Somente CT-e em RASCUNHO pode ser excluído!")))
        return;
    const int l = Linha();
    if (!NovoCTController()->Exclui(IDSelecionado())) return;
    // A linha de cima fica selecionada depois de recarregar.
    if (l > 0) PosicionaLinha(DBGridDados, l - 1);
    CarregaLista();
}

void TCTView::btnTransmitirClick()
{
    if (!btnTransmitir->isEnabled()) return;
    if (!TemLinha("btnTransmitirClick", QStringLiteral("Não há CT-e selecionado para transmitir!"))) return;
    const int situacao = Situacao();
    if (!Exige(situacao == 0 || situacao == 3, "btnTransmitirClick",
               QStringLiteral("Somente CT-e em RASCUNHO ou REJEITADO pode ser transmitido!")))
        return;
    if (!Tools->Confirma(QStringLiteral("Emissão do CT-e"), QStringLiteral("Transmitir o CT-e nº %1 para a SEFAZ?")
                                                                .arg(Texto(BufDados, Linha(), QStringLiteral("NCT")))))
        return;
    NovoCTController()->Transmite(IDSelecionado());
    CarregaLista();
}

void TCTView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    if (!TemLinha("btnImprimirClick", QStringLiteral("Não há CT-e selecionado para imprimir!"))) return;
    if (!Exige(Situacao() != 1, "btnImprimirClick", QStringLiteral("Este CT-e não tem documento para imprimir!")))
        return;
    NovoCTController()->Imprime(IDSelecionado());
}

void TCTView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    if (!TemLinha("btnConsultarClick", QStringLiteral("Não há CT-e selecionado para consultar!"))) return;
    if (!Exige(Situacao() != 0, "btnConsultarClick",
               QStringLiteral("Só dá para consultar CT-e que já foi enviado à SEFAZ!")))
        return;
    if (!Tools->Confirma(QStringLiteral("Consulta do CT-e"), QStringLiteral("Perguntar à SEFAZ a situação do CT-e nº %1?")
                                                                 .arg(Texto(BufDados, Linha(), QStringLiteral("NCT")))))
        return;
    NovoCTController()->Consulta(IDSelecionado());
    CarregaLista();
}

void TCTView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) return;
    if (!TemLinha("btnCancelarClick", QStringLiteral("Não há CT-e selecionado para cancelar!"))) return;
    if (!Exige(Situacao() == 2, "btnCancelarClick", QStringLiteral("Somente CT-e AUTORIZADO pode ser cancelado!")))
        return;
    NovoCTController()->Cancela(IDSelecionado());
    CarregaLista();
}

void TCTView::btnCartaCorrecaoClick()
{
    if (!btnCartaCorrecao->isEnabled()) return;
    if (!TemLinha("btnCartaCorrecaoClick", QStringLiteral("Não há CT-e selecionado para a carta de correção!")))
        return;
    if (!Exige(Situacao() == 2, "btnCartaCorrecaoClick",
               QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção!")))
        return;
    NovoCTController()->CartaCorrecao(IDSelecionado());
    CarregaLista();
}

void TCTView::btnEventosClick()
{
    if (!btnEventos->isEnabled()) return;
    if (!TemLinha("btnEventosClick", QStringLiteral("Não há CT-e selecionado para ver os eventos!"))) return;
    if (INavegacao* nav = Navegacao()) {
        nav->DefineIDTela(IDSelecionado());
        nav->AbreTela(TTelaId::CTEventos);
    }
}

void TCTView::btnXMLsClick()
{
    if (!btnXMLs->isEnabled()) return;
    const int escolha = Tools->ConfirmaOpcoes(QStringLiteral("XMLs"), QStringLiteral("O que você quer fazer?"),
                                              QStringLiteral("Exportar o CT-e selecionado"),
                                              QStringLiteral("Importar XMLs"), 6);
    if (escolha == 6) {
        if (!TemLinha("btnXMLsClick", QStringLiteral("Não há CT-e selecionado para exportar!"))) return;
        NovoCTController()->Exporta(IDSelecionado());
    } else if (escolha == 7) {
        if (NovoCTController()->ImportaXML(Modelo)) CarregaLista();
    }
}

void TCTView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    if (!TemLinha("btnClonarClick", QStringLiteral("Não há CT-e selecionado para clonar!"))) return;
    int novo = 0;
    if (!NovoCTController()->Clona(IDSelecionado(), novo)) return;
    NovoCTController()->SetModo(2).SetID(novo).SetModelo(Modelo).AbreCadastro();
}

void TCTView::btnEnviarEmailClick()
{
    if (!btnEnviarEmail->isEnabled()) return;
    if (!TemLinha("btnEnviarEmailClick", QStringLiteral("Não há CT-e selecionado para enviar por e-mail!"))) return;
    if (!Exige(Situacao() == 2, "btnEnviarEmailClick",
               QStringLiteral("Somente CT-e AUTORIZADO pode ser enviado por e-mail!")))
        return;
    NovoCTController()->EnviaEmail(IDSelecionado());
}

void TCTView::btnEnviarPeridoContabilidadeClick()
{
    if (!btnEnviarPeridoContabilidade->isEnabled()) return;
    NovoCTController()->EnviaContabilidade(Modelo, dtpInicio->date(), dtpFim->date());
}

void TCTView::btnFecharClick()
{
    if (INavegador* nav = Navegador())
        nav->AbreTela(nav->TelaDeVolta());
    else if (INavegacao* nav = Navegacao())
        nav->AbreTela(TTelaId::Inicio);
}
