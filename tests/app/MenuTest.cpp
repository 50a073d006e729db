// Menu principal: a árvore com as legendas, os itens habilitados pelo login,
// pelas permissões e pelos modelos ligados, as telas que cada item abre e os
// tratadores com perguntas e avisos (último erro, restauração, reinício,
// suporte, gerador de chaves, exportação para a balança e atualização).
#include "app/view.sobre.h"
#include "data/QuorApi.h"
#include "tests/app/JanelaMenuTeste.h"
#include "tests/support/ServidorFalso.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace menu_test {

namespace {

using Menu = JanelaMenuTeste;

// The two support tests below type this into the prompt to get past the password check; another
// text ends in the invalid-password notice.
const QString SenhaSuporte = QStringLiteral("8085617");

// Itens de um menu (sem os separadores), como "nome=legenda".
QStringList Itens(QMenu* menu)
{
    // Separators stay in the list as "-", so a comparison also fails when a separator is moved,
    // lost or added.
    QStringList r;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            r << QStringLiteral("-");
        } else {
            // Name and caption are joined in one entry, so a single list comparison covers the
            // order, the object name and the caption with its shortcut mark.
            r << a->objectName() + QLatin1Char('=') + a->text();
        }
    }
    return r;
}

} // namespace

// The lists are compared whole, so a missing, extra or moved item fails as surely as a wrong
// caption. Hidden items count too, because actions() returns them regardless of visibility; the
// result therefore does not depend on login, permissions or fiscal models.
TEST_F(Menu, ArvoreELegendas)
{
    QMenuBar* barra = janela->menuBar();
    EXPECT_EQ(barra->objectName(), QStringLiteral("MenuPrincipal"));
    QStringList menus;
    // The submenu is read straight through menu(), so an action on the bar must own one; a plain
    // action placed there has none to read.
    for (QAction* a : barra->actions()) menus << a->menu()->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(menus, (QStringList{"MenuSistema=&Sistema", "MenuCadastros=&Cadastros", "MenuFinanceiro=&Financeiro",
                                  "MenuFiscal=F&iscal", "MenuOutros=O&utros", "MenuSobre=S&obre"}));
    EXPECT_EQ(Itens(janela->MenuSistema),
              (QStringList{"MenuLogin=Log&in - Enter", "MenuLogout=Log&out - Esc", "-", "MenuUltimoErro=Último &Erro",
                           "MenuConfig=&Configurações", "MenuAuditoria=&Auditoria",
                           "MenuRestaurarBackup=Restaurar &Backup", "-", "MenuReiniciar=&Reiniciar",
                           "MenuLoginSuporte=Login S&uporte", "MenuLogoutSuporte=Logout &Suporte"}));
    EXPECT_EQ(Itens(janela->MenuCadastros),
              (QStringList{"MenuUsuarios=&Usuários", "MenuProdutos=Produtos - F1", "MenuProdutoGrupo=&Grupos de Produtos",
                           "MenuClientes=Clientes - F2", "MenuFornecedor=&Fornecedor",
                           "MenuDespesaGrupo=Grupos de &Despesas", "MenuVendedores=&Vendedores",
                           "MenuImportarEstoqueXML=Importar estoque pelo XML"}));
    EXPECT_EQ(Itens(janela->MenuFinanceiro),
              (QStringList{"MenuCaixa=Caixa - Enter", "MenuVendas=Vendas - F3", "MenuDespesas=Despesas - F4",
                           "MenuBalanco=Balanço - F5", "MenuContasPagar=Contas a Pagar - F6"}));
    EXPECT_EQ(Itens(janela->MenuFiscal),
              (QStringList{"MenuNFC=NFC - F7", "MenuNFe=NFe - F8", "MenuMDF=MDFe - F9", "MenuCTE=CTe - F10",
                           "MenuCTEOS=CTe OS - F11", "-", "MenuDfe=&Utilidades DANFE", "MenuTrib=&Regras Fiscais",
                           "MenuRelatorioEnvioXML=Relatório de Envio de &XML", "MenuGerarChave=&Gerador de Chaves"}));
    // Itens() carries names and captions but no tooltip, hence the separate check.
    EXPECT_EQ(janela->MenuGerarChave->toolTip(),
              QStringLiteral("Cria a numeração de uma NF que existe na SEFAZ e não tem XML"));
    EXPECT_EQ(Itens(janela->MenuOutros),
              (QStringList{"MenuEtiquetas=&Etiquetas", "MenuRelatorios=Relatórios",
                           "MenuExportBalanca=Exportar produtos para balança", "MenuPedido=Pedido",
                           "MenuOrcamento=Orçamento", "MenuMesas=Mesas"}));
    EXPECT_EQ(Itens(janela->MenuSobre), (QStringList{"MenuNovidades=&Novidades", "MenuAtualizar=&Atualizar"}));
}

// One window goes through four states in order: logged out, logged out with one fiscal model on,
// logged in as user 1, and logged in as user 5. The states build on one another: the model
// switched on in the second is still on in the third, where it decides which fiscal items are
// expected to be enabled.
TEST_F(Menu, HabilitadosPeloLoginPermissoesEModelos)
{
    // Deslogado: só os itens de sempre, o login e o suporte.
    const QList<QAction*> sempre = {janela->MenuUltimoErro, janela->MenuConfig, janela->MenuRestaurarBackup,
                                    janela->MenuReiniciar, janela->MenuLoginSuporte, janela->MenuNovidades,
                                    janela->MenuAtualizar, janela->MenuLogin};
    // Gathered once and reused after the login. MenuLogoutSuporte is left out, so neither loop
    // over this list says anything about that item.
    QList<QAction*> todos;
    for (QMenu* m : {janela->MenuSistema, janela->MenuCadastros, janela->MenuFinanceiro, janela->MenuFiscal,
                     janela->MenuOutros, janela->MenuSobre}) {
        for (QAction* a : m->actions()) {
            if (!a->isSeparator() && a != janela->MenuLogoutSuporte) todos << a;
        }
    }
    // The check works both ways: an item in the list must be enabled, and one outside it must be
    // disabled. MenuLogin belongs to the list at this stage, then becomes the exception once
    // somebody is logged in.
    for (QAction* a : todos) EXPECT_EQ(a->isEnabled(), sempre.contains(a)) << a->objectName().toStdString();

    // Só a NFC-e ligada: o item da NFC-e e o gerador de chaves aparecem.
    Config->SetNFAtiva65(true);
    // The flag changes with the window already built, so the refresh is called by hand.
    // ItensQueAbremTelas sets its flags before Entra() and needs no such call.
    janela->AtualizaMenusFiscais();
    struct Caso {
        QAction* item;
        bool visivel;
    };
    const Caso fiscais[] = {{janela->MenuNFC, true},  {janela->MenuGerarChave, true}, {janela->MenuNFe, false},
                            {janela->MenuCTE, false}, {janela->MenuCTEOS, false},     {janela->MenuMDF, false}};
    // Visibility and enabled state are checked apart, because they follow different rules: the
    // model decides whether the item shows, the login whether it can be used. MenuNFC is thus
    // visible and still disabled here.
    for (const Caso& c : fiscais) {
        EXPECT_EQ(c.item->isVisible(), c.visivel) << c.item->objectName().toStdString();
        EXPECT_FALSE(c.item->isEnabled()) << "deslogado: " << c.item->objectName().toStdString();
    }

    // O gerente (usuário 1) pode tudo.
    Entra();
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
    EXPECT_FALSE(janela->MenuLogin->isEnabled());
    for (QAction* a : todos) {
        // Being hidden counts against an item only when it is one of the four fiscal items listed.
        // MenuNFe is hidden and in the list, so false is expected; MenuNFC is visible, so true; an
        // item hidden for some other reason would still be expected enabled.
        const bool esperado = a != janela->MenuLogin &&
                              (a->isVisible() || !QList<QAction*>{janela->MenuNFe, janela->MenuCTE, janela->MenuCTEOS,
                                                                  janela->MenuMDF}
                                                      .contains(a));
        EXPECT_EQ(a->isEnabled(), esperado) << a->objectName().toStdString();
    }

    // Usuário sem as permissões 0, 1 e 2.
    janela->AtualizaLogin(false);
    // Lets the events left by the logout run before the next user enters.
    Processa();
    // The row must exist before Entra(), since the item states are read right after it. Permission
    // 2 gets a row with ATIVO false, while 0 and 1 get no row here, so an inactive permission and
    // one without a row are both meant to block.
    banco.Executa("INSERT INTO PERMISSOES (ID_USUARIO, PERMISSAO, ATIVO) VALUES (5, 2, FALSE)");
    Entra(5, QStringLiteral("JOAO"));
    EXPECT_FALSE(janela->MenuUsuarios->isEnabled());
    EXPECT_FALSE(janela->MenuAuditoria->isEnabled());
    EXPECT_FALSE(janela->MenuBalanco->isEnabled());
    // The counterpart of the three checks above: lacking those permissions must not disable the
    // rest of the menu.
    EXPECT_TRUE(janela->MenuVendas->isEnabled());

    // O item desabilitado não abre nada.
    Clica(janela->MenuBalanco);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);
}

TEST_F(Menu, ItensQueAbremTelas)
{
    // The previous test shows that NF-e, CT-e, CT-e OS and MDF-e items stay disabled while their
    // model is off, and that a disabled item opens nothing. The models are therefore switched on
    // before the login, or those rows would fail.
    Config->SetNFAtiva55(true);
    Config->SetNFAtiva65(true);
    Config->SetNFAtiva57(true);
    Config->SetNFAtiva58(true);
    Config->SetNFAtiva67(true);
    Entra();
    struct Caso {
        QAction* item;
        TTelaId tela;
        // True for the items that overwrite the return screen, false for those that must leave it
        // as they found it.
        bool volta2; // TelaVoltar := Inicio antes
    };
    const Caso casos[] = {
        {janela->MenuUsuarios, TTelaId::Usuarios, false},       {janela->MenuProdutos, TTelaId::Produtos, false},
        {janela->MenuProdutoGrupo, TTelaId::ProdutoGrupos, false},  {janela->MenuClientes, TTelaId::Clientes, false},
        {janela->MenuFornecedor, TTelaId::Fornecedores, false},     {janela->MenuDespesaGrupo, TTelaId::DespesaGrupos, false},
        {janela->MenuVendedores, TTelaId::Vendedores, false},    {janela->MenuImportarEstoqueXML, TTelaId::EntradasXml, false},
        {janela->MenuCaixa, TTelaId::Caixa, false},         {janela->MenuVendas, TTelaId::Vendas, true},
        {janela->MenuDespesas, TTelaId::Despesas, true},       {janela->MenuBalanco, TTelaId::Balanco, false},
        {janela->MenuContasPagar, TTelaId::ContasPagar, false},   {janela->MenuNFC, TTelaId::NFCe, true},
        {janela->MenuNFe, TTelaId::NFe, true},            {janela->MenuMDF, TTelaId::MDFe, true},
        {janela->MenuCTE, TTelaId::CTe, true},            {janela->MenuCTEOS, TTelaId::CTeOS, true},
        {janela->MenuDfe, TTelaId::DFeDistribuicao, false},           {janela->MenuTrib, TTelaId::RegrasFiscais, false},
        {janela->MenuRelatorioEnvioXML, TTelaId::RelatorioEnvioXml, false}, {janela->MenuAuditoria, TTelaId::Auditoria, false},
        {janela->MenuEtiquetas, TTelaId::Etiquetas, false},     {janela->MenuRelatorios, TTelaId::Relatorios, false},
        {janela->MenuPedido, TTelaId::Pedidos, true},         {janela->MenuOrcamento, TTelaId::Orcamentos, true},
        {janela->MenuMesas, TTelaId::Mesas, true},
        {janela->MenuNovidades, TTelaId::Novidades, false},
    };
    for (const Caso& c : casos) {
        // Set again in each round to a value other than Inicio; otherwise an item that leaves the
        // field alone would look the same as one that writes Inicio. With Caixa as the start,
        // MenuVendas must turn it into Inicio and MenuProdutos must keep Caixa.
        janela->TelaVoltar = TTelaId::Caixa;
        Clica(c.item);
        EXPECT_EQ(janela->TelaAtual, c.tela) << c.item->objectName().toStdString();
        EXPECT_EQ(janela->TelaVoltar, c.volta2 ? TTelaId::Inicio : TTelaId::Caixa) << c.item->objectName().toStdString();
        // TelaAtual is what the window says it shows; this looks at the frame it really holds. The
        // cast gives null for an absent frame or one of another type, and the ASSERT stops the
        // test before the pointer is used.
        auto* tela = dynamic_cast<TTelaFalsa*>(janela->FrameAtual.data());
        ASSERT_NE(tela, nullptr) << c.item->objectName().toStdString();
        EXPECT_EQ(tela->Tela, c.tela);
    }
    // Checked once after the loop, so a question or notice raised by any of the items above makes
    // it fail.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

// The login item is followed through a whole cycle. Opening the login screen is enough to disable
// it, entering keeps it disabled, and the logout enables it again while disabling MenuLogout and
// leaving no screen open.
TEST_F(Menu, LoginELogout)
{
    Clica(janela->MenuLogin);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Login);
    EXPECT_FALSE(janela->MenuLogin->isEnabled()) << "desabilitado até o próximo logout";
    Entra();
    EXPECT_FALSE(janela->MenuLogin->isEnabled());
    Clica(janela->MenuLogout);
    EXPECT_FALSE(janela->Logado);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
    EXPECT_TRUE(janela->MenuLogin->isEnabled());
    EXPECT_FALSE(janela->MenuLogout->isEnabled());
}

TEST_F(Menu, UltimoErro)
{
    // The second case holds nothing but spaces, tabs and line breaks and must be treated like an
    // empty error. The third shows that a real message is kept as it is, inner \r included, behind
    // the "Último erro:\r" heading.
    const struct {
        QString ultimo, texto;
    } casos[] = {
        {QString(), QStringLiteral("Não há erros no momento!")},
        {QStringLiteral(" \r\n\t "), QStringLiteral("Não há erros no momento!")},
        {QStringLiteral("Erro ao conectar no banco!\rErro: recusado"),
         QStringLiteral("Último erro:\rErro ao conectar no banco!\rErro: recusado")},
    };
    for (const auto& c : casos) {
        // Clears the dialogs of the previous case, so the count of one below refers to this click
        // alone.
        dialogos.Limpa();
        janela->UltimoErro = c.ultimo;
        Clica(janela->MenuUltimoErro);
        ASSERT_EQ(dialogos.Dialogos().size(), 1);
        EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
        EXPECT_EQ(dialogos.Ultimo().Texto, c.texto);
        // The title is compared up to "Linha: "; what comes after it is left unchecked.
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPrincipalView - MenuUltimoErroClick: Linha: ")));
    }
}

// An existing DBR.fdb must be refused as soon as the folder is known, ahead of the confirmation.
// The number and the order of the dialogs prove it: file, folder, notice, and no question.
TEST_F(Menu, RestaurarRecusaDBRExistenteAntesDePerguntar)
{
    const QString backup = pasta.Arquivo(QStringLiteral("bkp/2026.01.02_10.00.00.fbk"));
    pasta.Grava(QStringLiteral("bkp/2026.01.02_10.00.00.fbk"), "backup");
    pasta.Grava(QStringLiteral("destino/DBR.fdb"), "banco que já existe");
    const QString destino = pasta.Arquivo(QStringLiteral("destino"));

    // Cancelar o arquivo ou a pasta não faz nada.
    dialogos.Cancela(TTipoDialogo::AbreArquivo);
    Clica(janela->MenuRestaurarBackup);
    // This time the file is chosen and the folder is cancelled, so the second way out is covered
    // as well. The pickers that did open are not counted by Mensagens(), which is why the list is
    // still empty.
    dialogos.RespondeAbreArquivo(backup).Cancela(TTipoDialogo::SelecionaPasta);
    Clica(janela->MenuRestaurarBackup);
    EXPECT_EQ(dialogos.Mensagens(), QStringList());

    dialogos.Limpa();
    dialogos.RespondeAbreArquivo(backup).RespondePasta(destino);
    Clica(janela->MenuRestaurarBackup);
    // Limpa() came just before, so the three are the two pickers and the notice. The indexed reads
    // below depend on this size, hence ASSERT.
    ASSERT_EQ(dialogos.Dialogos().size(), 3);
    EXPECT_EQ(dialogos.Dialogos()[0].Titulo, QStringLiteral("Escolha o arquivo de backup..."));
    EXPECT_EQ(dialogos.Dialogos()[0].Filtro, QStringLiteral("Backup Firebird|*.fbk"));
    EXPECT_EQ(dialogos.Dialogos()[1].Titulo, QStringLiteral("Escolha a pasta para o banco restaurado (DBR.fdb)..."));
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Já existe um arquivo \"DBR.fdb\" na pasta escolhida!\r"
                                                      "Mova ou apague esse arquivo, ou escolha outra pasta."));
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPrincipalView - MenuRestaurarBackupClick: Linha: ")));
    // The content is compared, not just the existence, since a file that was replaced would exist
    // too.
    EXPECT_EQ(pasta.Le(QStringLiteral("destino/DBR.fdb")), "banco que já existe");

    // Pasta livre: a pergunta traz os dois caminhos; Não termina sem nada.
    dialogos.Limpa();
    const QString livre = pasta.Arquivo(QStringLiteral("livre"));
    // The folder has to exist but be empty: the absence of DBR.fdb is what lets the handler go on
    // to the question.
    QDir().mkpath(livre);
    dialogos.RespondeAbreArquivo(backup).RespondePasta(livre).RespondeConfirma(false);
    Clica(janela->MenuRestaurarBackup);
    // Again three dialogs, but the last one is now the question instead of the notice.
    ASSERT_EQ(dialogos.Dialogos().size(), 3);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Confirma);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Restaurar Backup..."));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Restaurar o backup:\r") + backup +
                                           QStringLiteral("\r\rpara o arquivo:\r") + livre +
                                           QStringLiteral("/DBR.fdb?"));
    // After a No the progress panel must not have been left showing, and no database file may have
    // been created.
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    EXPECT_FALSE(QFileInfo::exists(livre + QStringLiteral("/DBR.fdb")));
}

TEST_F(Menu, RestaurarComSimRodaARestauracaoAtrasDoPainel)
{
    // Um ".fbk" que não é backup: a restauração falha e avisa, e o painel some.
    pasta.Grava(QStringLiteral("bkp/estragado.fbk"), "isto não é um backup");
    const QString livre = pasta.Arquivo(QStringLiteral("livre"));
    QDir().mkpath(livre);
    dialogos.RespondeAbreArquivo(pasta.Arquivo(QStringLiteral("bkp/estragado.fbk")))
        .RespondePasta(livre)
        .RespondeConfirma(true);
    // Triggered directly so the state can be seen while the restore is still pending: the panel is
    // up and the window is disabled. The events that finish the job are handled in the loop below.
    janela->MenuRestaurarBackup->trigger();
    EXPECT_FALSE(janela->PanelCarregando->isHidden());
    EXPECT_FALSE(janela->isEnabled());
    QElapsedTimer t;
    t.start();
    // Events are pumped in slices of up to 20 ms because the end of the restore reaches the window
    // through the event loop. The 60-second limit turns a restore that does not end into a failed
    // ASSERT instead of a test that hangs.
    while (!janela->PanelCarregando->isHidden() && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(janela->PanelCarregando->isHidden()) << "o painel não sumiu no fim da restauração";
    EXPECT_TRUE(janela->isEnabled());
    ASSERT_EQ(dialogos.Erros().size(), 1);
    // Just the opening line of the message is fixed; the details after it depend on how the
    // restore failed.
    EXPECT_TRUE(dialogos.Erros()[0].startsWith(QStringLiteral("Erro ao restaurar o backup!\r"))) << dialogos.Erros()[0].toStdString();
    // Lets the events left behind by the restore run before the fixture is taken down.
    Processa();
}

TEST_F(Menu, Reiniciar)
{
    dialogos.RespondeConfirma(false);
    Clica(janela->MenuReiniciar);
    // A No must not record a restart. The wording is checked after this, as the question has been
    // shown by then.
    EXPECT_TRUE(reinicios.isEmpty());
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Reiniciar o Sistema"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("O sistema vai fechar e abrir de novo.\r\n"
                                                      "Confirme que não há venda ou lançamento em andamento.\r\n\r\n"
                                                      "Reiniciar agora?"));
    dialogos.RespondeConfirma(true);
    Clica(janela->MenuReiniciar);
    // Both effects are required after a Yes: exactly one restart recorded, and the running program
    // told to end.
    EXPECT_EQ(reinicios.size(), 1);
    EXPECT_TRUE(terminou);
}

TEST_F(Menu, SuporteAbertoMostraOTempoQueFalta)
{
    QDateTime agora(QDate(2026, 3, 2), QTime(9, 0, 0));
    // The support clock is replaced by one that stands still, so the remaining time is exact. The
    // lambda holds a reference to the local variable, which is why the clock must be put back
    // before the test returns.
    DefineRelogioSuporte([&agora] { return agora; });
    // 125 seconds are 2 minutes and 5 seconds, shown as "2:05"; the value was picked so that the
    // seconds need their leading zero.
    SuporteLiberadoAte = agora.addSecs(125);
    Clica(janela->MenuLoginSuporte);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"A janela do suporte já está aberta — faltam 2:05."});
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TPrincipalView - MenuLoginSuporteClick: Linha: ")));

    // Fechar a janela do suporte troca os itens na hora.
    janela->MenuLogoutSuporte->setVisible(true);
    janela->MenuLoginSuporte->setVisible(false);
    janela->MenuLogoutSuporteClick();
    EXPECT_EQ(SegundosSuporte(), 0);
    EXPECT_TRUE(janela->MenuLoginSuporte->isVisible());
    EXPECT_FALSE(janela->MenuLogoutSuporte->isVisible());

    // Senha certa: sempre 7 minutos, e os itens trocam.
    dialogos.Limpa();
    dialogos.RespondeTexto(SenhaSuporte);
    Clica(janela->MenuLoginSuporte);
    // The password prompt and the success message, in that order; Ultimo() below is therefore the
    // message.
    ASSERT_EQ(dialogos.Dialogos().size(), 2);
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Suporte liberado por 7 minuto(s)."));
    EXPECT_FALSE(janela->MenuLoginSuporte->isVisible());
    EXPECT_TRUE(janela->MenuLogoutSuporte->isVisible());
    DefineRelogioSuporte(nullptr);
}

// Entra() is not called: the settings depend on the support password and not on a user being
// logged in.
TEST_F(Menu, ConfiguracoesPedemASenhaDoSuporte)
{
    dialogos.RespondeTexto(QStringLiteral("000"));
    Clica(janela->MenuConfig);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Nenhuma);
    EXPECT_EQ(dialogos.Avisos(), QStringList{"Senha do suporte inválida!"});

    dialogos.RespondeTexto(SenhaSuporte);
    Clica(janela->MenuConfig);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Configuracoes);
    // Dentro da janela do suporte não pergunta de novo.
    janela->AbreTela(TTelaId::Nenhuma);
    Processa();
    // No answer is queued for this click. It has to succeed through the support window that the
    // right password opened a moment ago.
    Clica(janela->MenuConfig);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Configuracoes);
}

TEST_F(Menu, GeradorDeChavesAbreAListaDoModelo)
{
    Config->SetNFAtiva55(true);
    Entra();
    // A janela vem com o gerador de verdade (janela modal); sem ele a função avisa.
    ASSERT_TRUE(janela->GeradorChaves);
    // An empty function stands for a window without a generator; the handler must test for that
    // before calling, give one notice and stay on the current screen.
    janela->GeradorChaves = nullptr;
    Clica(janela->MenuGerarChave);
    ASSERT_EQ(dialogos.Avisos().size(), 1) << "sem o gerador a função avisa";
    EXPECT_EQ(janela->TelaAtual, TTelaId::Inicio);

    struct Caso {
        int id, modelo;
        TTelaId tela;
    };
    // The generator returns true in each case, so the id and the model alone decide what follows:
    // 65 leads to NFCe, 55 to NFe, and id 0 means there is nothing to open even though the model
    // is filled in.
    const Caso casos[] = {{7, 65, TTelaId::NFCe}, {8, 55, TTelaId::NFe}, {0, 55, TTelaId::Inicio}};
    for (const Caso& c : casos) {
        // Back to Inicio in each round, because the id 0 case expects to find that screen
        // untouched and would otherwise see the list opened by the round before it.
        janela->AbreTela(TTelaId::Inicio);
        Processa();
        janela->TelaVoltar = TTelaId::Caixa;
        // The function holds a reference to the current case, so it is replaced in each round and
        // called within that same round.
        janela->GeradorChaves = [&c](int& id, int& modelo) {
            id = c.id;
            modelo = c.modelo;
            return true;
        };
        Clica(janela->MenuGerarChave);
        EXPECT_EQ(janela->TelaAtual, c.tela) << c.id;
        // The return screen is written just when a list opens. With id 7 or 8 Caixa becomes
        // Inicio; with id 0 it stays Caixa.
        EXPECT_EQ(janela->TelaVoltar, c.id ? TTelaId::Inicio : TTelaId::Caixa) << c.id;
    }
}

TEST_F(Menu, ExportacaoParaBalanca)
{
    Entra();
    int chamadas = 0;
    bool resultado = true;
    bool falha = false;
    // Replaces the real export. The flags outside steer it through its three endings: returning
    // true, returning false, and throwing. The path and the quantity go back to the handler
    // through the reference parameters.
    janela->GeraArquivoBalanca = [&](QString& arquivo, int& quantidade) {
        ++chamadas;
        // Checked from inside the export, because the click has already hidden the panel again by
        // the time it returns.
        EXPECT_FALSE(janela->PanelCarregando->isHidden()) << "o painel aparece durante a exportação";
        if (falha) throw EQuor(QStringLiteral("Erro ao gerar o arquivo da balança!"));
        arquivo = QStringLiteral("/prog/ToledoMGV5/TXITENS.TXT");
        quantidade = 3;
        return resultado;
    };
    dialogos.RespondeConfirma(false);
    Clica(janela->MenuExportBalanca);
    // The question comes before the export, so a No must leave the counter at zero.
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Exportar produtos para a balança"));
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("Gerar o arquivo com todos os produtos marcados como balança?\r\n"
                                                      "O arquivo gerado antes será substituído."));

    dialogos.RespondeConfirma(true);
    Clica(janela->MenuExportBalanca);
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Sucesso);
    // The 3 and the path come from the values filled in by the replacement function, which shows
    // that the handler reports what the export returned.
    EXPECT_EQ(dialogos.Ultimo().Texto, QStringLiteral("3 produto(s) exportados para:\r\n/prog/ToledoMGV5/TXITENS.TXT"));

    // Falhou (o aviso é da exportação): painel escondido e nenhuma mensagem de sucesso.
    dialogos.Limpa();
    // The path and the quantity are still filled in when the export returns false; the handler has
    // to go by the return value and not by those two.
    resultado = false;
    dialogos.RespondeConfirma(true);
    Clica(janela->MenuExportBalanca);
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    EXPECT_EQ(dialogos.Mensagens(), QStringList());

    // Levantou: painel escondido e o erro vai para o tratador de erros inesperados.
    dialogos.Limpa();
    // The exception leaves the export halfway, so hiding the panel cannot depend on reaching the
    // code after the call.
    falha = true;
    dialogos.RespondeConfirma(true);
    Clica(janela->MenuExportBalanca);
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros()[0].startsWith(QStringLiteral("Erro Inesperado: Erro ao gerar o arquivo da balança!")));
}

TEST_F(Menu, AtualizarFechadoSemAtualizarNaoReinicia)
{
    // Set up before the click and kept alive until the end of the test, so the update window has a
    // local server to talk to.
    TServidorFalso servidor;
    ASSERT_TRUE(servidor.Ok()) << servidor.Erro().toStdString();
    servidor.ConfiguraPrograma();
    bool abriu = false;
    // Registered before the click, because a modal window keeps the click from returning until it
    // is closed. The callback records whether it is a TSobreView and closes it at once.
    AoAbrirJanelaModal([&](QWidget* janelaModal) {
        abriu = dynamic_cast<TSobreView*>(janelaModal) != nullptr;
        janelaModal->close();
    });
    Clica(janela->MenuAtualizar);
    EXPECT_TRUE(abriu);
    // Closing the window without an update must neither record a restart nor end the program.
    EXPECT_TRUE(reinicios.isEmpty());
    EXPECT_FALSE(terminou);
}

}  // namespace menu_test
