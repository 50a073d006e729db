/*
 * Screen that lists CT-e or CT-e OS of one model over a date range, colours the rows by situation
 * and offers the document operations as buttons. CarregaLista fills BufDados from the model for
 * the dates shown, and the grid, the status label and the handlers then read that buffer. A
 * handler checks its preconditions, hands the selected ID to a new controller and, where the
 * operation can change the list, loads it again. Modelo has to be set before Iniciar, which picks
 * the title and does the opening load. Carregado holds back loads and resizing while the
 * constructor is still running.
 */
#include "issuing/cte/view.cte.h"
#include "issuing/nfe/model.nf_comum.h"

#include "data/QuorCore.h"
#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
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

// Passed to DocLista::Exige together with the handler's name, so a notice is tied to the class and
// method that raised it.
const QString ClasseCTView = QStringLiteral("TCTView");

// Colunas da grade; largura 0: Tomador, Chave e Status dividem o resto
// (34%, 44% e 22%).
const QList<TColunaGrade>& Colunas()
{
    // The first text is the field name read from the buffer and also the key PorcentoDoResto
    // compares. Renaming a flexible column here without renaming it there leaves it with width 0.
    // The fixed widths add up to 475.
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
    // The three shares must total 100, otherwise the flexible columns overrun the remaining width
    // or leave a gap.
    if (campo == QLatin1String("TOMADOR")) return 34;
    if (campo == QLatin1String("CHAVE")) return 44;
    if (campo == QLatin1String("STATUS")) return 22;
    // Fixed columns have no share. A new column declared with width 0 needs its own line above, or
    // it ends up with no width.
    return 0;
}

using TJanelaCTPrincipal = DocLista::TJanelaPrincipalDocumento<IJanelaCT>;

} // namespace

std::shared_ptr<IJanelaCT> NovaJanelaCTPrincipal()
{
    return std::make_shared<TJanelaCTPrincipal>();
}

// The shared helper writes both colours into the fields of the local struct, so the list follows
// the same situation palette as whatever else calls it.
TCoresSituacaoCT CoresSituacaoCT(int situacao)
{
    TCoresSituacaoCT cores;
    DocLista::CoresDaSituacao(situacao, cores.Fundo, cores.Texto);
    return cores;
}

TCTView::TCTView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("CTView"));
    // Installs the default window only when none is set, so one defined before this screen is
    // built stays in use.
    if (!JanelaCT()) DefineJanelaCT(NovaJanelaCTPrincipal());
    auto* arranjo = new QVBoxLayout(this);

    // Título e fechar.
    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("CT-e"), QStringLiteral("btnFechar"),
                                           [this] { btnFecharClick(); }, LabelTitulo, btnFechar));

    // Período, com os passos de um mês inteiro dos dois lados.
    arranjo->addLayout(DocLista::MontaFileiraPeriodo(this, [this](int passo) { UpDownPeriodoClick(passo); },
                                                     btnPeriodoAnterior, dtpInicio, dtpFim, btnPeriodoProximo));

    // Grade.
    DBGridDados = DocLista::MontaGrade(this, Colunas(), [this](int linha) {
        // CoresLinha goes through Carregado and the row range first, so a colour request made
        // before the data is ready gets the default colours.
        const TCoresSituacaoCT c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    }, BufDados);
    arranjo->addWidget(DBGridDados, 1);

    arranjo->addLayout(
        DocLista::MontaRodape(this, QStringLiteral("0 registros encontrados"), LabelQtdReg, LabelStatus));

    // Botões das operações, em três fileiras.
    const auto botao = DocLista::FabricaDeBotoes(this, false);
    // The factory receives the object name, the caption and the member function that handles the
    // click. A new button also has to enter the list of rows below to be placed in the grid.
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
    DocLista::TextosDeEspera(btnExcluir, btnTransmitir, btnConsultar, btnCancelar);
    auto* PanelBtn = new QGridLayout();
    PanelBtn->setSpacing(4);
    const QList<QList<TBotao*>> fileiras = {
        {btnClonar, btnNovo, btnEditar, btnExcluir, btnImprimir},
        {btnTransmitir, btnConsultar, btnCancelar, btnCartaCorrecao, btnEventos, btnXMLs},
        {btnEnviarEmail, btnEnviarPeridoContabilidade},
    };
    // Position in the lists is position in the grid: btnEventos, fifth in the second list, goes to
    // row 1, column 4. Rows may differ in length.
    for (int f = 0; f < fileiras.size(); ++f)
        for (int c = 0; c < fileiras.at(f).size(); ++c) PanelBtn->addWidget(fileiras.at(f).at(c), f, c);
    arranjo->addLayout(PanelBtn);

    // Nenhuma legenda cortada.
    for (TBotao* b : findChildren<TBotao*>())
        if (b->maximumWidth() == QWIDGETSIZE_MAX) b->AjustaLarguraALegenda();

    // O mês dos documentos é o do estado da empresa (as datas gravadas são as de lá).
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    // Set before the signals are connected and while Carregado is false, so filling in the dates
    // does not start a query.
    DefinePeriodo(hoje);
    DocLista::LigaPeriodoEGrade(this, dtpInicio, dtpFim, DBGridDados, [this] { dtpPeriodoChange(); },
                                [this] { DataSourceDadosDataChange(); });
    // From here on date changes reload and resizes adjust the columns. It comes last because those
    // paths use the widgets created above.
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
    // The lookup searches BufDados, so it must follow CarregaLista. A negative row means the
    // requested CT-e is not in the loaded period, and the selection is left alone.
    const int linha = LinhaDoID(BufDados, id);
    if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    if (BufDados->rowCount() > 0 && DBGridDados->isVisible()) DBGridDados->setFocus();
}

void TCTView::DefinePeriodo(const QDate& dia)
{
    DocLista::DefinePeriodo(dtpInicio, dtpFim, dia);
}

// The dates and Modelo are read when the query runs, so callers change them first and then call
// this. Widths and status are redone afterwards because the rows and the selection may have
// changed.
void TCTView::CarregaLista()
{
    ++FCargas;
    DocLista::RecarregaGrade(DBGridDados, BufDados, Colunas(), LabelQtdReg, [this] {
        NovoCTModel()->get(*BufDados, Modelo, dtpInicio->date(), dtpFim->date());
    });
    FrameResize();
    MostraStatus();
}

int TCTView::Linha() const
{
    return DocLista::LinhaSelecionada(DBGridDados, BufDados);
}

int TCTView::IDSelecionado() const
{
    return DocLista::IDSelecionado(DBGridDados, BufDados);
}

// Gives -1 with no selection, kept apart from 0, which is a draft. Tests of the form "different
// from" let -1 through, so handlers call TemLinha before testing the situation.
int TCTView::Situacao() const
{
    const int l = Linha();
    return l < 0 ? -1 : Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
}

TCoresSituacaoCT TCTView::CoresLinha(int linha) const
{
    // The grid may ask for a row outside the buffer, or before the constructor ends; both get
    // default colours instead of reading a missing row.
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
    // An empty list or no selection wipes the label and restores the normal text colour, so the
    // previous document's status does not linger.
    if (l < 0) {
        DocLista::LimpaStatus(LabelStatus, palette().color(QPalette::WindowText));
        return;
    }
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    DocLista::MostraStatus(LabelStatus, Texto(BufDados, l, QStringLiteral("STATUS")),
                           Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed(),
                           DocLista::CorDoStatus(situacao));
}

void TCTView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

void TCTView::FrameResize()
{
    // Resize events reach this through resizeEvent, possibly before the grid exists; nothing is
    // measured until the constructor has finished.
    if (!Carregado || !DBGridDados) return;
    DocLista::AjustaLarguras(DBGridDados, BufDados, Colunas(), 498, [](const TColunaGrade& c, int resto) {
        // With 1000 left over, Tomador gets 340, Chave 440 and Status 220. Integer division rounds
        // down, so 101 gives 34, 44 and 22, one short and never over.
        return c.Largura > 0 ? c.Largura : resto * PorcentoDoResto(c.Campo) / 100;
    });
}

// --- período ---------------------------------------------------------------------

void TCTView::dtpPeriodoChange()
{
    // Ignores date changes made while the screen is being built; the opening load belongs to
    // Iniciar.
    if (Carregado) CarregaLista();
}

void TCTView::UpDownPeriodoClick(int passo)
{
    DocLista::AndaPeriodo(dtpInicio, dtpFim, passo, Carregado, [this] { CarregaLista(); });
}

// --- botões ----------------------------------------------------------------------

bool TCTView::TemLinha(const char* tratador, const QString& aviso)
{
    // Returns whether a row is selected, passing the notice on for the case where none is. Callers
    // must leave on false, since IDSelecionado has no document to give.
    return DocLista::Exige(Linha() >= 0, ClasseCTView, tratador, aviso);
}

bool TCTView::Exige(bool condicao, const char* tratador, const QString& aviso)
{
    return DocLista::Exige(condicao, ClasseCTView, tratador, aviso);
}

void TCTView::btnNovoClick()
{
    // Mode 1 opens the form without an ID, for a new document; editing and cloning use mode 2 with
    // the ID of an existing one.
    NovoCTController()->SetModo(1).SetModelo(Modelo).AbreCadastro();
}

void TCTView::btnEditarClick()
{
    // Unlike the other row operations, leaves silently when nothing is selected.
    if (Linha() < 0) return;
    NovoCTController()->SetModo(2).SetID(IDSelecionado()).SetModelo(Modelo).AbreCadastro();
}

void TCTView::btnExcluirClick()
{
    if (!TemLinha("btnExcluirClick", QStringLiteral("Não há CT-e selecionado para excluir!"))) return;
    if (!Exige(Situacao() == 0, "btnExcluirClick", QStringLiteral("Somente CT-e em RASCUNHO pode ser excluído!")))
        return;
    // The row number is taken before the deletion and used before the reload, while the buffer
    // still has the old rows. Deleting row 5 selects row 4; deleting row 0 moves nothing. If
    // Exclui returns false, selection and list stay as they were.
    const int l = Linha();
    if (!NovoCTController()->Exclui(IDSelecionado())) return;
    // A linha de cima fica selecionada depois de recarregar.
    if (l > 0) PosicionaLinha(DBGridDados, l - 1);
    CarregaLista();
}

void TCTView::btnTransmitirClick()
{
    // Covers calls that arrive by a route other than a click while the button is disabled.
    if (!btnTransmitir->isEnabled()) return;
    if (!TemLinha("btnTransmitirClick", QStringLiteral("Não há CT-e selecionado para transmitir!"))) return;
    const int situacao = Situacao();
    // Em "transmitindo" com o documento assinado guardado, a transmissão
    // decide: o CT-e enviado sem resposta vai de novo como foi assinado,
    // depois da consulta da chave.
    const bool retomavel = situacao == 1 && DocumentoComEnvioPendente(57, IDSelecionado());
    if (!Exige(situacao == 0 || situacao == 3 || retomavel, "btnTransmitirClick",
               QStringLiteral("Somente CT-e em RASCUNHO ou REJEITADO pode ser transmitido!")))
        return;
    if (!Tools->Confirma(QStringLiteral("Emissão do CT-e"), QStringLiteral("Transmitir o CT-e nº %1 para a SEFAZ?")
                                                                .arg(Texto(BufDados, Linha(), QStringLiteral("NCT")))))
        return;
    NovoCTController()->Transmite(IDSelecionado());
    // Reloads without looking at the result, so the row shows whatever situation the attempt left
    // behind.
    CarregaLista();
}

void TCTView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    if (!TemLinha("btnImprimirClick", QStringLiteral("Não há CT-e selecionado para imprimir!"))) return;
    // Only situation 1 is refused here; drafts, rejected, authorised and cancelled documents go on
    // to the controller.
    if (!Exige(Situacao() != 1, "btnImprimirClick", QStringLiteral("Este CT-e não tem documento para imprimir!")))
        return;
    NovoCTController()->Imprime(IDSelecionado());
}

void TCTView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    if (!TemLinha("btnConsultarClick", QStringLiteral("Não há CT-e selecionado para consultar!"))) return;
    // Anything past draft may be queried, including a document still in situation 1, whose outcome
    // is not yet recorded.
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
    // Requires situation 2 exactly, so a document already cancelled (4) cannot be cancelled again
    // from here.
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
    DocLista::AbreEventos(TTelaId::CTEventos, IDSelecionado());
}

void TCTView::btnXMLsClick()
{
    if (!btnXMLs->isEnabled()) return;
    const int escolha = Tools->ConfirmaOpcoes(QStringLiteral("XMLs"), QStringLiteral("O que você quer fazer?"),
                                              QStringLiteral("Exportar o CT-e selecionado"),
                                              QStringLiteral("Importar XMLs"), 6);
    // 6 is the first option, export, and 7 the second, import; any other answer does nothing. The
    // selection is checked only for export, because importing works on an empty list too.
    if (escolha == 6) {
        if (!TemLinha("btnXMLsClick", QStringLiteral("Não há CT-e selecionado para exportar!"))) return;
        NovoCTController()->Exporta(IDSelecionado());
    } else if (escolha == 7) {
        // The list's model goes along with the import, and the reload happens only when the
        // controller returns true.
        if (NovoCTController()->ImportaXML(Modelo)) CarregaLista();
    }
}

void TCTView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    if (!TemLinha("btnClonarClick", QStringLiteral("Não há CT-e selecionado para clonar!"))) return;
    int novo = 0;
    // Clona returns the copy's ID through novo, which is used only on success; the copy then opens
    // for editing and the source row stays untouched by this handler.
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
    // Works on the period and model on screen, not on the selected row, so it needs no selection.
    NovoCTController()->EnviaContabilidade(Modelo, dtpInicio->date(), dtpFim->date());
}

void TCTView::btnFecharClick()
{
    DocLista::FechaLista();
}
