/*
 * Builds and drives the list of NFs of one model: client and period filters, six totals, the grid,
 * a status footer and the buttons of the flows. CarregaLista is the centre: a change of client or
 * period leads to it, and so do the flows that may change a note; it refills BufDados, sums the
 * totals and finds the selected note again by its ID. Title, status line, row colours and button
 * handlers then read their row from BufDados, and the handlers check its situation before passing
 * the ID to a new controller. FIniciado holds back loading, resizing and colouring while the view
 * is being built or both dates are being moved. SetModelo has to come before Iniciar, because it
 * only changes the model and the title and loads nothing.
 */
#include "issuing/nfe/view.nf_lista.h"
#include "issuing/nfe/model.nf_comum.h"

#include "data/QuorConfigNumeracao.h"
#include "data/QuorConfigPapel.h"
#include "data/QuorCore.h"
#include "issuing/documento/controller.documento.h"
#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/documento/view.doc_lista.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/model.cliente.h"
#include "masterdata/view.busca_cliente.h"
#include "widgets/view.vendas_comum.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace VendasTela;

namespace {

// O clique abaixo das linhas da grade tira a seleção: sem nenhuma NF
// selecionada, o Inutilizar é o dos números que não têm NF na lista. (O
// Ctrl+clique na linha marcada também tira, pela própria grade.)
class TCliqueForaDasLinhas : public QObject {
public:
    // The grid is also the QObject parent, so it owns the filter and destroys it; that is why
    // FGrade can be a plain pointer with no release of its own.
    explicit TCliqueForaDasLinhas(QTableView* grade) : QObject(grade), FGrade(grade) {}
    // The filter only looks at the press and passes it on: the base class returns false, so the
    // grid still handles the click as usual. Returning true here would stop rows from being
    // selected with the mouse.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::MouseButtonPress) {
            const auto* clique = static_cast<QMouseEvent*>(evento);
            // The filter sits on the viewport, so the event position is already in the coordinates
            // indexAt expects. An invalid index means the press hit no cell. clearSelection
            // removes the mark but keeps the current index, which is why Linha() has to test the
            // selection too.
            if (!FGrade->indexAt(clique->position().toPoint()).isValid() && FGrade->selectionModel())
                FGrade->selectionModel()->clearSelection();
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    QTableView* FGrade;
};

// Class part of the notice titles; TituloAviso and TemLinha join it with the name of the handler
// that raised the notice.
const QString ClasseNFView = QStringLiteral("TNFView");

// The same list serves to build the grid, to arrange it after each load and to share out the
// widths, so a column added or moved here changes in all three places. Being static, it is built
// once and the returned reference stays valid.
const QList<TColunaGrade>& Colunas()
{
    // Largura 0: Chave e Status dividem o resto (62% e 38%).
    static const QList<TColunaGrade> colunas = {
        {QStringLiteral("ID_VENDA"), QStringLiteral("Venda"), {}, 60, true},
        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 90, true},
        {QStringLiteral("SERIE"), QStringLiteral("Série"), {}, 55, false},
        {QStringLiteral("NNF"), QStringLiteral("Número"), {}, 80, true},
        {QStringLiteral("CHAVE"), QStringLiteral("Chave"), {}, 0, false},
        {QStringLiteral("STATUS"), QStringLiteral("Status"), {}, 0, false},
        {QStringLiteral("NPROT"), QStringLiteral("Protocolo"), {}, 150, true},
    };
    return colunas;
}

// Any number other than 55 and 65 falls back to the plain "NF", so the title is never empty.
QString TituloModelo(int modelo)
{
    if (modelo == 55) return QStringLiteral("NF-e (Modelo 55)");
    if (modelo == 65) return QStringLiteral("NFC-e (Modelo 65)");
    return QStringLiteral("NF");
}

// Hands the layout back through arranjo so the caller can fill the box; the layout belongs to the
// group box and is destroyed with it.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, QHBoxLayout*& arranjo)
{
    auto* g = new QGroupBox(titulo, pai);
    arranjo = new QHBoxLayout(g);
    return g;
}

// Camada "Carregando" da janela enquanto vive; desliga em qualquer saída.
class TCarregandoNF {
public:
    // JanelaNF() is asked again at each use, here and in the destructor, so an absent window just
    // means no layer is shown.
    explicit TCarregandoNF(const QString& situacao)
    {
        if (JanelaNF()) JanelaNF()->Carregando(true, situacao);
    }
    ~TCarregandoNF()
    {
        // An exception leaving a destructor ends the program, and this one can run while another
        // exception is already unwinding. A failure to switch the layer off is therefore
        // swallowed.
        try {
            if (JanelaNF()) JanelaNF()->Carregando(false, QString());
        } catch (...) {
        }
    }
    // A copy would switch the layer off when it died, while the first object was still waiting, so
    // copying is forbidden.
    TCarregandoNF(const TCarregandoNF&) = delete;
    TCarregandoNF& operator=(const TCarregandoNF&) = delete;
};

using TJanelaNFPrincipal = DocLista::TJanelaPrincipalDocumento<IJanelaNF>;

} // namespace

// The concrete window type lives in the unnamed namespace; callers get it only through the
// IJanelaNF interface.
std::shared_ptr<IJanelaNF> NovaJanelaNFPrincipal()
{
    return std::make_shared<TJanelaNFPrincipal>();
}

// Situation 6 is answered here before the shared table is consulted; every other value goes to
// DocLista::CoresDaSituacao, which fills both colours by reference.
TCoresSituacaoNF CoresSituacaoNF(int situacao)
{
    // A inutilizada é só da NF ($D6D6D6 / $808080 em RGB).
    if (situacao == 6) return {QColor(0xD6, 0xD6, 0xD6), QColor(0x80, 0x80, 0x80)};
    TCoresSituacaoNF cores;
    DocLista::CoresDaSituacao(situacao, cores.Fundo, cores.Texto);
    return cores;
}

// Returns a reference to the stored function, so another one can be put in place of the dialog.
// The default opens the search modally and returns its IDCliente; btnBuscaClienteClick takes 0 as
// no client chosen.
std::function<int()>& TNFView::BuscaCliente()
{
    static std::function<int()> busca = [] {
        TBuscaClienteView busca(QApplication::activeWindow());
        busca.exec();
        return busca.IDCliente;
    };
    return busca;
}

// Creates the widgets, sets the initial month and only then connects the signals. FIniciado
// becomes true on the last line, once everything that FrameResize, CoresLinha and dtpPeriodoChange
// touch exists. No rows are loaded here; that is left to Iniciar.
TNFView::TNFView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("NFView"));
    // Only fills the gap: a window defined earlier stays in use.
    if (!JanelaNF()) DefineJanelaNF(NovaJanelaNFPrincipal());
    // "All clients" is held as a fresh client object, the same state btnLimpaClienteClick goes
    // back to.
    FCliente = NovoCliente();
    auto* arranjo = new QVBoxLayout(this);

    // Título e fechar.
    arranjo->addLayout(DocLista::MontaTopo(this, QStringLiteral("NF"), QStringLiteral("btnFecha"),
                                           [this] { btnFechaClick(); }, LabelTitulo, btnFecha));
    LabelTitulo->setWordWrap(true);

    // Filtros à esquerda (cliente; período e calculadora) e os totais à
    // direita, em duas fileiras de três.
    auto* meio = new QHBoxLayout();
    auto* filtros = new QVBoxLayout();
    QHBoxLayout* a = nullptr;
    auto* gCliente = Grupo(this, QStringLiteral("F1 - Cód Cliente"), a);
    EditIDCliente = new QLineEdit(gCliente);
    EditIDCliente->setObjectName(QStringLiteral("EditIDCliente"));
    EditIDCliente->setMaximumWidth(90);
    // Starts hidden: AlternaIDCliente shows it on request and DefineCliente hides it again once a
    // filter is chosen.
    EditIDCliente->setVisible(false);
    btnBuscaCliente = Botao(gCliente, QStringLiteral("btnBuscaCliente"), QStringLiteral("F2 - Buscar Cliente"),
                            QStringLiteral("F2 - Buscar Cliente"), [this] { btnBuscaClienteClick(); });
    btnLimpaCliente = Botao(gCliente, QStringLiteral("btnLimpaCliente"), QStringLiteral("F3 - Limpar Cliente"),
                            QStringLiteral("F3 - Limpar Cliente"), [this] { btnLimpaClienteClick(); });
    LabelCliente = new QLabel(QStringLiteral("Todos"), gCliente);
    LabelCliente->setObjectName(QStringLiteral("LabelCliente"));
    LabelCliente->setMinimumWidth(60);
    // Nome comprido quebra a linha em vez de sair cortado.
    LabelCliente->setWordWrap(true);
    a->addWidget(EditIDCliente);
    a->addWidget(btnBuscaCliente);
    a->addWidget(btnLimpaCliente);
    a->addWidget(LabelCliente, 1);
    filtros->addWidget(gCliente);

    auto* linhaPeriodo = new QHBoxLayout();
    linhaPeriodo->addWidget(DocLista::MontaPeriodo(this, [this](int passo) { UpDownPeriodoClick(passo); },
                                                   btnPeriodoAnterior, dtpInicio, dtpFim, btnPeriodoProximo));
    btnCalc = Botao(this, QStringLiteral("btnCalc"), QStringLiteral("C - Calculadora"), QStringLiteral("C - Calculadora"),
                    [this] { btnCalcClick(); });
    linhaPeriodo->addWidget(btnCalc, 0, Qt::AlignBottom);
    linhaPeriodo->addStretch(1);
    filtros->addLayout(linhaPeriodo);
    meio->addLayout(filtros, 1);

    auto* totais = new QGridLayout();
    totais->setSpacing(4);
    // These two rows are temporary. CaixaTotal puts each box in a horizontal layout, and the loop
    // below moves the boxes from there to the grid.
    QHBoxLayout* l1 = new QHBoxLayout();
    QHBoxLayout* l2 = new QHBoxLayout();
    LabelValorNFs = CaixaTotal(this, l1, QStringLiteral("Total NFs Autorizadas"), QStringLiteral("LabelValorNFs"),
                               QColor(0x00, 0x00, 0xFF));
    LabelValorNFEntrada = CaixaTotal(this, l1, QStringLiteral("Total Valores NFs Entrada"),
                                     QStringLiteral("LabelValorNFEntrada"), QColor(0x80, 0x00, 0x00));
    LabelValorNFSaida = CaixaTotal(this, l1, QStringLiteral("Total Valor NFs Saída"),
                                   QStringLiteral("LabelValorNFSaida"), QColor(0x00, 0x66, 0xCC));
    LabelNFsDevolvidas = CaixaTotal(this, l2, QStringLiteral("Total Valor NFs Devolvidas"),
                                    QStringLiteral("LabelNFsDevolvidas"), QColor(0xFF, 0x00, 0x00));
    LabelValorPagamentosSaida = CaixaTotal(this, l2, QStringLiteral("Total Pagamentos Saída"),
                                           QStringLiteral("LabelValorPagamentosSaida"), QColor(0x00, 0x80, 0x00));
    LabelValorPagamentosEntrada = CaixaTotal(this, l2, QStringLiteral("Total Pagamentos Entrada"),
                                             QStringLiteral("LabelValorPagamentosEntrada"), QColor(0x80, 0x00, 0x80));
    // As seis caixas em grade de duas colunas (entradas e saídas lado a
    // lado): com três, os filtros e os totais não cabem numa tela de 1024
    // pontos.
    int n = 0;
    for (QHBoxLayout* fileira : {l1, l2}) {
        while (fileira->count() > 0) {
            QWidget* caixa = fileira->takeAt(0)->widget();
            totais->addWidget(caixa, n / 2, n % 2);
            ++n;
        }
        // The row is empty by now. Deleting a layout does not delete the boxes, which belong to
        // their parent widget.
        delete fileira;
    }
    meio->addLayout(totais);
    arranjo->addLayout(meio);

    // Grade.
    DBGridDados = DocLista::MontaGrade(this, Colunas(), [this](int linha) {
        // The grid asks for colours row by row while painting; CoresLinha answers with default
        // colours until the view is ready, so an early paint is harmless.
        const TCoresSituacaoNF c = CoresLinha(linha);
        return TCoresLinha{c.Fundo, c.Texto};
    }, BufDados);
    arranjo->addWidget(DBGridDados, 1);

    arranjo->addLayout(
        DocLista::MontaRodape(this, QStringLiteral("0 documento(s) encontrado(s)"), LabelQtdReg, LabelStatus));

    // Botões dos fluxos, em duas fileiras.
    const auto botao = DocLista::FabricaDeBotoes(this, false);
    btnNovo = botao("btnNovo", "Novo", &TNFView::btnNovoClick);
    btnEditar = botao("btnEditar", "Editar", &TNFView::btnEditarClick);
    btnClonar = botao("btnClonar", "Clonar", &TNFView::btnClonarClick);
    btnExcluir = botao("btnExcluir", "Excluir", &TNFView::btnExcluirClick);
    btnTransmitir = botao("btnTransmitir", "Transmitir", &TNFView::btnTransmitirClick);
    btnImprimir = botao("btnImprimir", "Imprimir", &TNFView::btnImprimirClick);
    btnConsultar = botao("btnConsultar", "Consultar", &TNFView::btnConsultarClick);
    btnCancelar = botao("btnCancelar", "Cancelar", &TNFView::btnCancelarClick);
    btnInutilizar = botao("btnInutilizar", "Inutilizar", &TNFView::btnInutilizarClick);
    btnCartaCorrecao = botao("btnCartaCorrecao", "Carta de Correção", &TNFView::btnCartaCorrecaoClick);
    btnEventos = botao("btnEventos", "Eventos", &TNFView::btnEventosClick);
    btnXMLs = botao("btnXMLs", "XMLs", &TNFView::btnXMLsClick);
    btnVincularVenda = botao("btnVincularVenda", "Vincular Venda", &TNFView::btnVincularVendaClick);
    btnEnviarEmail = botao("btnEnviarEmail", "Enviar Email ao Destinatário", &TNFView::btnEnviarEmailClick);
    btnEnviarPeridoContabilidade = botao("btnEnviarPeridoContabilidade", "Enviar para a contabilidade",
                                         &TNFView::btnEnviarPeridoContabilidadeClick);
    DocLista::TextosDeEspera(btnExcluir, btnTransmitir, btnConsultar, btnCancelar);
    // TextosDeEspera takes only the four buttons above, so this one gets its waiting text
    // separately.
    btnInutilizar->SetTextoAguarde(QStringLiteral("Inutilizando..."));
    btnExcluir->setToolTip(QStringLiteral("Somente o Suporte pode excluir uma NF devido,\r\na integridade da numeração das NFs."));
    auto* botoes = new QGridLayout();
    botoes->setSpacing(4);
    // As duas legendas compridas na mesma coluna; a ordem do Tab é a da tela.
    const QList<TBotao*> ordem = {btnNovo,     btnEditar,    btnClonar,   btnExcluir,     btnTransmitir,
                                  btnImprimir, btnConsultar, btnCancelar, btnInutilizar,  btnCartaCorrecao,
                                  btnEventos,  btnXMLs,      btnVincularVenda, btnEnviarEmail,
                                  btnEnviarPeridoContabilidade};
    for (int i = 0; i < ordem.size(); ++i) botoes->addWidget(ordem.at(i), i / 5, i % 5);
    arranjo->addLayout(botoes);

    // Nenhuma legenda cortada.
    DocLista::LegendasInteiras(this);

    MostraCliente();
    // O mês das notas é o do estado da empresa (as datas gravadas são as de lá).
    const QDate hoje = NFComum::AgoraNaUFDaEmpresa().date();
    // Both dates are set before LigaPeriodoEGrade connects them below, so filling them in does not
    // start a load.
    dtpInicio->setDate(Tools->PrimeiroDiaMes(hoje));
    dtpFim->setDate(Tools->UltimoDiaMes(hoje).date());
    // Keeps the title without any note data. AtualizaTitulo starts from this copy each time;
    // starting from the label's own text would pile up one client after another.
    FTitulo = LabelTitulo->text();

    LigaTecla(EditIDCliente, &TPadraoView::PadraoNumeroKeyPress);
    DocLista::LigaPeriodoEGrade(this, dtpInicio, dtpFim, DBGridDados, [this] { dtpPeriodoChange(); },
                                [this] { DataSourceDadosDataChange(); });
    connect(DBGridDados, &QTableView::doubleClicked, this, [this] { DBGridDadosDblClick(); });
    // In a scrolling widget such as QTableView the mouse presses arrive at the viewport, so a
    // filter on the grid itself would not see them.
    DBGridDados->viewport()->installEventFilter(new TCliqueForaDasLinhas(DBGridDados));
    btnInutilizar->setToolTip(QStringLiteral("Com uma NF em rascunho ou rejeitada selecionada, inutiliza o número "
                                             "dela.\r\nSem nenhuma NF selecionada (clique abaixo das linhas, ou "
                                             "Ctrl+clique na linha marcada), inutiliza números que não têm NF na "
                                             "lista."));
    FIniciado = true;
}

TNFView::~TNFView() = default;

// Changes the base title and redraws it with the selected note, but does not reload. The rows of
// the former model stay until the next CarregaLista.
void TNFView::SetModelo(int modelo)
{
    FModelo = modelo;
    FTitulo = TituloModelo(modelo);
    AtualizaTitulo();
}

// Loads the period on screen first. If another screen asked for a note that is not among the rows,
// moves to that note's month and loads a second time, then selects it.
void TNFView::Iniciar()
{
    // A nota que a troca de tela pede (IDTela da janela principal).
    if (INavegador* nav = Navegador()) FIDTela = nav->IDPassado();
    CarregaLista();
    FrameResize();
    const int id = FIDTela;
    if (id > 0 && LinhaDoID(BufDados, id) < 0) {
        // A nota pedida é de outro período: vai para o mês dela.
        const QDate data = NovoNFModel()->dataListagem(id);
        if (data.isValid()) {
            // DefinePeriodo changes two dates, and each change would reach dtpPeriodoChange and
            // load. With the flag off both are ignored, and the single load below does the work
            // with the final period.
            FIniciado = false;
            try {
                DefinePeriodo(data);
            } catch (...) {
                // The flag has to come back even on failure; left false, the view would ignore
                // date changes, stop sharing out the column widths and paint rows without their
                // colours.
                FIniciado = true;
                throw;
            }
            FIniciado = true;
            // Runs after the flag is back on, because the FrameResize called inside it returns at
            // once while FIniciado is false.
            CarregaLista();
        }
    }
    // Searched again because the rows may be new. If the note is still not listed, for instance
    // because the client filter excludes it, the row chosen by CarregaLista stays.
    if (id > 0) {
        const int linha = LinhaDoID(BufDados, id);
        if (linha >= 0) PosicionaLinha(DBGridDados, linha);
    }
    if (FQtd > 0 && DBGridDados->isVisible() && DBGridDados->isEnabled()) DBGridDados->setFocus();
}

void TNFView::DefinePeriodo(const QDate& dia)
{
    DocLista::DefinePeriodo(dtpInicio, dtpFim, dia);
}

// Refills the buffer with the current model, client and period, recomputes the totals in one pass
// over the rows and goes back to the note that was selected. Any row number obtained before this
// call may point to a different note afterwards.
void TNFView::CarregaLista()
{
    ++FCargas;
    // Has to be read before the buffer is refilled: the row number may change with the new data,
    // but the ID still identifies the same note.
    const int lembrada = IDSelecionado();
    {
        // Painting stays suspended until the end of this block, so the user does not see the rows
        // half filled or the selection jumping.
        TPinturaSuspensa pintura(DBGridDados);
        NovoNFModel()->get(*BufDados, FModelo, FCliente ? FCliente->GetID() : 0, dtpInicio->date(), dtpFim->date());
        ArrumaGrade(DBGridDados, BufDados, Colunas());
        FQtd = BufDados->rowCount();

        // O total das NFs é o das autorizadas: rascunho, rejeitada, cancelada,
        // denegada e inutilizada não valem como nota emitida. Os totais por
        // tipo e finalidade somam as notas em vigor: as autorizadas e as que
        // aguardam a autorização (transmitindo ou em contingência, com o
        // DANFCe já entregue); cancelada, rascunho e as demais não entram.
        TTotaisListaNF t;
        for (int l = 0; l < FQtd; ++l) {
            const Currency vnf = Valor(BufDados, l, QStringLiteral("VNF"));
            const Currency pago = Valor(BufDados, l, QStringLiteral("VPAGO"));
            const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
            // An authorised outgoing note of 100.00 and a transmitting one of 50.00 give 100.00 in
            // Todas and 150.00 in Saidas. The first total therefore need not equal entries plus
            // exits.
            if (situacao == snAutorizada) t.Todas += vnf;
            if (situacao != snAutorizada && situacao != snTransmitindo) continue;
            // TPNF 0 is an entry; any other value counts as an exit. The payments follow the same
            // side as the note.
            if (Inteiro(BufDados, l, QStringLiteral("TPNF")) != 0) {
                t.Saidas += vnf;
                t.PagamentosSaida += pago;
            } else {
                t.Entradas += vnf;
                t.PagamentosEntrada += pago;
            }
            // FINNFE 4 is the purpose of return. The amount has already gone into entries or
            // exits, so this total is a part of those and must not be added to them.
            if (Inteiro(BufDados, l, QStringLiteral("FINNFE")) == 4) t.Devolvidas += vnf;
        }
        FTotais = t;
        LabelQtdReg->setText(QStringLiteral("%1 documento(s) encontrado(s)").arg(FQtd));
        LabelValorNFs->setText(Dinheiro(t.Todas));
        LabelValorNFEntrada->setText(Dinheiro(t.Entradas));
        LabelValorNFSaida->setText(Dinheiro(t.Saidas));
        LabelNFsDevolvidas->setText(Dinheiro(t.Devolvidas));
        LabelValorPagamentosSaida->setText(Dinheiro(t.PagamentosSaida));
        LabelValorPagamentosEntrada->setText(Dinheiro(t.PagamentosEntrada));

        // The remembered note may have been deleted or fallen outside the filter; a negative row
        // then becomes 0, the first one. The same search runs with ID 0 when nothing was selected.
        const int linha = LinhaDoID(BufDados, lembrada);
        PosicionaLinha(DBGridDados, linha >= 0 ? linha : 0);
    }
    // Called directly so that widths, title and status match the new data even when the current
    // row number is the same as before and the grid has no change to report.
    FrameResize();
    DataSourceDadosDataChange();
}

// Row of the selected note, or a negative number when there is none. The button handlers depend on
// this one definition, so a row that is current but unmarked counts as no selection for all of
// them.
int TNFView::Linha() const
{
    const int l = DocLista::LinhaSelecionada(DBGridDados, BufDados);
    // A linha atual sem a marca da seleção (tirada pelo usuário): nenhuma NF
    // selecionada.
    if (l >= 0 && DBGridDados->selectionModel() && !DBGridDados->selectionModel()->isRowSelected(l, QModelIndex()))
        return -1;
    return l;
}

// Gives 0 when no note is selected, so callers that need a real note check with TemLinha first.
int TNFView::IDSelecionado() const
{
    const int l = Linha();
    return l < 0 ? 0 : Inteiro(BufDados, l, QStringLiteral("ID"));
}

// Situation for display only: the row colours and the status line use it. The button checks and
// the totals read SITUACAO directly, so a note waiting for an answer can be coloured as
// transmitting while its stored situation is another.
int TNFView::SituacaoNaLista(int linha) const
{
    // Enviada e aguardando a confirmação da SEFAZ: com as cores de quem está
    // com a SEFAZ, nunca as da rejeitada.
    if (Inteiro(BufDados, linha, QStringLiteral("AGUARDANDO")) == 1) return snTransmitindo;
    return Inteiro(BufDados, linha, QStringLiteral("SITUACAO"));
}

// The grid may ask for a row while the view is being built or the buffer is changing size, so a
// row outside the buffer gets default colours instead of being read.
TCoresSituacaoNF TNFView::CoresLinha(int linha) const
{
    if (!FIniciado || linha < 0 || linha >= BufDados->rowCount()) return {};
    return CoresSituacaoNF(SituacaoNaLista(linha));
}

void TNFView::DataSourceDadosDataChange()
{
    AtualizaStatus();
    AtualizaTitulo();
}

// Adds client, document and amount to the base title, leaving out what is blank. With client 12 it
// reads "NF-e (Modelo 55)   -   12 - CLIENTE   -   document   -   amount"; a client ID below 1
// shows the name alone.
void TNFView::AtualizaTitulo()
{
    const int l = Linha();
    QString t = FTitulo;
    if (l >= 0) {
        const QString cliente = Texto(BufDados, l, QStringLiteral("CLIENTE")).trimmed();
        if (!cliente.isEmpty()) {
            const int idCliente = Inteiro(BufDados, l, QStringLiteral("ID_CLIENTE"));
            t += idCliente < 1 ? QStringLiteral("   -   ") + cliente
                               : QStringLiteral("   -   %1 - %2").arg(idCliente).arg(cliente);
        }
        const QString doc = Texto(BufDados, l, QStringLiteral("DOC")).trimmed();
        if (!doc.isEmpty()) t += QStringLiteral("   -   ") + Tools->FormataCNPJCPF(doc);
        t += QStringLiteral("   -   ") + Dinheiro(Valor(BufDados, l, QStringLiteral("VNF")));
    }
    LabelTitulo->setText(t);
}

void TNFView::AtualizaStatus()
{
    const int l = Linha();
    // Without a selected note the line is cleared, otherwise the reason of the note selected
    // before would remain on screen.
    if (l < 0) {
        DocLista::LimpaStatus(LabelStatus, palette().color(QPalette::WindowText));
        return;
    }
    DocLista::MostraStatus(LabelStatus, Texto(BufDados, l, QStringLiteral("STATUS")),
                           Texto(BufDados, l, QStringLiteral("XMOTIVO")).trimmed(),
                           DocLista::CorDoStatus(SituacaoNaLista(l)));
}

// --- filtros ----------------------------------------------------------------------

void TNFView::dtpPeriodoChange()
{
    // While Iniciar moves both dates this does nothing, and the load is left to Iniciar.
    if (FIniciado) CarregaLista();
}

void TNFView::UpDownPeriodoClick(int passo)
{
    DocLista::AndaPeriodo(dtpInicio, dtpFim, passo, FIniciado, [this] { CarregaLista(); });
}

void TNFView::MostraCliente()
{
    if (FCliente && FCliente->GetID() > 0) {
        LabelCliente->setText(FCliente->GetNOME_DOCUMENTO());
        EditIDCliente->setText(QString::number(FCliente->GetID()));
    } else {
        LabelCliente->setText(QStringLiteral("Todos"));
        EditIDCliente->clear();
    }
}

// Choosing, typing and clearing a client all end here. FCliente has to be stored before
// CarregaLista, which reads the filter from it.
void TNFView::DefineCliente(std::shared_ptr<ICliente> cliente)
{
    FCliente = std::move(cliente);
    MostraCliente();
    EditIDCliente->setVisible(false);
    CarregaLista();
}

// Leaving the search without a choice, or choosing an ID that find does not return, clears the
// filter instead of keeping the previous one.
void TNFView::btnBuscaClienteClick()
{
    const int id = BuscaCliente() ? BuscaCliente()() : 0;
    std::shared_ptr<ICliente> c;
    if (id != 0) c = NovoClienteModel()->find(id);
    if (!c || c->GetID() <= 0) {
        btnLimpaClienteClick();
        return;
    }
    DefineCliente(c);
}

void TNFView::btnLimpaClienteClick()
{
    DefineCliente(NovoCliente());
}

// Accepts only a whole positive number: " 12 " is trimmed and searched as 12, while "12a" or a
// number too big for int fails the conversion. A text that leads to no client opens the search
// dialog through its button.
void TNFView::CarregaClientePorID(const QString& texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    std::shared_ptr<ICliente> c;
    if (ok && id > 0) c = NovoClienteModel()->find(id);
    if (!c || c->GetID() <= 0) {
        btnBuscaCliente->Click();
        return;
    }
    DefineCliente(c);
}

// The field takes the focus only when it has just appeared; focusing a hidden field would have no
// effect.
void TNFView::AlternaIDCliente()
{
    EditIDCliente->setVisible(!EditIDCliente->isVisible());
    if (EditIDCliente->isVisible()) EditIDCliente->setFocus();
}

void TNFView::btnCalcClick()
{
    Tools->Calculadora();
}

void TNFView::btnFechaClick()
{
    DocLista::FechaLista();
}

// Copies the access key to the clipboard. A double click with no note selected, or on a note whose
// key is blank, gives the notice and leaves the clipboard untouched.
void TNFView::DBGridDadosDblClick()
{
    const int l = Linha();
    const QString chave = l < 0 ? QString() : Texto(BufDados, l, QStringLiteral("CHAVE")).trimmed();
    if (chave.isEmpty()) {
        Tools->Aviso(QStringLiteral("Chave da NF"), QStringLiteral("Esta NF ainda não tem chave."));
        return;
    }
    Tools->SetClipBoard(chave);
    Tools->Sucesso(QStringLiteral("Chave ") + chave + QStringLiteral(" copiada!"));
}

// --- botões dos fluxos --------------------------------------------------------------

QString TNFView::TituloAviso(const char* tratador) const
{
    return DocLista::TituloAviso(ClasseNFView, tratador);
}

// Entrance check of the flows that need a note. The handler passes its own name for the title of
// the notice and leaves when this returns false.
bool TNFView::TemLinha(const char* tratador, const QString& aviso)
{
    return DocLista::Exige(Linha() >= 0, ClasseNFView, tratador, aviso);
}

// Mode 1 with ID 0 creates a note and mode 2 opens an existing one. The carregando object needs
// its name: an unnamed temporary would die at the semicolon and the layer would vanish before
// AbreCadastro ran.
void TNFView::AbreEditor(int modo, int id, const QString& situacao)
{
    TCarregandoNF carregando(situacao);
    NovoNFController()->Modo(modo).ID(id).Modelo(FModelo).AbreCadastro();
}

void TNFView::btnNovoClick()
{
    // The handler is an ordinary method and can be called without a click, so it checks the button
    // itself. The other handlers of the flow buttons begin the same way.
    if (!btnNovo->isEnabled()) return;
    const QString tipo = FModelo == 55 ? QStringLiteral("NF-e (55)") : QStringLiteral("NFC-e (65)");
    if (!Tools->Confirma(QStringLiteral("Nova NF"), QStringLiteral("Criar uma nova ") + tipo + QStringLiteral("?"))) return;
    AbreEditor(1, 0, QStringLiteral("Criando a NF..."));
}

void TNFView::btnEditarClick()
{
    if (!btnEditar->isEnabled()) return;
    if (!TemLinha("btnEditarClick", QStringLiteral("Não há NF selecionada para editar!"))) return;
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    // 0 is a draft and 3 a rejected note, the two situations that still allow changes.
    // btnExcluirClick and btnInutilizarClick apply the same test.
    if (situacao != 0 && situacao != 3) {
        Tools->Aviso(TituloAviso("btnEditarClick"), QStringLiteral("Somente NF em rascunho ou rejeitada pode ser editada!"));
        return;
    }
    AbreEditor(2, Inteiro(BufDados, l, QStringLiteral("ID")), QStringLiteral("Abrindo a NF..."));
}

void TNFView::btnClonarClick()
{
    if (!btnClonar->isEnabled()) return;
    if (!TemLinha("btnClonarClick", QStringLiteral("Não há NF selecionada para clonar!"))) return;
    int novo = 0;
    // Opens the editor only with a usable new ID. The clone already exists by then, hence mode 2
    // and not the creation mode.
    if (!NovoNFController()->Clona(IDSelecionado(), novo) || novo <= 0) return;
    AbreEditor(2, novo, QStringLiteral("Abrindo a NF..."));
}

void TNFView::btnExcluirClick()
{
    if (!btnExcluir->isEnabled()) return;
    if (!TemLinha("btnExcluirClick", QStringLiteral("Não há NF selecionada para excluir!"))) return;
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    if (situacao != 0 && situacao != 3) {
        Tools->Aviso(TituloAviso("btnExcluirClick"),
                     QStringLiteral("Somente NF em RASCUNHO ou REJEITADA pode ser excluída!\r\n"
                                    "Nota que a SEFAZ autorizou se CANCELA, não se apaga."));
        return;
    }
    // When the controller returns false the list stays as it is, with the same note selected.
    if (!NovoNFController()->Exclui(Inteiro(BufDados, l, QStringLiteral("ID")))) return;
    // A linha de cima fica selecionada depois de recarregar.
    if (l > 0) PosicionaLinha(DBGridDados, l - 1);
    // CarregaLista remembers the ID selected at this moment, so the move to the row above has to
    // come before it. Deleting row 5 selects row 4 in the old data, and the load finds that note
    // again. Deleting row 0 moves nothing, and the load falls back to the first row.
    CarregaLista();
}

void TNFView::btnTransmitirClick()
{
    if (!btnTransmitir->isEnabled()) return;
    if (!TemLinha("btnTransmitirClick", QStringLiteral("Não há NF selecionada para emitir!"))) return;
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    // Em "transmitindo" com o documento assinado guardado, a transmissão
    // decide: a NF de uma estação que parou no meio vai de novo como foi
    // assinada, depois da consulta da chave.
    const bool retomavel = situacao == 1 && NFComEnvioPendente(Inteiro(BufDados, l, QStringLiteral("ID")));
    // Situation 1 passes only when a pending submission is stored for the note; the && makes that
    // question be asked only for notes in situation 1.
    if (situacao != 0 && situacao != 3 && !retomavel) {
        Tools->Aviso(TituloAviso("btnTransmitirClick"),
                     QStringLiteral("Somente NF em rascunho ou rejeitada pode ser emitida!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Emissão da NF"), QStringLiteral("Transmitir a NF nº %1 para a SEFAZ?")
                                                              .arg(Texto(BufDados, l, QStringLiteral("NNF")))))
        return;
    // The outcome is not tested: a refusal also changes what the list should show, so the reload
    // below happens either way.
    NovoNFController()->Transmite(Inteiro(BufDados, l, QStringLiteral("ID")));
    CarregaLista();
}

void TNFView::btnImprimirClick()
{
    if (!btnImprimir->isEnabled()) return;
    if (!TemLinha("btnImprimirClick", QStringLiteral("Não há NF selecionada para imprimir!"))) return;
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    // 1 is a note being transmitted and 6 a voided number. The remaining situations go on to the
    // controller.
    if (situacao == 1 || situacao == 6) {
        Tools->Aviso(TituloAviso("btnImprimirClick"), QStringLiteral("Esta NF não tem documento para imprimir!"));
        return;
    }
    // Format 2 is the A4 sheet, used without asking for models other than 65; format 1 is the 80mm
    // coupon.
    int formato = 2;
    if (FModelo == 65) {
        const int escolha = Tools->ConfirmaOpcoes(
            QStringLiteral("Impressão da NF"),
            QStringLiteral("Como imprimir a NFC-e nº %1?").arg(Texto(BufDados, l, QStringLiteral("NNF"))),
            QStringLiteral("Cupom 80mm"), QStringLiteral("Folha A4"), 2);
        // ConfirmaOpcoes returns 6 for the first option and 7 for the second, here and in the
        // other handlers. Any other answer gives up printing.
        if (escolha == 6)
            formato = 1;
        else if (escolha == 7)
            formato = 2;
        else
            return;
    }
    NovoNFController()->Imprime(Inteiro(BufDados, l, QStringLiteral("ID")), formato);
}

void TNFView::btnConsultarClick()
{
    if (!btnConsultar->isEnabled()) return;
    if (!TemLinha("btnConsultarClick", QStringLiteral("Não há NF selecionada para consultar!"))) return;
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    // A draft (0) was not sent and a voided number (6) is no longer a note, so there is nothing to
    // ask. A rejected note or one still being transmitted can be consulted.
    if (situacao == 0 || situacao == 6) {
        Tools->Aviso(TituloAviso("btnConsultarClick"),
                     QStringLiteral("Só dá para consultar NF que já foi enviada à SEFAZ!"));
        return;
    }
    if (!Tools->Confirma(QStringLiteral("Consulta da NF"), QStringLiteral("Perguntar à SEFAZ a situação da NF nº %1?")
                                                               .arg(Texto(BufDados, l, QStringLiteral("NNF")))))
        return;
    NovoNFController()->Consulta(Inteiro(BufDados, l, QStringLiteral("ID")));
    CarregaLista();
}

void TNFView::btnCancelarClick()
{
    if (!btnCancelar->isEnabled()) return;
    if (!TemLinha("btnCancelarClick", QStringLiteral("Não há NF selecionada para cancelar!"))) return;
    const int l = Linha();
    if (Inteiro(BufDados, l, QStringLiteral("SITUACAO")) != 2) {
        Tools->Aviso(TituloAviso("btnCancelarClick"), QStringLiteral("Somente NF AUTORIZADA pode ser cancelada!"));
        return;
    }
    // Read before the reload, because afterwards row l may hold another note and the sale number
    // would be the wrong one.
    const int venda = Inteiro(BufDados, l, QStringLiteral("ID_VENDA"));
    const bool cancelou = NovoNFController()->Cancela(Inteiro(BufDados, l, QStringLiteral("ID")));
    CarregaLista();
    // A nota cancelada de uma venda de caixa já fechado: a venda não é mais
    // excluída, e o dinheiro volta ao cliente pelo estorno no caixa aberto,
    // oferecido aqui.
    if (cancelou && venda > 0 && DepoisDeCancelarNotaDaVenda()) DepoisDeCancelarNotaDaVenda()(venda);
}

// Hook set from outside and empty until then, so btnCancelarClick tests it before calling. It
// receives the number of the sale whose note was cancelled.
std::function<void(int)>& TNFView::DepoisDeCancelarNotaDaVenda()
{
    static std::function<void(int)> depois;
    return depois;
}

// Follows one of two paths: with a note selected it voids that note's number, and with none it
// asks for a range of numbers. Linha() decides between them, so changing what counts as selected
// changes what this button does.
void TNFView::btnInutilizarClick()
{
    if (!btnInutilizar->isEnabled()) return;
    // Sem NF selecionada: a numeração que não tem NF na lista (o número
    // tomado por um computador que sumiu antes de gravar a nota).
    if (Linha() < 0) {
        InutilizaNumeracaoSemNF();
        return;
    }
    const int l = Linha();
    const int situacao = Inteiro(BufDados, l, QStringLiteral("SITUACAO"));
    if (situacao != 0 && situacao != 3) {
        Tools->Aviso(TituloAviso("btnInutilizarClick"),
                     QStringLiteral("Só dá para inutilizar a numeração de NF em rascunho ou rejeitada!\r\n"
                                    "Nota que já existe na SEFAZ se CANCELA, não se inutiliza.\r\n"
                                    "Para inutilizar números que não têm NF na lista, tire a seleção (clique abaixo "
                                    "das linhas) e use Inutilizar de novo."));
        return;
    }
    NovoNFController()->Inutiliza(Inteiro(BufDados, l, QStringLiteral("ID")));
    CarregaLista();
}

// Asks for series, first and last number in turn. Giving up at any of the three questions leaves
// before the controller is called.
void TNFView::InutilizaNumeracaoSemNF()
{
    const QString titulo = QStringLiteral("Inutilização de numeração");
    const TConfigPapeis<IConfigNumeracao> numeracao;
    // The configured series of the model is only a suggestion; the user can type another, and that
    // text is what goes to the controller.
    QString serie = QString::number(FModelo == 55 ? numeracao->GetNFSerie55() : numeracao->GetNFSerie65());
    if (!Tools->InputTexto(QStringLiteral("Série da numeração a inutilizar (modelo %1)").arg(FModelo), serie, true,
                           false, false))
        return;
    QString primeiro;
    if (!Tools->InputTexto(QStringLiteral("Primeiro número a inutilizar"), primeiro, true, false, false)) return;
    // Starts with the first number already filled in, so voiding a single number takes just a
    // confirmation.
    QString ultimo = primeiro;
    if (!Tools->InputTexto(QStringLiteral("Último número a inutilizar (o mesmo para um número só)"), ultimo, true,
                           false, false))
        return;
    bool ok1 = false;
    bool ok2 = false;
    const int inicio = primeiro.trimmed().toInt(&ok1);
    const int fim = ultimo.trimmed().toInt(&ok2);
    // toInt also reports failure for letters and for numbers too big for int. First 120 and last
    // 118 is refused, while 120 and 120 is a valid range of one number.
    if (!ok1 || !ok2 || inicio <= 0 || fim < inicio) {
        Tools->Aviso(titulo, QStringLiteral("Informe o primeiro e o último número da faixa em algarismos (o último "
                                            "não menor que o primeiro)."));
        return;
    }
    NovoNFController()->PerguntaEInutilizaNumeracao(FModelo, serie, inicio, fim);
    CarregaLista();
}

void TNFView::btnCartaCorrecaoClick()
{
    if (!btnCartaCorrecao->isEnabled()) return;
    if (!TemLinha("btnCartaCorrecaoClick", QStringLiteral("Não há NF selecionada para a carta de correção!"))) return;
    NovoNFController()->CartaCorrecao(IDSelecionado());
    CarregaLista();
}

void TNFView::btnEventosClick()
{
    if (!btnEventos->isEnabled()) return;
    if (!TemLinha("btnEventosClick", QStringLiteral("Não há NF selecionada para ver os eventos!"))) return;
    DocLista::AbreEventos(TTelaId::NFEventos, IDSelecionado());
}

void TNFView::btnEnviarEmailClick()
{
    if (!btnEnviarEmail->isEnabled()) return;
    if (!TemLinha("btnEnviarEmailClick", QStringLiteral("Não há NF selecionada para enviar por e-mail!"))) return;
    const int l = Linha();
    if (Inteiro(BufDados, l, QStringLiteral("SITUACAO")) != 2) {
        Tools->Aviso(TituloAviso("btnEnviarEmailClick"), QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA!"));
        return;
    }
    NovoNFController()->EnviaEmail(Inteiro(BufDados, l, QStringLiteral("ID")));
}

void TNFView::btnEnviarPeridoContabilidadeClick()
{
    if (!btnEnviarPeridoContabilidade->isEnabled()) return;
    // Goes by the model and the dates on screen and needs no selected note. The client filter is
    // not passed on, so it does not narrow what is asked for.
    NovoNFController()->EnviaContabilidade(FModelo, dtpInicio->date(), dtpFim->date());
}

void TNFView::btnXMLsClick()
{
    if (!btnXMLs->isEnabled()) return;
    // The choice comes before the check for a selected note, since importing works with none and
    // even with an empty list.
    const int escolha = Tools->ConfirmaOpcoes(QStringLiteral("XMLs"), QStringLiteral("O que você quer fazer?"),
                                              QStringLiteral("Exportar a NF selecionada"),
                                              QStringLiteral("Importar XMLs"), 6);
    if (escolha == 6) {
        if (!TemLinha("btnXMLsClick", QStringLiteral("Não há NF selecionada para exportar!"))) return;
        NovoNFController()->Exporta(IDSelecionado());
    } else if (escolha == 7) {
        // Reloads only when the import reports true; exporting changes nothing in the list and
        // skips the reload.
        if (NovoNFController()->ImportaXML(FModelo)) CarregaLista();
    }
}

void TNFView::btnVincularVendaClick()
{
    if (!btnVincularVenda->isEnabled()) return;
    if (!TemLinha("btnVincularVendaClick", QStringLiteral("Não há NF selecionada para vincular a uma venda!"))) return;
    const int l = Linha();
    const int id = Inteiro(BufDados, l, QStringLiteral("ID"));
    const int venda = Inteiro(BufDados, l, QStringLiteral("ID_VENDA"));
    // Navegacao() opens screens, while Navegador() carries the return data. The nav declared in
    // the if below hides this one only inside that block.
    INavegacao* nav = Navegacao();
    if (venda < 1) {
        // Pedido de vínculo: a lista de vendas oferece a venda para esta NF.
        if (INavegador* nav = Navegador()) {
            // The return target, this list's screen and the note's ID, is registered before the
            // sales screen opens; this view may be replaced once the screen changes.
            nav->DefineRetorno(FModelo == 55 ? TTelaId::NFe : TTelaId::NFCe, id);
        }
        if (nav) nav->AbreTela(TTelaId::Vendas);
        return;
    }
    const int escolha = Tools->ConfirmaOpcoes(
        QStringLiteral("Vínculo da venda"),
        QStringLiteral("A NF nº %1 está vinculada à venda nº %2.").arg(Texto(BufDados, l, QStringLiteral("NNF"))).arg(venda),
        QStringLiteral("Ver a venda"), QStringLiteral("Desvincular"), 2);
    if (escolha == 6) {
        if (nav) {
            // The sale number is set before opening, so that it is already there when the other
            // screen starts, as happens here with the ID that Iniciar reads.
            nav->DefineIDTela(venda);
            nav->AbreTela(TTelaId::Vendas);
        }
    } else if (escolha == 7) {
        if (NovoNFController()->DesvinculaVenda(id, venda)) CarregaLista();
    }
}

// --- medidas --------------------------------------------------------------------------

void TNFView::resizeEvent(QResizeEvent* evento)
{
    TPadraoView::resizeEvent(evento);
    FrameResize();
}

// Resizing can happen before the grid exists or the constructor ends, hence the early return. Also
// called after each load, as the widths depend on the rows as well as on the window.
void TNFView::FrameResize()
{
    if (!FIniciado || !DBGridDados) return;
    DocLista::AjustaLarguras(DBGridDados, BufDados, Colunas(), 458, [](const TColunaGrade& c, int resto) {
        // resto is the width to be shared by the two columns of width 0. With 501, the key gets
        // 501 * 62 / 100 = 310 in whole numbers, and the status takes the difference, 191.
        // Subtracting instead of computing 38% loses no point to rounding.
        if (c.Campo == QLatin1String("CHAVE")) return resto * 62 / 100;
        if (c.Campo == QLatin1String("STATUS")) return resto - resto * 62 / 100;
        return c.Largura;
    });
}
