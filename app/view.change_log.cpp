/*
 * Shows the release notes of the program as a two-level tree, versions above and their changes
 * below, with the text of the chosen change beside it. The notes are written in the code and
 * loaded in display order: a version call opens a group, and the item calls after it fill that
 * group. Each node carries a number under the PapelDetalhe role that leads into the shared
 * Detalhes list, where the long text and the kind are kept. Choosing a row, by mouse, keys or
 * code, ends in the same selection slot, which refills the detail box. Typing in the search field
 * hides nodes without removing them, so the numbers stay valid. The constructor builds an empty
 * screen; Iniciar loads the notes.
 */
#include "app/view.change_log.h"

#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor CorFundo(0xF8, 0xF9, 0xFA);
// The same blue is written again in EstiloCaixa and in the default branch of CorTipo, so a change
// of shade has to be made in all three places.
const QColor CorTexto(0x19, 0x76, 0xD2);

// Posição + 1 do detalhe no nó (0 nos nós de versão).
constexpr int PapelDetalhe = Qt::UserRole;

// Returns bare declarations without a selector. The caller wraps them in a rule for its own widget
// type, giving for example QTreeWidget { background-color: #F8F9FA; color: #1976D2; }, which keeps
// the colours from spreading to child widgets such as the scroll bars.
QString EstiloCaixa()
{
    return QStringLiteral("background-color: #F8F9FA; color: #1976D2;");
}

} // namespace

// Builds the widgets and their connections but loads no notes, so the tree stays empty until
// Iniciar runs. The widgets are children of this view and are deleted with it. The nested layouts
// start without a parent and get one when they are added to the outer layout.
TChangeLogView::TChangeLogView(QWidget* dono) : TPadraoView(dono)
{
    setObjectName(QStringLiteral("ChangeLogView"));
    auto* arranjo = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout();
    LabelTitulo = new QLabel(QStringLiteral("Alterações e Melhorias em Velmarde Balvex:"), this);
    LabelTitulo->setObjectName(QStringLiteral("LabelTitulo"));
    QFont fonteTitulo(QStringLiteral("Segoe UI Semibold"));
    fonteTitulo.setPixelSize(19);
    fonteTitulo.setBold(true);
    LabelTitulo->setFont(fonteTitulo);
    btnFechar = new TBotao(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->SetCaption(QStringLiteral("Fechar"));
    btnFechar->setToolTip(QStringLiteral("Fechar - ESC"));
    // The lambda keeps a bare this pointer, which holds because the button is a child of the view
    // and cannot outlive it.
    btnFechar->OnClick = [this] { btnFecharClick(); };
    topo->addWidget(LabelTitulo, 1);
    topo->addWidget(btnFechar);
    arranjo->addLayout(topo);

    LabelVersao = new QLabel(this);
    LabelVersao->setObjectName(QStringLiteral("LabelVersao"));
    // Tools may be null here; the label then ends after the colon instead of the call going
    // through a null pointer.
    LabelVersao->setText(QStringLiteral("Versão instalada: %1").arg(Tools ? Tools->VersaoSistema() : QString()));
    arranjo->addWidget(LabelVersao);

    auto* corpo = new QHBoxLayout();
    auto* esquerda = new QVBoxLayout();
    QFont fonte(QStringLiteral("Segoe UI"));
    fonte.setPointSize(10);

    TreeAlteracoes = new QTreeWidget(this);
    TreeAlteracoes->setObjectName(QStringLiteral("TreeAlteracoes"));
    TreeAlteracoes->setHeaderHidden(true);
    TreeAlteracoes->setColumnCount(1);
    // The font has to be set before the notes are loaded, because AplicaCores copies it from the
    // tree for each node it formats.
    TreeAlteracoes->setFont(fonte);
    TreeAlteracoes->setStyleSheet(QStringLiteral("QTreeWidget { %1 }").arg(EstiloCaixa()));
    TreeAlteracoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeAlteracoes->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeAlteracoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeAlteracoes->setAllColumnsShowFocus(true);
    TreeAlteracoes->setRootIsDecorated(true);
    TreeAlteracoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TreeAlteracoes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TreeAlteracoes->header()->setStretchLastSection(true);
    // Everything that moves the selection comes through this signal, so code that selects a row
    // need not fill the detail box itself.
    connect(TreeAlteracoes, &QTreeWidget::itemSelectionChanged, this, [this] { TreeAlteracoesSelectionChanged(); });
    esquerda->addWidget(TreeAlteracoes, 1);

    EditFiltro = new QLineEdit(this);
    EditFiltro->setObjectName(QStringLiteral("EditFiltro"));
    EditFiltro->setToolTip(QStringLiteral("Buscar por palavra (caixa, nota, etiqueta...)"));
    EditFiltro->setClearButtonEnabled(true);
    // textChanged fires on each edit, on the clear button and on setText from code, so the whole
    // tree is filtered again each time, with no Enter key needed.
    connect(EditFiltro, &QLineEdit::textChanged, this, [this](const QString& texto) { AplicaFiltro(texto); });
    esquerda->addWidget(EditFiltro);
    corpo->addLayout(esquerda, 1);

    MemoDetalhe = new QPlainTextEdit(this);
    MemoDetalhe->setObjectName(QStringLiteral("MemoDetalhe"));
    MemoDetalhe->setFont(fonte);
    MemoDetalhe->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(EstiloCaixa()));
    MemoDetalhe->setReadOnly(true);
    // O Tab chega ao detalhe (as setas o rolam) e sai dele.
    MemoDetalhe->setFocusPolicy(Qt::StrongFocus);
    MemoDetalhe->setTabChangesFocus(true);
    // Text wraps at the width of the box. With the vertical bar permanently shown that width does
    // not depend on the text length, so lines do not wrap again when a long note replaces a short
    // one.
    MemoDetalhe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoDetalhe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    corpo->addWidget(MemoDetalhe, 1);
    arranjo->addLayout(corpo, 1);

    AtivaHints(this);
    // Has to come after the tree, the search field and the detail box are created, since it uses
    // all three without a null test.
    AjustaEstilo();
}

// Nothing to release by hand: Qt deletes the child widgets, the tree deletes its nodes, and
// Detalhes holds its entries by value.
TChangeLogView::~TChangeLogView() = default;

// The base class handles the event first, so on Polish the settings of AjustaEstilo are applied
// after whatever the base did and are the ones that remain. The result returned is the one from
// the base.
bool TChangeLogView::event(QEvent* evento)
{
    const bool r = TPadraoView::event(evento);
    if (evento->type() == QEvent::Polish) AjustaEstilo();
    return r;
}

// Runs at the end of the constructor and again on each Polish event. It sets the same values every
// time, so repeating it changes nothing more.
void TChangeLogView::AjustaEstilo()
{
    TreeAlteracoes->setHeaderHidden(true);
    MemoDetalhe->setProperty("balvexMaiusculo", false);
    EditFiltro->setProperty("balvexMaiusculo", false);
}

// The label becomes part of the node text, so it can also be searched: typing novo keeps every
// item of kind tiNovo. An unknown number falls into the default branch and reads as Melhoria.
QString TChangeLogView::RotuloTipo(int tipo)
{
    switch (tipo) {
    case tiNovo: return QStringLiteral("Novo");
    case tiCorrecao: return QStringLiteral("Correção");
    default: return QStringLiteral("Melhoria");
    }
}

// Falls back like RotuloTipo, so an unknown kind gets the label and the colour of the same kind.
// The blue of the default branch equals CorTexto; between a version and an improvement only the
// bold type differs.
QColor TChangeLogView::CorTipo(int tipo)
{
    switch (tipo) {
    case tiNovo: return QColor(0x10, 0x7C, 0x10);
    case tiCorrecao: return QColor(0xC4, 0x54, 0x1B);
    default: return QColor(0x19, 0x76, 0xD2);
    }
}

// Each call rebuilds the tree from nothing, so calling it again does not duplicate notes.
void TChangeLogView::Iniciar()
{
    Carrega();
    // Focus goes to the tree so that the keyboard works on the list at once; it is left alone
    // while the tree is disabled or not on screen.
    if (TreeAlteracoes->isEnabled() && TreeAlteracoes->isVisible()) TreeAlteracoes->setFocus();
}

// Empties the tree, the list and the current version together, because the numbers in the nodes
// make sense only for the Detalhes they were created with. Then it refills them and chooses the
// first version.
void TChangeLogView::Carrega()
{
    // Painting is held back while the nodes are added. There must be no way out between this line
    // and the matching call with true, or the tree would stay frozen.
    TreeAlteracoes->setUpdatesEnabled(false);
    {
        // Clearing a tree with a chosen row changes the selection. The blocker keeps that from
        // reaching the slot while nodes and Detalhes do not match; the inner braces end it before
        // the first version is chosen below.
        const QSignalBlocker bloqueio(TreeAlteracoes);
        TreeAlteracoes->clear();
        Detalhes.clear();
        // clear() has just deleted the node this pointer named. AdicionaItem tests only for null,
        // so without the reset an item added before any version would be attached to a deleted
        // node.
        NoVersaoAtual = nullptr;
        AdicionaNotas();
    }
    TreeAlteracoes->setUpdatesEnabled(true);
    // The first node is the newest version only because AdicionaNotas adds it first. It is null
    // when no notes were added, and then nothing is opened or chosen.
    if (QTreeWidgetItem* primeiro = TreeAlteracoes->topLevelItem(0)) {
        primeiro->setExpanded(true);
        TreeAlteracoes->setCurrentItem(primeiro);
    }
    // Called directly so that the detail box is also emptied when the tree has no node and no
    // selection signal comes. With a version chosen it ends empty too, since version nodes carry
    // 0.
    TreeAlteracoesSelectionChanged();
}

// Appends the node at the end of the tree, which owns it, and makes it the parent for the items
// that follow. Call order is therefore display order, and the date is shown as given, without
// being parsed or checked.
void TChangeLogView::AdicionaVersao(const QString& versao, const QString& data)
{
    auto* no = new QTreeWidgetItem(TreeAlteracoes);
    no->setText(0, QStringLiteral("Versão %1 — %2").arg(versao, data));
    // Zero marks a version. It must be in place before AplicaCores, which reads it to choose
    // between the version look and the item look.
    no->setData(0, PapelDetalhe, 0);
    AplicaCores(no);
    NoVersaoAtual = no;
}

// The common path for the three kinds. The short title goes into the tree and the long text into
// Detalhes, linked by a number counted from 1 so that 0 stays free for versions.
void TChangeLogView::AdicionaItem(int tipo, const QString& titulo, const QString& texto)
{
    // An item without a version gets a stand-alone group dated today. AdicionaVersao sets
    // NoVersaoAtual, so the parent used below is not null and later items join the same group.
    if (!NoVersaoAtual) {
        AdicionaVersao(QStringLiteral("(sem versão)"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    // Must come before the role is set: the size after the append is the position plus 1. With
    // five details stored, the next one lands at index 5 and its node receives 6.
    Detalhes.append(TDetalhe{texto, tipo});
    auto* no = new QTreeWidgetItem(NoVersaoAtual);
    // This form of arg replaces both markers in one pass, so a title that itself contains %1 is
    // shown as written.
    no->setText(0, QStringLiteral("%1: %2").arg(RotuloTipo(tipo), titulo));
    no->setData(0, PapelDetalhe, int(Detalhes.size()));
    AplicaCores(no);
}

void TChangeLogView::AdicionaNovo(const QString& titulo, const QString& texto)
{
    AdicionaItem(tiNovo, titulo, texto);
}

void TChangeLogView::AdicionaMelhoria(const QString& titulo, const QString& texto)
{
    AdicionaItem(tiMelhoria, titulo, texto);
}

void TChangeLogView::AdicionaCorrecao(const QString& titulo, const QString& texto)
{
    AdicionaItem(tiCorrecao, titulo, texto);
}

// Turns the number in the node back into a list index. A node holding 6 reads index 5, while 0 or
// a number beyond the list gives tiMelhoria. A version therefore looks like an improvement here,
// and callers that care must test for 0 first, as AplicaCores does.
int TChangeLogView::TipoDoItem(QTreeWidgetItem* no) const
{
    if (!no) return tiMelhoria;
    const int posicao = no->data(0, PapelDetalhe).toInt();
    if (posicao <= 0 || posicao > Detalhes.size()) return tiMelhoria;
    return Detalhes.at(posicao - 1).Tipo;
}

// Versão em negrito e azul; item em peso normal, com a cor do seu tipo. O
// item escolhido fica com as cores da seleção.
void TChangeLogView::AplicaCores(QTreeWidgetItem* no)
{
    QFont f = TreeAlteracoes->font();
    // The node must already hold its number, and for an item Detalhes must already hold its entry;
    // otherwise an item would be drawn as a version or in the fallback colour.
    const bool versao = no->data(0, PapelDetalhe).toInt() == 0;
    f.setBold(versao);
    no->setFont(0, f);
    no->setForeground(0, versao ? CorTexto : CorTipo(TipoDoItem(no)));
}

// Clears the box before looking at the selection, so both early returns leave it empty: nothing
// chosen, or a version node, whose 0 points to no detail.
void TChangeLogView::TreeAlteracoesSelectionChanged()
{
    MemoDetalhe->clear();
    const QList<QTreeWidgetItem*> escolhidos = TreeAlteracoes->selectedItems();
    if (escolhidos.isEmpty()) return;
    const int posicao = escolhidos.first()->data(0, PapelDetalhe).toInt();
    if (posicao <= 0 || posicao > Detalhes.size()) return;
    // Set as plain text, which keeps the three leading spaces of the notes as a paragraph indent
    // and shows any markup characters literally.
    MemoDetalhe->setPlainText(Detalhes.at(posicao - 1).Texto);
}

// Moves by visible rows and not by tree level, so from an open version it goes to the last shown
// item of the version above if that one is open. On the first row itemAbove gives null and the
// selection stays.
void TChangeLogView::SelecionaAnterior()
{
    QTreeWidgetItem* atual = TreeAlteracoes->currentItem();
    QTreeWidgetItem* alvo = nullptr;
    // A current node can remain after its selection was cleared, so both are tested. In either
    // case the move starts again at the top, and a first version hidden by the filter is passed
    // over.
    if (!atual || !TreeAlteracoes->selectionModel()->hasSelection()) {
        alvo = TreeAlteracoes->topLevelItem(0);
        while (alvo && alvo->isHidden()) alvo = TreeAlteracoes->itemBelow(alvo);
    } else {
        alvo = TreeAlteracoes->itemAbove(atual);
    }
    if (alvo) TreeAlteracoes->setCurrentItem(alvo);
}

void TChangeLogView::SelecionaProximo()
{
    QTreeWidgetItem* atual = TreeAlteracoes->currentItem();
    QTreeWidgetItem* alvo = nullptr;
    if (!atual || !TreeAlteracoes->selectionModel()->hasSelection()) {
        alvo = TreeAlteracoes->topLevelItem(0);
        while (alvo && alvo->isHidden()) alvo = TreeAlteracoes->itemBelow(alvo);
    } else {
        alvo = TreeAlteracoes->itemBelow(atual);
    }
    // Making the row current also selects it in single selection mode, and that signal fills the
    // detail box. A null target, past the last row or in an empty tree, leaves everything as it
    // was.
    if (alvo) TreeAlteracoes->setCurrentItem(alvo);
}

// Leaves by asking the main window for its Inicio screen; this method does not destroy the view
// itself. Without a main window it does nothing.
void TChangeLogView::btnFecharClick()
{
    if (PrincipalView) PrincipalView->AbreTela(TTelaId::Inicio);
}

void TChangeLogView::AplicaFiltro(const QString& filtro)
{
    // Spaces around the text are dropped, so a field holding only spaces counts as empty and shows
    // everything.
    const QString busca = filtro.trimmed();
    TreeAlteracoes->setUpdatesEnabled(false);
    for (int i = 0; i < TreeAlteracoes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* versao = TreeAlteracoes->topLevelItem(i);
        bool algumFilho = false;
        for (int j = 0; j < versao->childCount(); ++j) {
            QTreeWidgetItem* item = versao->child(j);
            // Compares the title with its kind label, not the long text in Detalhes. Case is
            // ignored but accents are not: correcao does not match Correção.
            const bool passa = busca.isEmpty() || item->text(0).contains(busca, Qt::CaseInsensitive);
            item->setHidden(!passa);
            algumFilho = algumFilho || passa;
        }
        const bool passa = busca.isEmpty() || algumFilho || versao->text(0).contains(busca, Qt::CaseInsensitive);
        versao->setHidden(!passa);
        // Opens versions with a matching item so the match can be seen. Nothing is closed again,
        // so these versions remain open after the field is cleared.
        if (!busca.isEmpty() && algumFilho) versao->setExpanded(true);
    }
    TreeAlteracoes->setUpdatesEnabled(true);
    // O escolhido que sumiu deixa de ser o escolhido.
    QTreeWidgetItem* atual = TreeAlteracoes->currentItem();
    if (atual && (atual->isHidden() || (atual->parent() && atual->parent()->isHidden()))) {
        // Clearing the selection fires the slot that empties the detail box, so it does not keep
        // the text of a row no longer shown. Dropping the current node as well makes the next
        // arrow move start at the top.
        TreeAlteracoes->clearSelection();
        TreeAlteracoes->setCurrentItem(nullptr);
    }
}

// --- as notas de cada versão ----------------------------------------------------

void TChangeLogView::AdicionaNotas()
{
    // A new version goes above this call. Nodes are shown in call order and Carrega opens the
    // first one, so a version added lower down would not be the one opened.
    AdicionaVersao(QStringLiteral("3.0.15.26"), QStringLiteral("07/10/2026"));
    // First detail of the list: index 0 in Detalhes, number 1 in its node. A note put above it
    // shifts all later numbers, which does no harm because they are assigned anew at each load;
    // they should not be stored elsewhere.
    AdicionaMelhoria(QStringLiteral("Botão Salvar no cadastro do MDF-e"),
                     QStringLiteral("   A tela do MDF-e ganhou o botão Salvar, na aba Identificação, como já existe na nota "
                                    "fiscal e no CT-e. Ele grava o manifesto e volta para a lista. Se alguma informação "
                                    "impedir a gravação, a tela continua aberta com o que foi digitado. Fechar a tela também "
                                    "continua gravando, como antes."));

    AdicionaVersao(QStringLiteral("3.0.15.25"), QStringLiteral("05/10/2026"));
    AdicionaMelhoria(QStringLiteral("Busca de produtos mais rápida no caixa"),
                     QStringLiteral("   A busca pelo nome do produto no caixa responde enquanto se digita, mesmo com muitos "
                                    "produtos cadastrados."));
    // The search does not reach this second text. The word vermelha occurs here but in no title,
    // so typing it hides the whole tree; words that users should find belong in the title.
    AdicionaMelhoria(QStringLiteral("Aviso do vencimento do certificado digital"),
                     QStringLiteral("   A tela principal mostra quantos dias faltam para o certificado digital vencer. Com "
                                    "30 dias ou menos a linha fica vermelha."));
    AdicionaMelhoria(QStringLiteral("Relatório de vendas por vendedor"),
                     QStringLiteral("   O relatório de vendas pode ser separado por vendedor, com o total de cada um no "
                                    "fim do grupo."));
    // Nothing sorts the items of a version. In every group here the calls run new, improvement,
    // correction, and that order is kept by hand.
    AdicionaCorrecao(QStringLiteral("Erro ao digitar um CNPJ ou CPF com dígitos a mais"),
                     QStringLiteral("   Um CNPJ ou CPF digitado ou colado com dígitos a mais passava pela conferência e "
                                    "causava erro ao salvar. Agora o campo fica vermelho e o cadastro avisa antes de "
                                    "gravar."));

    AdicionaVersao(QStringLiteral("3.0.15.24"), QStringLiteral("03/10/2026"));
    AdicionaCorrecao(QStringLiteral("Troco errado com dois pagamentos em dinheiro"),
                     QStringLiteral("   Na venda paga com duas parcelas em dinheiro o troco considerava só a última. O troco "
                                    "agora é calculado sobre a soma dos pagamentos."));

    AdicionaVersao(QStringLiteral("3.0.15.23"), QStringLiteral("01/10/2026"));
    AdicionaNovo(QStringLiteral("Tributações prontas para devolução de compra"),
                 QStringLiteral("   As regras fiscais ganharam modelos prontos para a nota de devolução de compra, com "
                                "CFOP e situações tributárias já preenchidos."));
    AdicionaNovo(QStringLiteral("Encerramento do MDF-e pela lista"),
                 QStringLiteral("   O manifesto autorizado pode ser encerrado direto da lista de MDF-e, sem abrir o "
                                "cadastro."));
    AdicionaMelhoria(QStringLiteral("Etiquetas com preço promocional"),
                     QStringLiteral("   As etiquetas de gôndola mostram o preço promocional quando o produto está em "
                                    "promoção."));
    AdicionaMelhoria(QStringLiteral("Filtro por período na auditoria"),
                     QStringLiteral("   A auditoria abre com o mês atual e aceita qualquer período, além da busca pela "
                                    "identificação."));

    AdicionaVersao(QStringLiteral("3.0.15.22"), QStringLiteral("30/09/2026"));
    AdicionaNovo(QStringLiteral("Pedido faturado no caixa"),
                 QStringLiteral("   Os itens marcados de um pedido vão para o caixa e viram uma venda com um só "
                                "comando."));
    AdicionaMelhoria(QStringLiteral("Impressão do pedido com observações"),
                     QStringLiteral("   A impressão do pedido traz as observações digitadas em cada item."));

    AdicionaVersao(QStringLiteral("3.0.15.21"), QStringLiteral("30/09/2026"));
    AdicionaNovo(QStringLiteral("Orçamentos"),
                 QStringLiteral("   Orçamentos são feitos como os pedidos, impressos para o cliente e podem virar pedido "
                                "depois."));
    AdicionaMelhoria(QStringLiteral("Busca de clientes pelo telefone"),
                     QStringLiteral("   A lista de clientes também acha o cliente pelo número de telefone ou celular."));

    AdicionaVersao(QStringLiteral("3.0.15.20"), QStringLiteral("28/09/2026"));
    AdicionaMelhoria(QStringLiteral("Backup mais rápido ao fechar"),
                     QStringLiteral("   O backup feito ao fechar o sistema ficou mais rápido e guarda sempre os sete "
                                    "últimos."));
    AdicionaMelhoria(QStringLiteral("Rejeições da SEFAZ mais claras"),
                     QStringLiteral("   A nota rejeitada mostra o código e o motivo da SEFAZ na lista, com a nota de volta "
                                    "para edição."));

    AdicionaVersao(QStringLiteral("3.0.15.19"), QStringLiteral("25/09/2026"));
    AdicionaNovo(QStringLiteral("Exportação de produtos para a balança"),
                 QStringLiteral("   O menu Outros gera o arquivo de itens da balança com todos os produtos marcados como "
                                "balança."));
    AdicionaMelhoria(QStringLiteral("Código de balança configurável"),
                     QStringLiteral("   O prefixo e a quantidade de dígitos da etiqueta da balança são escolhidos nas "
                                    "Configurações."));

    AdicionaVersao(QStringLiteral("3.0.15.18"), QStringLiteral("24/09/2026"));
    AdicionaNovo(QStringLiteral("Reimpressão do DANFCe pela lista de vendas"),
                 QStringLiteral("   A venda com NFC-e autorizada reimprime o cupom fiscal pela lista de vendas."));
    AdicionaCorrecao(QStringLiteral("Nota presa em transmissão depois de queda da internet"),
                     QStringLiteral("   A nota que ficava presa em transmissão quando a internet caía durante o envio é "
                                    "consultada na SEFAZ e volta à situação certa."));

    AdicionaVersao(QStringLiteral("3.0.15.17"), QStringLiteral("23/09/2026"));
    AdicionaMelhoria(QStringLiteral("Contas a pagar vencidas em destaque"),
                     QStringLiteral("   As contas vencidas e não pagas aparecem em vermelho na lista de contas a pagar."));
    AdicionaMelhoria(QStringLiteral("Entrada de estoque com vários XML"),
                     QStringLiteral("   A entrada de estoque pelo XML aceita escolher vários arquivos de uma vez."));
    AdicionaCorrecao(QStringLiteral("Estoque de produto com lote"),
                     QStringLiteral("   A venda de produto controlado por lote não baixava o estoque do lote vendido."));

    AdicionaVersao(QStringLiteral("3.0.15.16"), QStringLiteral("22/09/2026"));
    AdicionaNovo(QStringLiteral("Relatório de envio de XML"),
                 QStringLiteral("   O relatório mostra, mês a mês, quais pacotes de XML foram enviados para a "
                                "contabilidade."));
    AdicionaNovo(QStringLiteral("Pacote mensal de XML para a contabilidade"),
                 QStringLiteral("   No começo do mês o sistema monta o pacote com os XML do mês anterior e envia por "
                                "e-mail para a contabilidade cadastrada."));

    AdicionaVersao(QStringLiteral("3.0.15.15"), QStringLiteral("21/09/2026"));
    AdicionaMelhoria(QStringLiteral("Tempo de ocupação das mesas"),
                     QStringLiteral("   A tela de mesas mostra há quanto tempo cada mesa está ocupada."));
    AdicionaCorrecao(QStringLiteral("Pizza meio a meio"),
                     QStringLiteral("   A pizza de dois sabores passa a cobrar o preço do sabor mais caro, como "
                                    "configurado."));
    AdicionaCorrecao(QStringLiteral("Acento cortado na etiqueta"),
                     QStringLiteral("   Nomes de produto com acento eram cortados no meio da letra na etiqueta."));

    AdicionaVersao(QStringLiteral("3.0.15.14"), QStringLiteral("21/09/2026"));
    AdicionaCorrecao(QStringLiteral("Vencimento da parcela mudava ao editar a venda"),
                     QStringLiteral("   Editar uma venda a prazo não muda mais o vencimento das parcelas já lançadas."));

    AdicionaVersao(QStringLiteral("3.0.15.13"), QStringLiteral("20/09/2026"));
    AdicionaNovo(QStringLiteral("Gerador de chaves"),
                 QStringLiteral("   Cria a numeração de uma nota que existe na SEFAZ e não tem XML no sistema, para "
                                "que ela possa ser consultada e cancelada."));

    AdicionaVersao(QStringLiteral("3.0.15.12"), QStringLiteral("18/09/2026"));
    AdicionaNovo(QStringLiteral("Manifestação do destinatário"),
                 QStringLiteral("   As notas emitidas contra a empresa aparecem em Utilidades DANFE, com ciência, "
                                "confirmação e download do XML."));
    AdicionaCorrecao(QStringLiteral("Download do XML de nota cancelada"),
                     QStringLiteral("   O download do XML de uma nota cancelada pelo emitente mostra o motivo em vez de "
                                    "um erro."));

    AdicionaVersao(QStringLiteral("3.0.15.11"), QStringLiteral("16/09/2026"));
    AdicionaNovo(QStringLiteral("CT-e OS modelo 67"),
                 QStringLiteral("   Emissão do conhecimento de transporte para outros serviços, com a sua própria "
                                "numeração."));

    AdicionaVersao(QStringLiteral("3.0.15.10"), QStringLiteral("16/09/2026"));
    AdicionaNovo(QStringLiteral("Carta de correção do CT-e"),
                 QStringLiteral("   O CT-e autorizado aceita carta de correção, impressa junto com o DACTE."));
    AdicionaMelhoria(QStringLiteral("DACTE em folha A5"),
                     QStringLiteral("   O DACTE pode ser impresso em meia folha, escolhida nas Configurações."));
    AdicionaCorrecao(QStringLiteral("Tomador do serviço no CT-e"),
                     QStringLiteral("   O tomador escolhido no CT-e era trocado pelo remetente ao salvar."));

    AdicionaVersao(QStringLiteral("3.0.15.9"), QStringLiteral("15/09/2026"));
    AdicionaMelhoria(QStringLiteral("Motivo da sangria"),
                     QStringLiteral("   A sangria do caixa pede o motivo, que aparece no fechamento."));

    // The numbers may skip, here from 9 to 7; they are only text and nothing checks that they
    // follow one another.
    AdicionaVersao(QStringLiteral("3.0.15.7"), QStringLiteral("15/09/2026"));
    AdicionaNovo(QStringLiteral("MDF-e modelo 58"),
                 QStringLiteral("   Emissão do manifesto para o transporte da própria mercadoria vendida para fora do "
                                "estado."));
    AdicionaNovo(QStringLiteral("DAMDFE com QR Code"),
                 QStringLiteral("   O DAMDFE é impresso com o QR Code de consulta do manifesto."));

    AdicionaVersao(QStringLiteral("3.0.15.6"), QStringLiteral("12/09/2026"));
    AdicionaMelhoria(QStringLiteral("Consulta de CNPJ no cadastro de fornecedor"),
                     QStringLiteral("   O CNPJ digitado no cadastro de fornecedor busca a razão social e o endereço."));

    AdicionaVersao(QStringLiteral("3.0.15.4"), QStringLiteral("10/09/2026"));
    AdicionaMelhoria(QStringLiteral("Filtro de estoque na lista de produtos"),
                     QStringLiteral("   A lista de produtos mostra todos, só os com estoque ou só os sem estoque."));
    AdicionaMelhoria(QStringLiteral("Grupos de despesas"),
                     QStringLiteral("   As despesas podem ser separadas em grupos para o balanço."));
    AdicionaMelhoria(QStringLiteral("Atalhos na tela inicial"),
                     QStringLiteral("   Cada botão da tela inicial mostra a tecla de atalho: Enter para o caixa e de F1 "
                                    "a F11 para as demais telas."));

    AdicionaVersao(QStringLiteral("3.0.15.3"), QStringLiteral("10/09/2026"));
    AdicionaMelhoria(QStringLiteral("Configurações protegidas"),
                     QStringLiteral("   As Configurações só abrem com a senha do suporte, que libera o acesso por alguns "
                                    "minutos."));

    AdicionaVersao(QStringLiteral("3.0.15.2"), QStringLiteral("10/09/2026"));
    AdicionaNovo(QStringLiteral("Restaurar backup pelo menu"),
                 QStringLiteral("   O menu Sistema restaura um arquivo de backup num banco novo, sem mexer no banco em "
                                "uso."));
    AdicionaNovo(QStringLiteral("Diagnóstico de conexão"),
                 QStringLiteral("   As Configurações testam a internet e os serviços da SEFAZ e gravam um relatório "
                                "para o suporte."));
    AdicionaMelhoria(QStringLiteral("Reinício na virada do dia"),
                     QStringLiteral("   O sistema que ficou aberto de um dia para o outro se reinicia sozinho depois da "
                                    "meia-noite."));
    AdicionaCorrecao(QStringLiteral("Sistema não abria com o Firebird parado"),
                     QStringLiteral("   Sem o serviço do banco de dados o sistema mostra o motivo e fecha, em vez de "
                                    "ficar parado na tela de carregamento."));

    AdicionaVersao(QStringLiteral("3.0.15.0"), QStringLiteral("09/09/2026"));
    // A colon inside a title is harmless to the logic: the row reads Novo: Reforma tributária: IBS
    // e CBS, but the kind comes from Detalhes and is not parsed out of the text.
    AdicionaNovo(QStringLiteral("Reforma tributária: IBS e CBS"),
                 QStringLiteral("   As notas levam os grupos do IBS e da CBS da reforma tributária, calculados pelas "
                                "regras fiscais."));
    AdicionaNovo(QStringLiteral("Tabela de classificação tributária"),
                 QStringLiteral("   As regras fiscais escolhem a classificação tributária da reforma numa lista."));

    AdicionaVersao(QStringLiteral("3.0.14.15"), QStringLiteral("09/09/2026"));
    AdicionaNovo(QStringLiteral("Vendas a prazo com carnê"),
                 QStringLiteral("   A venda a prazo gera as parcelas e imprime o carnê para o cliente."));
    AdicionaNovo(QStringLiteral("Balanço financeiro"),
                 QStringLiteral("   O balanço mostra vendas, recebimentos, despesas e contas pagas de um período."));
    AdicionaMelhoria(QStringLiteral("Fechamento de caixa por forma de pagamento"),
                     QStringLiteral("   O fechamento do caixa separa os valores por forma de pagamento."));
    AdicionaMelhoria(QStringLiteral("Relatório de despesas por grupo"),
                     QStringLiteral("   O relatório de despesas soma os valores de cada grupo."));
    AdicionaMelhoria(QStringLiteral("Impressora térmica por terminal"),
                     QStringLiteral("   Cada terminal escolhe a sua impressora térmica nas Configurações."));
    AdicionaMelhoria(QStringLiteral("Filtro da lista de vendas guardado"),
                     QStringLiteral("   A lista de vendas volta com o último filtro usado."));
    AdicionaCorrecao(QStringLiteral("Desconto maior que o total"),
                     QStringLiteral("   O caixa aceitava desconto maior que o total da venda."));
    AdicionaCorrecao(QStringLiteral("Cliente inativo na busca"),
                     QStringLiteral("   A busca de clientes mostrava clientes inativos."));
    AdicionaCorrecao(QStringLiteral("Hora da venda"),
                     QStringLiteral("   A hora da venda era gravada no fuso de outro estado em alguns computadores."));

    AdicionaVersao(QStringLiteral("3.0.14.14"), QStringLiteral("09/09/2026"));
    AdicionaMelhoria(QStringLiteral("Cadastro de vendedores"),
                     QStringLiteral("   Os vendedores têm cadastro próprio e o caixa lembra o último escolhido."));
    AdicionaCorrecao(QStringLiteral("Nota rejeitada sem código do município"),
                     QStringLiteral("   O endereço do cliente sem município escolhido é avisado antes do envio da nota."));
    AdicionaCorrecao(QStringLiteral("Código de barras repetido"),
                     QStringLiteral("   O cadastro de produto avisa quando o código de barras já existe em outro "
                                    "produto."));

    AdicionaVersao(QStringLiteral("3.0.14.8"), QStringLiteral("05/09/2026"));
    AdicionaNovo(QStringLiteral("Entrada de estoque pelo XML"),
                 QStringLiteral("   O XML da nota de compra dá entrada no estoque e liga os produtos do fornecedor aos "
                                "do sistema."));

    AdicionaVersao(QStringLiteral("3.0.14.7"), QStringLiteral("05/09/2026"));
    AdicionaMelhoria(QStringLiteral("Tabela do IBPT atualizada"),
                     QStringLiteral("   A tabela dos tributos aproximados é baixada de novo quando sai uma versão nova."));

    AdicionaVersao(QStringLiteral("3.0.14.6"), QStringLiteral("05/09/2026"));
    AdicionaNovo(QStringLiteral("Contas a pagar"),
                 QStringLiteral("   Lançamento das contas a pagar com vencimento, pagamento e fornecedor."));
    AdicionaMelhoria(QStringLiteral("Parcelas com juros"),
                     QStringLiteral("   As parcelas da venda a prazo podem ter juros por parcela."));

    AdicionaVersao(QStringLiteral("3.0.14.5"), QStringLiteral("05/09/2026"));
    AdicionaNovo(QStringLiteral("NFC-e modelo 65"),
                 QStringLiteral("   Emissão da nota fiscal do consumidor direto do caixa, com o DANFCe impresso na "
                                "térmica."));
    AdicionaNovo(QStringLiteral("NF-e modelo 55"),
                 QStringLiteral("   Emissão da nota fiscal eletrônica, com DANFE em PDF e envio por e-mail."));

    AdicionaVersao(QStringLiteral("3.0.14.3"), QStringLiteral("05/09/2026"));
    // The long texts are joined from adjacent literals, so each piece that continues needs its own
    // space at the end or two words would run together.
    AdicionaMelhoria(QStringLiteral("Auditoria dos usuários"),
                     QStringLiteral("   Criar usuário, trocar o nome, trocar a SENHA, excluir e restaurar passam a ficar "
                                    "registrados, com o nome de quem fez e a data. A senha em si nunca aparece na "
                                    "Auditoria: registra-se apenas que ela foi alterada."));
    AdicionaMelhoria(QStringLiteral("Permissões por usuário"),
                     QStringLiteral("   Cada usuário recebe as suas permissões: cadastrar usuários, ver a auditoria, ver "
                                    "o balanço, dar desconto e dar acréscimo."));
    AdicionaMelhoria(QStringLiteral("Cadastro de clientes com CEP"),
                     QStringLiteral("   O CEP digitado preenche o estado e o município do cliente."));
    AdicionaMelhoria(QStringLiteral("Cadastro de fornecedores"),
                     QStringLiteral("   Os fornecedores têm lista e cadastro próprios, com busca pelo nome e pelo CNPJ."));

    AdicionaVersao(QStringLiteral("3.0.14.0"), QStringLiteral("04/09/2026"));
    AdicionaNovo(QStringLiteral("Lançamento"),
                 QStringLiteral("   Lançamento oficial do Velmarde Balvex na sua versão base."));
    AdicionaMelhoria(QStringLiteral("Sistema de busca CEP"),
                     QStringLiteral("   O CEP digitado nos cadastros busca o endereço."));
    // Last detail of the list, the 75th as the notes stand: its node holds 75, equal to the list
    // size, which is the highest number the range tests accept, and it reads index 74.
    AdicionaMelhoria(QStringLiteral("Download de XML"),
                     QStringLiteral("   O XML das notas emitidas pode ser baixado da SEFAZ pela chave de acesso."));
}
