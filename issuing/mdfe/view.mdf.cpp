/*
 * Shows the MDF-e of a period in a grid and starts every action on the selected one. The
 * constructor builds the controls and sets FPronto last; Iniciar then does the first load.
 * CarregaLista is the one way to refill BufDados, and it also refreshes the widths and the status
 * line. The button handlers follow one path: check the button, the selected row and, where it
 * matters, its situation, then hand the ID to the controller. Handlers that may change the
 * manifest reload the list afterwards.
 */
#include "issuing/mdfe/view.mdf.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/view.mdf_janela.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/documento/model.documento_envio.h"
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

// Goes into the title of each warning together with the name of the handler that raised it.
const QString ClasseMDFView = QStringLiteral("TMDFView");

// Largura 0: Chave e Status dividem o resto (65% e 35%).
const QList<TColunaGrade>& Colunas()
{
    // Built on the first call and shared from then on by the grid assembly, the reload and the
    // width adjustment, so the three agree on the columns.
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
    // O encerrado é só do MDF-e ($D6D6D6 / $808000 em RGB).
    if (situacao == 6) return {QColor(0xD6, 0xD6, 0xD6), QColor(0x00, 0x80, 0x80)};
    TCoresSituacaoMDF cores;
    DocLista::CoresDaSituacao(situacao, cores.Fundo, cores.Texto);
    return cores;
}

QColor CorStatusMDF(int situacao)
{
    // The $ notation puts blue first: $808000 is blue 80, green 80, red 00, hence QColor(0x00,
    // 0x80, 0x80).
    if (situacao == 6) return QColor(0x00, 0x80, 0x80); // $808000
    return DocLista::CorDoStatus(situacao);
}

// The order matters: the grid and the dates must exist before the period is filled, and the change
// handlers are connected only after that. Nothing is loaded here.
TMDFView::TMDFView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("MDFView"));
    // Installs the default window only when none was defined, so one put in place earlier is kept.
    if (!JanelaMDF()) DefineJanelaMDF(NovaJanelaMDFPrincipal());
    auto* arranjo = new QVBoxLayout(this);

    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("MDF-e (Modelo 58)"), QStringLiteral("btnFecha"),
                                           [this] { btnFechaClick(); }, LabelTitulo, btnFecha));

    // Período com as setas de mês.
    arranjo->addLayout(DocLista::MontaFileiraPeriodo(this, [this](int passo) { UpDownPeriodoClick(passo); },
                                                     btnPeriodoAnterior, dtpInicio, dtpFim, btnPeriodoProximo));

    // The colours are asked for row by row through CoresLinha, which answers with defaults while
    // the view is still being built.
    DBGridDados = DocLista::MontaGrade(this, Colunas(), [this](int linha) {
        const TCoresSituacaoMDF c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    }, BufDados);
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

    const auto botao = DocLista::FabricaDeBotoes(this, true);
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
    DocLista::TextosDeEspera(btnExcluir, btnTransmitir, btnConsultar, btnCancelar);
    auto* botoes = new QGridLayout();
    botoes->setSpacing(4);
    // This list sets the order on screen, whatever the order of creation above.
    const QList<TBotao*> ordem = {btnNovo,      btnEditar,   btnClonar,   btnExcluir, btnTransmitir, btnConsultar,
                                  btnImprimir,  btnCancelar, btnEncerrar, btnEventos, btnXMLs};
    // Six buttons per row. btnEncerrar, at index 8, lands on row 1, column 2; the eleven buttons
    // take two rows.
    for (int i = 0; i < ordem.size(); ++i) botoes->addWidget(ordem.at(i), i / 6, i % 6);
    arranjo->addLayout(botoes);

    // Nenhuma legenda cortada.
    DocLista::LegendasInteiras(this);

    // Comes before the handlers are connected, so filling the dates does not trigger a reload.
    DefinePeriodo(AgoraNaUF().date());
    DocLista::LigaPeriodoEGrade(this, dtpInicio, dtpFim, DBGridDados, [this] { dtpPeriodoChange(); },
                                [this] { DataSourceDadosDataChange(); });
    // From here on date changes reload the list, rows get their colours and FrameResize acts. A
    // control added to the constructor must be created before this line.
    FPronto = true;
}

TMDFView::~TMDFView() = default;

void TMDFView::Iniciar()
{
    // O manifesto que a troca de tela pede (IDTela da janela principal).
    if (INavegador* nav = Navegador()) FIDTela = nav->IDPassado();
    LabelTitulo->setText(QStringLiteral("MDF-e (Modelo 58)"));
    // The search for FIDTela below runs over BufDados, so the list must be loaded first.
    CarregaLista();
    if (FIDTela > 0) {
        // A manifest outside the loaded period is not found. The result is negative and the
        // selection is left as the reload put it.
        const int linha = LinhaDoID(BufDados, FIDTela);
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    }
    FrameResize();
    // Focus goes to the grid only when it has rows and can receive it.
    if (BufDados->rowCount() > 0 && DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

void TMDFView::DefinePeriodo(const QDate& dia)
{
    DocLista::DefinePeriodo(dtpInicio, dtpFim, dia);
}

// Reads the period from the two date fields at the moment of the call. Any action that changes a
// manifest should end here, or the grid keeps showing the old situation.
void TMDFView::CarregaLista()
{
    DocLista::RecarregaGrade(DBGridDados, BufDados, Colunas(), LabelQtdReg, [this] {
        NovoMDFModel()->get(*BufDados, dtpInicio->date(), dtpFim->date());
    });
    FrameResize();
    // The selected row may now be another one, or none, so the status line is redone.
    AtualizaStatus();
}

// Negative when nothing is selected; TemLinha and AtualizaStatus rely on that.
int TMDFView::Linha() const
{
    return DocLista::LinhaSelecionada(DBGridDados, BufDados);
}

// Values this view acts on: 0 draft, 1 transmitting, 2 authorised, 3 rejected and 6 closed. Read
// from the loaded row, so it is only as recent as the last CarregaLista.
int TMDFView::Situacao(int linha) const
{
    return Inteiro(BufDados, linha, QStringLiteral("SITUACAO"));
}

int TMDFView::IDSelecionado() const
{
    return DocLista::IDSelecionado(DBGridDados, BufDados);
}

TCoresSituacaoMDF TMDFView::CoresLinha(int linha) const
{
    // Painting can ask for a row before the view is ready or after the list has shrunk. The empty
    // result means no special colours.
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
        // Puts back the normal text colour too, since the label may still carry that of the
        // previous row.
        DocLista::LimpaStatus(LabelStatus, palette().color(QPalette::WindowText));
        return;
    }
    QString texto = Texto(BufDados, l, QStringLiteral("STATUS"));
    const QVariant encerramento = Celula(BufDados, l, QStringLiteral("DATA_ENCERRAMENTO"));
    // An empty cell converts to an invalid date, and the text then keeps only the status. A
    // closing at 14:30 shows day and time, one at 00:00 only the day.
    const QDateTime dataEncerramento = encerramento.toDateTime();
    // O encerramento lido da SEFAZ traz só a data (dtEnc): meia-noite é a
    // falta da hora, que não se mostra como se alguém a tivesse informado.
    if (dataEncerramento.isValid())
        texto += QStringLiteral(" em ") + dataEncerramento.toString(dataEncerramento.time() == QTime(0, 0)
                                                                        ? QStringLiteral("dd/MM/yyyy")
                                                                        : QStringLiteral("dd/MM/yyyy HH:mm"));
    DocLista::MostraStatus(LabelStatus, texto, Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed(),
                           CorStatusMDF(Situacao(l)));
}

// --- período ------------------------------------------------------------------------------------

void TMDFView::dtpPeriodoChange()
{
    // Ignores date changes made while the view is being built.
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

// Warns and returns false when no row is selected; the caller then just leaves. It says nothing
// about the situation, which each handler checks by its own rule.
bool TMDFView::TemLinha(const char* tratador, const QString& aviso)
{
    return DocLista::Exige(Linha() >= 0, ClasseMDFView, tratador, aviso);
}

void TMDFView::btnNovoClick()
{
    // Modo(1) opens the form without an ID. Editing and cloning use Modo(2) with the ID of an
    // existing manifest.
    NovoMDFController()->Modo(1).AbreCadastro();
}

void TMDFView::btnEditarClick()
{
    const int id = IDSelecionado();
    // Without a selection it leaves silently, unlike the other actions, which warn.
    if (id <= 0) return;
    NovoMDFController()->Modo(2).ID(id).AbreCadastro();
}

void TMDFView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    if (!TemLinha("btnExcluirClick", QStringLiteral("Não há MDF-e selecionado para excluir!"))) return;
    // Kept in a variable because it is needed again after the deletion, to choose the row above.
    const int l = Linha();
    if (Situacao(l) != 0) {
        Tools->Aviso(TituloAviso("btnExcluirClick"), QStringLiteral("Somente MDF-e em RASCUNHO pode ser excluído!"));
        return;
    }
    // When nothing was deleted, the list and the selection stay as they are.
    if (!NovoMDFController()->Exclui(IDSelecionado())) return;
    // A linha anterior fica selecionada depois de recarregar.
    if (l > 0) PosicionaLinha(DBGridDados, l - 1);
    // With row 4 deleted, row 3 was selected just before this reload. Deleting row 0 moves nothing
    // first.
    CarregaLista();
}

void TMDFView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    if (!TemLinha("btnClonarClick", QStringLiteral("Não há MDF-e selecionado para clonar!"))) return;
    // Filled by Clona with the ID of the copy, which opens for editing right away. It is used only
    // when Clona returns true.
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
    // Em "transmitindo" com o documento assinado guardado, a transmissão
    // decide: o MDF-e enviado sem resposta vai de novo como foi assinado,
    // depois da consulta da chave.
    const bool retomavel = situacao == 1 && DocumentoComEnvioPendente(58, IDSelecionado());
    // Passes 0, 3, and 1 only with a pending send. The pending send is looked up only for
    // situation 1, as the && above stops before it in the others. 58 is the model of the MDF-e.
    if (situacao != 0 && situacao != 3 && !retomavel) {
        Tools->Aviso(TituloAviso("btnTransmitirClick"),
                     QStringLiteral("Somente MDF-e em RASCUNHO ou REJEITADO pode ser transmitido!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Emissão do MDF-e"), QStringLiteral("Transmitir o MDF-e nº %1 para a SEFAZ?")
                                                                 .arg(Texto(BufDados, l, QStringLiteral("NMDF")))))
        return;
    // The result is not tested: even a failed attempt may have changed the situation, so the list
    // is reloaded either way.
    NovoMDFController()->Transmite(IDSelecionado());
    CarregaLista();
}

void TMDFView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    if (!TemLinha("btnConsultarClick", QStringLiteral("Não há MDF-e selecionado para consultar!"))) return;
    const int l = Linha();
    // Only the draft is refused. Situation 1 passes, which lets the user find out what became of a
    // send that got no answer.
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
    // Tested before the general rule only to give a more exact message; the check for 2 would
    // refuse it as well.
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
    // Same order as in btnCancelarClick: the closed manifest gets its own message, and then
    // anything other than 2 is refused.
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
    // Only situation 1 is stopped here; a draft goes on to Imprime. Printing is followed by no
    // reload.
    if (Situacao(Linha()) == 1) {
        Tools->Aviso(TituloAviso("btnImprimirClick"), QStringLiteral("Este MDF-e não tem documento para imprimir!"));
        return;
    }
    NovoMDFController()->Imprime(IDSelecionado());
}

void TMDFView::btnXMLsClick()
{
    if (!btnXMLs->isEnabled()) return;
    // The answer is 6 for the first option and 7 for the second. Any other value does nothing.
    const int escolha = Tools->ConfirmaOpcoes(QStringLiteral("XMLs"), QStringLiteral("O que você quer fazer?"),
                                              QStringLiteral("Exportar o MDF-e selecionado"),
                                              QStringLiteral("Importar XMLs"), 6);
    if (escolha == 6) {
        // The row is required only on this branch, so importing works with an empty list.
        if (!TemLinha("btnXMLsClick", QStringLiteral("Não há MDF-e selecionado para exportar!"))) return;
        NovoMDFController()->Exporta(IDSelecionado());
    } else if (escolha == 7) {
        // Reloads only when ImportaXMLs returns true. Imported manifests appear if they fall
        // within the period on screen.
        if (NovoMDFController()->ImportaXMLs()) CarregaLista();
    }
}

void TMDFView::btnEventosClick()
{
    if (!btnEventos->isEnabled()) return;
    // Any situation is accepted; a selected row is enough.
    if (!TemLinha("btnEventosClick", QStringLiteral("Não há MDF-e selecionado para ver os eventos!"))) return;
    DocLista::AbreEventos(TTelaId::MDFeEventos, IDSelecionado());
}

void TMDFView::btnFechaClick()
{
    DocLista::FechaLista();
}

// --- medidas ------------------------------------------------------------------------------------

void TMDFView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TMDFView::FrameResize()
{
    // Qt can send a resize while the constructor is still running, before the grid exists.
    if (!FPronto || !DBGridDados) return;
    // The columns with a fixed width add up to 595, so 618 leaves 23 pixels spare. With resto at
    // 600, the key gets 390 and the status 210. The division drops fractions: 101 gives 65 and 35,
    // one pixel less than the total and never more.
    DocLista::AjustaLarguras(DBGridDados, BufDados, Colunas(), 618, [](const TColunaGrade& c, int resto) {
        if (c.Campo == QLatin1String("CHAVE")) return resto * 65 / 100;
        if (c.Campo == QLatin1String("STATUS")) return resto * 35 / 100;
        return c.Largura;
    });
}
