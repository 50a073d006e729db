// Novidades e Sobre: as versões na ordem com a quantidade de itens de cada
// tipo, o detalhe do item escolhido, a busca que filtra a árvore, a navegação
// pelas setas, e a janela Sobre com a procura e a instalação da versão nova.
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "app/view.change_log.h"
#include "app/view.principal.h"
#include "app/view.sobre.h"
#include "data/QuorApi.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/PortaMuda.h"
#include "tests/support/ServidorFalso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace novidades_test {

namespace {

// Each test gets its own TChangeLogView, built but not loaded. Tests that need the real notes call
// Iniciar first, while the others start from an empty tree.
class Novidades : public TesteComDialogos {
protected:
    // The configuration is set up before the view is built, and TearDown undoes the steps in the
    // opposite order, so the view is never alive after Config has been reset.
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        tela = std::make_unique<TChangeLogView>();
    }
    void TearDown() override
    {
        // A test may already have released the view itself; resetting an empty unique_ptr does
        // nothing, so this stays valid.
        tela.reset();
        Config.reset();
        TesteComDialogos::TearDown();
    }
    QTreeWidget* Arvore() const { return tela->TreeAlteracoes; }
    // Textos dos nós visíveis, na ordem da árvore (filhos recuados).
    QStringList Visiveis() const
    {
        // Only the hidden flag counts here, not whether a version is expanded. Items under a
        // collapsed version are therefore listed too, as long as the filter has not hidden them.
        QStringList r;
        for (int i = 0; i < Arvore()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* v = Arvore()->topLevelItem(i);
            // Skipping a hidden version also skips its children, whatever their own flags say.
            if (v->isHidden()) continue;
            r << v->text(0);
            for (int j = 0; j < v->childCount(); ++j) {
                if (!v->child(j)->isHidden()) r << QStringLiteral("  ") + v->child(j)->text(0);
            }
        }
        return r;
    }

    std::unique_ptr<TChangeLogView> tela;
};

} // namespace

// Walks the tree against a fixed table, so adding, removing or retyping a note means changing the
// table as well. A new version needs its row in the same position as in the tree, newest first.
TEST_F(Novidades, VersoesNaOrdemComOsItensDeCadaTipo)
{
    tela->Iniciar();
    struct Caso {
        const char* versao;
        const char* data;
        int novo, melhoria, correcao;
    };
    const Caso casos[] = {
        {"3.0.15.26", "07/10/2026", 0, 1, 0}, {"3.0.15.25", "05/10/2026", 0, 3, 1}, {"3.0.15.24", "03/10/2026", 0, 0, 1},
        {"3.0.15.23", "01/10/2026", 2, 2, 0}, {"3.0.15.22", "30/09/2026", 1, 1, 0}, {"3.0.15.21", "30/09/2026", 1, 1, 0},
        {"3.0.15.20", "28/09/2026", 0, 2, 0}, {"3.0.15.19", "25/09/2026", 1, 1, 0}, {"3.0.15.18", "24/09/2026", 1, 0, 1},
        {"3.0.15.17", "23/09/2026", 0, 2, 1}, {"3.0.15.16", "22/09/2026", 2, 0, 0}, {"3.0.15.15", "21/09/2026", 0, 1, 2},
        {"3.0.15.14", "21/09/2026", 0, 0, 1}, {"3.0.15.13", "20/09/2026", 1, 0, 0}, {"3.0.15.12", "18/09/2026", 1, 0, 1},
        {"3.0.15.11", "16/09/2026", 1, 0, 0}, {"3.0.15.10", "16/09/2026", 1, 1, 1}, {"3.0.15.9", "15/09/2026", 0, 1, 0},
        {"3.0.15.7", "15/09/2026", 2, 0, 0},  {"3.0.15.6", "12/09/2026", 0, 1, 0},  {"3.0.15.4", "10/09/2026", 0, 3, 0},
        {"3.0.15.3", "10/09/2026", 0, 1, 0},  {"3.0.15.2", "10/09/2026", 2, 1, 1},  {"3.0.15.0", "09/09/2026", 2, 0, 0},
        {"3.0.14.15", "09/09/2026", 2, 4, 3}, {"3.0.14.14", "09/09/2026", 0, 1, 2}, {"3.0.14.8", "05/09/2026", 1, 0, 0},
        {"3.0.14.7", "05/09/2026", 0, 1, 0},  {"3.0.14.6", "05/09/2026", 1, 1, 0},  {"3.0.14.5", "05/09/2026", 2, 0, 0},
        {"3.0.14.3", "05/09/2026", 0, 4, 0},  {"3.0.14.0", "04/09/2026", 1, 2, 0},
    };
    // This has to stop the test, because the loop below uses the table index to fetch tree nodes
    // and a missing one would come back null.
    ASSERT_EQ(Arvore()->topLevelItemCount(), int(std::size(casos)));
    // Runs on across versions and is not reset for each one. The first version has one item,
    // numbered 1; the second has four, numbered 2 to 5.
    int itens = 0;
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const Caso& c = casos[i];
        QTreeWidgetItem* v = Arvore()->topLevelItem(i);
        EXPECT_EQ(v->text(0), QStringLiteral("Versão %1 — %2").arg(QLatin1String(c.versao), QLatin1String(c.data)));
        // Zero marks a version node. Items start at 1, so the same role tells both kinds of node
        // apart.
        EXPECT_EQ(v->data(0, Qt::UserRole).toInt(), 0);
        EXPECT_TRUE(v->font(0).bold());
        EXPECT_EQ(v->foreground(0).color(), QColor(0x19, 0x76, 0xD2));
        int n[3] = {0, 0, 0};
        for (int j = 0; j < v->childCount(); ++j) {
            QTreeWidgetItem* item = v->child(j);
            ++itens;
            EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), itens) << "posição + 1 do detalhe";
            const int tipo = tela->TipoDoItem(item);
            // Guards the array access just below, since a type outside 0 to 2 would write past n.
            ASSERT_TRUE(tipo >= 0 && tipo <= 2);
            ++n[tipo];
            EXPECT_TRUE(item->text(0).startsWith(TChangeLogView::RotuloTipo(tipo) + QStringLiteral(": ")));
            EXPECT_FALSE(item->font(0).bold());
            EXPECT_EQ(item->foreground(0).color(), TChangeLogView::CorTipo(tipo));
            // The stored number is one more than the index in Detalhes: item 1 reads entry 0, item
            // 5 reads entry 4.
            EXPECT_TRUE(tela->Detalhes.at(itens - 1).Texto.startsWith(QStringLiteral("   ")));
        }
        EXPECT_EQ(n[0], c.novo) << c.versao;
        EXPECT_EQ(n[1], c.melhoria) << c.versao;
        EXPECT_EQ(n[2], c.correcao) << c.versao;
    }
    // Equal sizes mean that no detail was stored without a node pointing at it.
    EXPECT_EQ(tela->Detalhes.size(), itens);
    EXPECT_EQ(TChangeLogView::CorTipo(0), QColor(0x10, 0x7C, 0x10));
    EXPECT_EQ(TChangeLogView::CorTipo(2), QColor(0xC4, 0x54, 0x1B));
    EXPECT_EQ(TChangeLogView::RotuloTipo(2), QStringLiteral("Correção"));
    // A primeira versão começa aberta e escolhida.
    EXPECT_TRUE(Arvore()->topLevelItem(0)->isExpanded());
    // The initial choice is the version node and not its first item, which is why the detail box
    // starts empty.
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0));
    EXPECT_TRUE(tela->LabelVersao->text().startsWith(QStringLiteral("Versão instalada: ")));
    EXPECT_EQ(tela->LabelTitulo->text(), QStringLiteral("Alterações e Melhorias em Velmarde Balvex:"));
}

// Follows the selection from version to item and back, checking that the detail box changes with
// the current node alone; the test makes no other call to refresh it.
TEST_F(Novidades, DetalheDoItemEscolhido)
{
    tela->ensurePolished(); // o estilo comum não põe o detalhe em maiúsculas
    tela->Iniciar();
    EXPECT_TRUE(tela->TreeAlteracoes->isHeaderHidden());
    EXPECT_TRUE(tela->MemoDetalhe->toPlainText().isEmpty()) << "versão escolhida: detalhe vazio";
    QTreeWidgetItem* item = Arvore()->topLevelItem(0)->child(0);
    Arvore()->setCurrentItem(item);
    EXPECT_EQ(item->text(0), QStringLiteral("Melhoria: Botão Salvar no cadastro do MDF-e"));
    EXPECT_TRUE(tela->MemoDetalhe->toPlainText().startsWith(
        QStringLiteral("   A tela do MDF-e ganhou o botão Salvar, na aba Identificação,")));
    // Moving to a version must clear the text left by the item chosen before.
    Arvore()->setCurrentItem(Arvore()->topLevelItem(1));
    EXPECT_TRUE(tela->MemoDetalhe->toPlainText().isEmpty());

    // Auditoria dos usuários (3.0.14.3) e o lançamento (3.0.14.0).
    const QList<QTreeWidgetItem*> achados =
        Arvore()->findItems(QStringLiteral("Melhoria: Auditoria dos usuários"), Qt::MatchExactly | Qt::MatchRecursive);
    // Exactly one match is required, both because the entry is used right below and because a
    // repeated title would make the check ambiguous. The search is recursive since items sit one
    // level below the versions.
    ASSERT_EQ(achados.size(), 1);
    Arvore()->setCurrentItem(achados[0]);
    EXPECT_TRUE(tela->MemoDetalhe->toPlainText().endsWith(QStringLiteral("registra-se apenas que ela foi alterada.")));
    EXPECT_EQ(Arvore()->findItems(QStringLiteral("Novo: Lançamento"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

// Drives the filter only by changing the text of the edit, so the tree has to react to that change
// by itself. Later searches replace the earlier one without reloading the tree.
TEST_F(Novidades, BuscaFiltraAArvore)
{
    tela->Iniciar();
    // Counts every version node, hidden or not, as the reference for the checks after filtering.
    const int versoes = Arvore()->topLevelItemCount();
    tela->EditFiltro->setText(QStringLiteral("nota"));
    const QStringList visiveis = Visiveis();
    // Without this, a filter that hid everything would pass the loop below with nothing to
    // examine.
    ASSERT_FALSE(visiveis.isEmpty());
    for (const QString& t : visiveis) {
        // The two leading spaces come from Visiveis and mark an item. Version lines are left out
        // because they stay visible on account of their items, without containing the word
        // themselves.
        if (t.startsWith(QStringLiteral("  "))) {
            EXPECT_TRUE(t.contains(QStringLiteral("nota"), Qt::CaseInsensitive)) << t.toStdString();
        }
    }
    // Cada versão que ficou tem algum item que contém a palavra.
    int versoesVisiveis = 0;
    for (int i = 0; i < Arvore()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* v = Arvore()->topLevelItem(i);
        if (v->isHidden()) continue;
        ++versoesVisiveis;
        bool algum = false;
        // Becomes true as soon as one child is not hidden. A version left with no visible item
        // would show up as a heading with nothing under it.
        for (int j = 0; j < v->childCount(); ++j) algum = algum || !v->child(j)->isHidden();
        EXPECT_TRUE(algum) << v->text(0).toStdString();
        EXPECT_TRUE(v->isExpanded());
    }
    // At least one version must have disappeared; otherwise the previous checks could pass with
    // hardly any filtering done.
    EXPECT_LT(versoesVisiveis, versoes);
    EXPECT_TRUE(visiveis.contains(QStringLiteral("  Novo: Reimpressão do DANFCe pela lista de vendas")) ||
                visiveis.contains(QStringLiteral("  Correção: Nota presa em transmissão depois de queda da internet")));

    // Sem diferença de maiúsculas; a versão pelo número; vazio mostra tudo.
    tela->EditFiltro->setText(QStringLiteral("MDF-E MODELO"));
    // The list is compared whole, so it also proves that nothing else matched. The version line
    // appears although its own text does not contain the search.
    EXPECT_EQ(Visiveis(), (QStringList{QStringLiteral("Versão 3.0.15.7 — 15/09/2026"),
                                       QStringLiteral("  Novo: MDF-e modelo 58")}));
    tela->EditFiltro->setText(QStringLiteral("3.0.14.8"));
    // value(0) gives an empty string when the list is empty, so a failed search is reported as a
    // mismatch instead of an invalid access.
    EXPECT_EQ(Visiveis().value(0), QStringLiteral("Versão 3.0.14.8 — 05/09/2026"));
    tela->EditFiltro->setText(QStringLiteral("palavra que não existe"));
    EXPECT_TRUE(Visiveis().isEmpty());
    tela->EditFiltro->clear();
    int todos = 0;
    // Each version counts as one line plus its items. With the 32 versions and 75 items of the
    // table in the first test, the cleared filter must show 107 lines, collapsed versions
    // included.
    for (int i = 0; i < versoes; ++i) todos += 1 + Arvore()->topLevelItem(i)->childCount();
    EXPECT_EQ(Visiveis().size(), todos);
}

// Starts from the unloaded tree, since Iniciar is not called, to reach the case where an item is
// added before any version exists.
TEST_F(Novidades, ItemSemVersaoETipoDoItem)
{
    // Antes de qualquer versão: vai para "(sem versão)" com a data de hoje.
    tela->AdicionaCorrecao(QStringLiteral("Título"), QStringLiteral("   texto"));
    ASSERT_EQ(Arvore()->topLevelItemCount(), 1);
    QTreeWidgetItem* v = Arvore()->topLevelItem(0);
    EXPECT_EQ(v->text(0), QStringLiteral("Versão (sem versão) — ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_EQ(v->childCount(), 1);
    EXPECT_EQ(v->child(0)->text(0), QStringLiteral("Correção: Título"));
    EXPECT_EQ(tela->TipoDoItem(v->child(0)), 2);
    // The node created on the spot also becomes the current version.
    EXPECT_EQ(tela->NoVersaoAtual, v);

    // Sem nó, nó de versão ou posição fora da lista: 1.
    EXPECT_EQ(tela->TipoDoItem(nullptr), 1);
    EXPECT_EQ(tela->TipoDoItem(v), 1);
    // This node belongs to no tree; only the number in its role matters to TipoDoItem.
    QTreeWidgetItem solto;
    solto.setData(0, Qt::UserRole, 99);
    // Detalhes holds a single entry at this point, so 99 is past its end. The answer falls back to
    // type 1 instead of reading outside the list.
    EXPECT_EQ(tela->TipoDoItem(&solto), 1);
    solto.setData(0, Qt::UserRole, -3);
    EXPECT_EQ(tela->TipoDoItem(&solto), 1);

    // Carrega recomeça do zero.
    tela->Carrega();
    // The real notes come first again, so the node made by hand above no longer heads the tree.
    EXPECT_EQ(Arvore()->topLevelItem(0)->text(0), QStringLiteral("Versão 3.0.15.26 — 07/10/2026"));
}

// Starts with only the first version expanded, and that version has a single item. Going forward
// therefore visits version 0, its item and then version 1; going back retraces the same path.
TEST_F(Novidades, SetasAndamPelosNosVisiveis)
{
    tela->Iniciar();
    Arvore()->clearSelection();
    // Iniciar leaves the first version chosen. clearSelection removes only the highlight and keeps
    // the current item, so the current item has to be cleared separately to reach the "none
    // chosen" state.
    Arvore()->setCurrentItem(nullptr);
    tela->SelecionaProximo();
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0)) << "nenhum escolhido: o primeiro";
    tela->SelecionaProximo();
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0)->child(0));
    // Moving with the arrows must fill the detail just as choosing the item directly does.
    EXPECT_FALSE(tela->MemoDetalhe->toPlainText().isEmpty());
    tela->SelecionaProximo();
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(1)) << "a segunda versão está fechada";
    tela->SelecionaAnterior();
    tela->SelecionaAnterior();
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0));
    tela->SelecionaAnterior();
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0)) << "no primeiro fica";

    Arvore()->clearSelection();
    Arvore()->setCurrentItem(nullptr);
    tela->SelecionaAnterior();
    // With nothing chosen, going back also lands on the first node, not on the last.
    EXPECT_EQ(Arvore()->currentItem(), Arvore()->topLevelItem(0));
}

// Uses the view created by the main window instead of the one from the fixture, to cover opening
// the screen and returning to the start through the window itself.
TEST_F(Novidades, FecharVoltaParaOInicio)
{
    tela.reset();
    TPrincipalView janela(nullptr, false);
    janela.AbreTela(TTelaId::Novidades);
    QCoreApplication::processEvents();
    auto* novidades = dynamic_cast<TChangeLogView*>(janela.FrameAtual.data());
    // The frame is held under a more general type; the cast confirms which screen is open, and the
    // test stops here if it is another one, as the pointer is used right after.
    ASSERT_NE(novidades, nullptr);
    EXPECT_GT(novidades->TreeAlteracoes->topLevelItemCount(), 0) << "a troca chama Iniciar";
    // Closing makes the window change screens, so the view pointer is not used after this point;
    // the result is read from the window.
    novidades->btnFecharClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.TelaAtual, TTelaId::Inicio);
    janela.SaidaConfirmada = true;
    Dox.reset();
}

// --- Sobre --------------------------------------------------------------------------------

namespace {

// Gives each test its own fake server and a stand-alone file playing the installed program, so an
// update can really replace it and the result can be read from the test folder.
class Sobre : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // working server.
        ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
        servidor.ConfiguraPrograma();
        IniciaConfig();
        // O executável trocado pela atualização é um arquivo da pasta do teste.
        pasta.Grava(QStringLiteral("balvex-teste"), "programa velho");
        executavel = pasta.Arquivo(QStringLiteral("balvex-teste"));
        // The hook is static and shared by every TSobreView, so it also reaches windows created
        // later in the test. It reads the path from the fixture each time it is called.
        TSobreView::AjustaApi = [this](TQuorApi& api) { api.CaminhoExecutavel = executavel; };
    }
    void TearDown() override
    {
        // The hook captured this fixture; leaving it set would keep a pointer to an object that is
        // about to be destroyed.
        TSobreView::AjustaApi = nullptr;
        Config.reset();
        TesteComDialogos::TearDown();
    }
    // Publica um pacote do programa diferente do instalado.
    void PublicaVersaoNova()
    {
        const QString zip = pasta.Arquivo(QStringLiteral("pacote.zip"));
        // The entry takes the name the update looks for, and its content differs from the
        // "programa velho" written in SetUp, which is how later checks tell whether the file was
        // replaced. A failure here leaves only this helper, not the calling test.
        ASSERT_TRUE(CriaZipTeste(zip, {{TQuorApi::ExecutavelPacote(), QByteArray("programa novo")}}));
        servidor.Publica(TQuorApi::PacoteSistema(), pasta.Le(QStringLiteral("pacote.zip")));
        // The bytes have already been handed over, so the local file can go. A test that publishes
        // twice then builds the package from scratch each time.
        QFile::remove(zip);
    }
    // A procura roda fora da janela: espera a resposta aparecer.
    static void EsperaProcura(TSobreView& sobre)
    {
        // Call this after FormActivate: it returns at once if the label does not begin with the
        // searching text. Events have to be processed for the answer to reach the window. Reaching
        // 30 seconds is not a failure here; the checks made by the caller expose it.
        QElapsedTimer prazo;
        prazo.start();
        while (sobre.LabelVersaoDisponivel->text().startsWith(QStringLiteral("Procurando")) && prazo.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    int Verificacoes() const
    {
        // Counts requests for the package hash, which is what a search asks for. The package
        // download uses another path and is not included.
        return servidor.Contagem(QByteArrayLiteral("/api/download/hash/") + TQuorApi::PacoteSistema().toUtf8());
    }

    TServidorFalso servidor;
    QString executavel;
};

} // namespace

// Nothing is published, so the window must look the same after the search as before it: button
// disabled and label hidden. Only Verificado changes.
TEST_F(Sobre, SemVersaoNovaNadaEOferecido)
{
    TSobreView sobre;
    EXPECT_EQ(sobre.windowTitle(), QStringLiteral("Sobre"));
    EXPECT_FALSE(sobre.Verificado);
    EXPECT_FALSE(sobre.btnAtualizar->isEnabled());
    EXPECT_TRUE(sobre.LabelVersaoDisponivel->isHidden());
    EXPECT_EQ(sobre.btnAtualizar->Caption(), QStringLiteral("Atualizar Sistema"));
    sobre.FormActivate();
    EsperaProcura(sobre);
    EXPECT_TRUE(sobre.Verificado);
    EXPECT_FALSE(sobre.btnAtualizar->isEnabled());
    EXPECT_TRUE(sobre.LabelVersaoDisponivel->isHidden());
    // No dialog may have been recorded up to here; the link opened below is the first entry.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << "a procura nunca falha à vista";

    sobre.LabelSiteClick();
    // The scripted dialogs record the link instead of opening it, with its address kept in
    // Inicial.
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::AbreLink);
    EXPECT_EQ(dialogos.Ultimo().Inicial, QStringLiteral("https://www.velmarde.com.br"));
    EXPECT_EQ(sobre.LabelSite->text(), QStringLiteral("Para mais informações acesse: www.velmarde.com.br"));
}

// A janela diz o que a procura achou: versão nova, nada de novo (nada a
// mostrar) ou o serviço que não respondeu (a procura não foi feita).
TEST_F(Sobre, ServicoQueNaoRespondeNaoPareceSemVersaoNova)
{
    // The order of the rows matters: the published package and the written configuration last
    // until the end of the test, so the case without network has to come last. It also publishes a
    // version, which shows that a failed search offers nothing even when there is something new.
    const struct {
        const char* caso;
        bool publica, semRede;
        const char* aviso; // "" = nada à vista
        bool oferece;
    } casos[] = {
        {"sem versão nova", false, false, "", false},
        {"versão nova", true, false, "Uma nova versão está disponível", true},
        {"sem rede", true, true,
         "Não foi possível consultar o serviço da Velmarde.\n"
         "Confira a conexão com a internet e abra esta janela de novo.",
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.publica) PublicaVersaoNova();
        if (c.semRede) GravaConfigIni({{QStringLiteral("Api Endereco"), QStringLiteral("https://127.0.0.1:1")}});
        // A new window for each case, because a window searches only once per display.
        TSobreView sobre;
        sobre.FormActivate();
        EsperaProcura(sobre);
        EXPECT_EQ(sobre.btnAtualizar->isEnabled(), c.oferece);
        // An empty text in the table means the label must be hidden; a non-empty one means it must
        // be visible, and its text is then compared.
        EXPECT_EQ(!sobre.LabelVersaoDisponivel->isHidden(), *c.aviso != 0);
        if (*c.aviso) {
            EXPECT_EQ(sobre.LabelVersaoDisponivel->text(), QString::fromUtf8(c.aviso));
        }
        EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    }
}

// Counts the requests at the server instead of looking at window state, so a repeated search would
// be noticed even if it gave the same answer.
TEST_F(Sobre, ProcuraUmaVezPorExibicao)
{
    PublicaVersaoNova();
    {
        TSobreView sobre;
        sobre.FormActivate();
        sobre.FormActivate(); // ativada de novo: não repete
        EsperaProcura(sobre);
        EXPECT_EQ(Verificacoes(), 1);
        EXPECT_TRUE(sobre.btnAtualizar->isEnabled());
        EXPECT_FALSE(sobre.LabelVersaoDisponivel->isHidden());
    }
    // Outra exibição procura de novo (pela janela de verdade).
    AoAbrirJanelaModal([](QWidget* janela) {
        // Runs inside exec: pending events are handled first, so the activation takes effect, and
        // then the window is closed so that exec can return.
        QCoreApplication::processEvents();
        janela->close();
    });
    TSobreView outra;
    outra.exec();
    // Verificado is already set although the answer may still be on its way, which is why the wait
    // comes only afterwards.
    EXPECT_TRUE(outra.Verificado);
    EsperaProcura(outra);
    // The server counter is cumulative: one search from the first window plus one from this one.
    EXPECT_EQ(Verificacoes(), 2);
}

// Sem rede (um serviço que aceita a conexão e não responde), a janela abre e
// atende já: a procura roda fora da thread da janela e diz, enquanto isso,
// que está procurando; a resposta vem dentro do prazo do cliente do serviço.
TEST_F(Sobre, ServicoMudoNaoPrendeAJanela)
{
    // Has to be open before the configuration is written, because its address goes into it.
    TPortaMuda muda;
    ASSERT_TRUE(muda.Ok());
    GravaConfigIni({{QStringLiteral("Api Endereco"), muda.Url()}});
    QThread* threadDaProcura = nullptr;
    // Replaces the hook from the fixture, so the executable path has to be set again here. It also
    // captures a local variable, which is why the search must have finished before the test ends.
    TSobreView::AjustaApi = [this, &threadDaProcura](TQuorApi& api) {
        api.CaminhoExecutavel = executavel;
        threadDaProcura = QThread::currentThread();
    };
    TSobreView sobre;
    QElapsedTimer relogio;
    relogio.start();
    // A negative value means the queued entry has not run yet; it is also the condition of the
    // loop below.
    qint64 atendeuEm = -1;
    // Uma entrada qualquer na fila logo atrás da abertura: a janela a atende
    // enquanto o serviço não responde.
    QTimer::singleShot(0, &sobre, [&] { atendeuEm = relogio.elapsed(); });
    // The clock is already running, so any time spent blocked inside this call shows up in the
    // measured value.
    sobre.FormActivate();
    QElapsedTimer fila;
    // Only limits the loop to 10 seconds, so that a stuck queue ends in a failed check and not in
    // an endless wait.
    fila.start();
    while (atendeuEm < 0 && fila.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Needed together with the next check: if the entry never ran, the value would still be -1 and
    // would pass as being under 1000.
    EXPECT_GE(atendeuEm, 0);
    EXPECT_LT(atendeuEm, 1000) << "a janela ficou presa esperando o serviço";
    EsperaProcura(sobre);
    EXPECT_NE(threadDaProcura, nullptr);
    // The hook runs where the search runs, so the thread it noted must differ from the one that
    // owns the application object.
    EXPECT_NE(threadDaProcura, QCoreApplication::instance()->thread()) << "a procura rodou na thread da janela";
    EXPECT_EQ(sobre.LabelVersaoDisponivel->text(),
              QStringLiteral("Não foi possível consultar o serviço da Velmarde.\n"
                             "Confira a conexão com a internet e abra esta janela de novo."));
    EXPECT_FALSE(sobre.btnAtualizar->isEnabled());
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// The search has already asked for the hash by the time the question appears; what refusing must
// prevent is the download and the replacement of the file.
TEST_F(Sobre, RecusarAConfirmacaoNaoBaixaNada)
{
    PublicaVersaoNova();
    TSobreView sobre;
    sobre.FormActivate();
    EsperaProcura(sobre);
    // The answer has to be queued before the click, since the question is asked inside it.
    dialogos.RespondeConfirma(false);
    sobre.btnAtualizarClick();
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Atualizar o sistema"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Existe uma versão nova do sistema.\r\n"
                                                      "Ele será fechado e reaberto automaticamente ao final.\r\n"
                                                      "Confirme que não há venda ou lançamento em andamento.\r\n\r\n"
                                                      "Atualizar agora?"));
    EXPECT_EQ(servidor.Contagem(QByteArrayLiteral("/api/download/") + TQuorApi::PacoteSistema().toUtf8()), 0);
    EXPECT_FALSE(sobre.Atualizou);
    EXPECT_EQ(pasta.Le(QStringLiteral("balvex-teste")), "programa velho");
}

// The published hash matches neither the installed program nor the package. The update is
// therefore offered, and the failure only appears once the package has been downloaded and
// checked.
TEST_F(Sobre, AtualizacaoQueFalhaAvisaEAJanelaFica)
{
    // Hash publicado que não confere com o pacote: o download é recusado.
    servidor.Publica(TQuorApi::PacoteSistema(), "pacote", TServidorFalso::Sha1("outro"));
    TSobreView sobre;
    sobre.FormActivate();
    EsperaProcura(sobre);
    ASSERT_TRUE(sobre.btnAtualizar->isEnabled());
    dialogos.RespondeConfirma(true);
    sobre.btnAtualizarClick();
    EXPECT_FALSE(sobre.Atualizou);
    // Zero is the result of a dialog that was not accepted, so the caller does not take the update
    // as done.
    EXPECT_EQ(sobre.result(), 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Não foi possível atualizar o sistema agora.\r\n"
                                             "Verifique a conexão e se a pasta do sistema não é protegida pelo Windows."});
    // The title ends with a source line number, so only the fixed beginning is compared.
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TSobreView - btnAtualizarClick: Linha: ")));
    EXPECT_EQ(pasta.Le(QStringLiteral("balvex-teste")), "programa velho");
}

// Covers the whole path: the package is found, confirmed, downloaded and installed, and the window
// then closes as accepted.
TEST_F(Sobre, AtualizacaoInstaladaMarcaERecarregaAsTabelas)
{
    PublicaVersaoNova();
    // Any real date works here; it only has to differ from zero, so that the zero checked later
    // can come from the update alone.
    Config->SetUltimaVerificacaoTabelas(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    TSobreView sobre;
    sobre.FormActivate();
    EsperaProcura(sobre);
    dialogos.RespondeConfirma(true);
    sobre.btnAtualizarClick();
    EXPECT_TRUE(sobre.Atualizou);
    EXPECT_EQ(sobre.result(), int(QDialog::Accepted));
    // Zero days is the cleared date, as if the tables had never been checked, which leads to them
    // being loaded again.
    EXPECT_EQ(TConfig::DataParaDias(Config->GetUltimaVerificacaoTabelas()), 0);
    EXPECT_EQ(pasta.Le(QStringLiteral("balvex-teste")), "programa novo");
    EXPECT_EQ(dialogos.Mensagens(), QStringList());
}

// Ties the notes to the program version: raising the version without adding its notes at the top
// makes this fail. The table in the first test has to gain the same row.
TEST_F(Novidades, NotasTerminamNaVersaoDoSistema)
{
    tela->Iniciar();
    ASSERT_GT(Arvore()->topLevelItemCount(), 0);
    EXPECT_TRUE(Arvore()->topLevelItem(0)->text(0).contains(Tools->VersaoSistema()))
        << Arvore()->topLevelItem(0)->text(0).toStdString() << " / " << Tools->VersaoSistema().toStdString();
}

}  // namespace novidades_test
