// Um dia no balcão pelo teclado, como o caixa faz: a janela principal de
// verdade, o banco embarcado, a autorizadora falsa e nenhuma impressora.
// Login na tela de login, abertura do caixa, três vendas (código de barras,
// quantidade com "*", dinheiro e cartão) com a NFC-e autorizada e o DANFCe
// salvo em PDF na pasta dos DANFCe, a tentativa de excluir uma venda com a
// NFC-e autorizada (recusada) e o fechamento do caixa. Só teclas no controle
// com foco; as perguntas e avisos pelo apresentador roteirizado; as janelas
// modais (abertura do caixa, busca do vendedor) também pelo teclado.
#include "data/QuorCore.h"
#include "app/QuorTelas.h"
#include "app/view.principal.h"
#include "pos/view.caixa_fechar_venda.h"
#include "pos/view.venda.h"
#include "data/QuorDB.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "masterdata/model.usuario.h"
#include "platform/ImpressoraTermica.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "tests/bridge/SefazFalsa.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace dia_no_balcao_test {

using namespace SefazFalsa;

namespace {

class DiaNoBalcao : public TestePonteComSefaz {
protected:
    std::unique_ptr<TPrincipalView> janela;
    QStringList Visualizados;

    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
        // Nenhuma impressora: a visualização do DANFCe fica registrada.
        TDFeReportFortes::VisualizadorImpressao = [this](const TRelatorioPreparado& r) { Visualizados << r.Titulo; };
        DefineIteracoesSenhaUsuario(1000);
        RegistraPonteNF();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        // A janela cria as configurações de novo: as do dia vêm depois dela.
        EmpresaTesteNasConfiguracoes();
        NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
        Config->LembraNFNumero(65, 1);
        Config->SetNFAtiva65(true);
        Config->SetNFSerie65(1);
        Config->SetTerminal(1);
        Config->SetUsuarioID(0);
        Config->SetUsuarioNome(QString());
        Config->SetTermicaImpressora(QString());
        Config->SetDANFCeSaida(2);
        Config->SetCaixaEmitirDocumento(0);
        Config->SetCupomMsgInicio(QString());
        Config->SetCupomMsgFim(QString());
        // Os produtos do dia, com código de barras e a tributação padrão.
        Produto(601, "7891000100103", "AGUA MINERAL 500ML", "2.5");
        Produto(602, "7891000200209", "REFRIGERANTE LATA", "4.75");
        Produto(603, "7891000300305", "BISCOITO RECHEADO", "3.9");
        janela->resize(1366, 768);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        DefinePonteNF(nullptr);
        DefineIteracoesSenhaUsuario(0);
        Dox.reset();
        TestePonteComSefaz::TearDown();
    }

    void Produto(int id, const char* cbarra, const char* descricao, const char* preco)
    {
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, XPROD, "
                                     "NCM, UCOM, QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (%1, 1, 1, "
                                     "1, '%1', '%2', '%3', '22021000', 'UN', 1, %4, 0, 100, 0, TRUE, FALSE)")
                          .arg(id)
                          .arg(QString::fromUtf8(cbarra), QString::fromUtf8(descricao), QString::fromUtf8(preco)));
    }

    // O controle com foco (o da janela ativa, também de uma janela modal).
    static QWidget* Foco(QWidget* padrao)
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : padrao;
    }
    // Fechada uma janela modal, o gerenciador de janelas devolve o foco à
    // principal; na plataforma sem tela, o teste faz esse papel.
    void VoltaAJanela()
    {
        if (QApplication::activeWindow()) return;
        QApplication::setActiveWindow(janela.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        VoltaAJanela();
        QTest::keyClick(Foco(janela.get()), tecla, mods);
        Processa();
    }
    void Digita(const QString& texto)
    {
        VoltaAJanela();
        for (QChar c : texto) QTest::keyClicks(Foco(janela.get()), QString(c));
        Processa();
    }
    static void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // A próxima janela modal recebe as teclas do passo assim que abrir. A
    // espera é limitada: sem a janela em 10 s o teste falha (e a tecla que a
    // abriria não fica presa esperando).
    void NaJanelaModal(std::function<void()> passo)
    {
        auto* relogio = new QTimer(janela.get());
        auto tentativas = std::make_shared<int>(0);
        QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, passo, tentativas] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal && ++*tentativas < 1000) return;
            relogio->stop();
            relogio->deleteLater();
            if (!modal) {
                ADD_FAILURE() << "a janela modal esperada não abriu";
                return;
            }
            // As teclas vão à janela ativa: espera ela tomar o foco.
            QApplication::setActiveWindow(modal);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            passo();
            // O passo devia fechar a janela: aberta ainda, o teste falha e
            // ela se fecha (nada fica preso no exec()).
            if (QApplication::activeModalWidget() == modal) {
                ADD_FAILURE() << "a janela " << modal->objectName().toStdString() << " continuou aberta; foco em "
                              << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                              : std::string("(nenhum)"));
                modal->close();
            }
        });
        relogio->start(10);
    }
    static QWidget* FocoNaModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->focusWidget() ? modal->focusWidget() : modal;
    }
    static void TeclaNaModal(Qt::Key tecla) { QTest::keyClick(FocoNaModal(), tecla); }
    static void DigitaNaModal(const QString& texto)
    {
        for (QChar c : texto) QTest::keyClicks(FocoNaModal(), QString(c));
    }

    // Enter leva o foco de campo em campo até o pedido.
    void VaiPara(const char* nome)
    {
        for (int i = 0; i < 8 && NomeFoco() != QLatin1String(nome); ++i) Tecla(Qt::Key_Return);
        ASSERT_EQ(NomeFoco(), nome);
    }
    // A forma de pagamento escolhida com as setas na caixa dela.
    void EscolheForma(TCaixaFecharVendaView* fecha, int forma)
    {
        VaiPara("ComboBoxFormaPagamento");
        for (int i = 0; i < 20 && fecha->ComboBoxFormaPagamento->currentData().toInt() != forma; ++i)
            Tecla(Qt::Key_Down);
        ASSERT_EQ(fecha->ComboBoxFormaPagamento->currentData().toInt(), forma);
    }
    QString ArquivoDANFCe(const QString& chave) const
    {
        return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/") + chave + QStringLiteral("-nfe.pdf"));
    }
    QString MensagemDANFCe(int numero)
    {
        const QString chave = Linhas(QStringLiteral("SELECT CHAVE FROM NF WHERE NNF = %1").arg(numero)).value(0);
        return QStringList{QStringLiteral("O DANFCe da NFC-e nº %1 foi salvo em PDF:").arg(numero),
                           QDir::toNativeSeparators(ArquivoDANFCe(chave)), QString(),
                           QStringLiteral("Entregue o arquivo ao consumidor ou imprima-o quando houver uma impressora.")}
            .join(QStringLiteral("\r\n"));
    }

    // Um código lido pelo leitor: os dígitos e o Enter.
    void Le(const char* codigo)
    {
        Digita(QString::fromUtf8(codigo));
        Tecla(Qt::Key_Return);
    }
    QString NomeFoco() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(nenhum)");
    }
    QStringList Linhas(const QString& sql)
    {
        TQuorDB db;
        db.OpenSQL(sql);
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < db.Query.FieldCount(); ++i) {
                const TValorBanco v = db.Query.Fields(i).Valor();
                c << (v.TipoValor() == TValorBanco::Tipo::Decimal ? v.AsCurrency().ParaTexto() : v.AsString());
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
};

} // namespace

TEST_F(DiaNoBalcao, LoginCaixaTresVendasComNFCeExclusaoRecusadaEFechamento)
{
    // --- login: Enter na janela deslogada abre a tela de login ---
    ASSERT_FALSE(janela->Logado);
    Tecla(Qt::Key_Return);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Login) << "Enter sem login abre a tela de login";
    ASSERT_EQ(NomeFoco(), "ComboBoxUsuario");
    Tecla(Qt::Key_Return); // do usuário para a senha
    ASSERT_EQ(NomeFoco(), "EditSenha");
    dialogos.RespondeTexto(QStringLiteral("balcao1")).RespondeTexto(QStringLiteral("BALCAO1"));
    Digita(QStringLiteral("1"));
    Tecla(Qt::Key_Return); // da senha para o Entrar
    ASSERT_EQ(NomeFoco(), "btnEntrar");
    Tecla(Qt::Key_Return);
    ASSERT_TRUE(janela->Logado) << NomeFoco().toStdString();
    EXPECT_EQ(Config->GetUsuarioNome(), "GERENTE");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();

    // --- o caixa: Enter na tela inicial, F12 abre o caixa com 100,00 ---
    Tecla(Qt::Key_Return);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Caixa);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    NaJanelaModal([this] {
        DigitaNaModal(QStringLiteral("100"));
        TeclaNaModal(Qt::Key_Return); // formata e passa ao Confirmar
        TeclaNaModal(Qt::Key_Return); // confirma
        Processa();
    });
    Tecla(Qt::Key_F12);
    // Sem impressora o cupom da abertura não sai, e o caixa diz por quê.
    EXPECT_EQ(dialogos.Mensagens(),
              (QStringList{"Nenhuma impressora térmica configurada em Configurações.", "Caixa aberto com sucesso!"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PDV, TROCO, ABERTO FROM ABERTURAS_CAIXAS")), QStringList{"1|100|True"});
    VoltaAJanela();
    ASSERT_EQ(NomeFoco(), "EditCod");

    // --- venda 1: água e 3 refrigerantes pelo leitor (o vendedor do caixa é
    // o do usuário), NFC-e, 20,00 em dinheiro ---
    dialogos.Limpa();
    Le("7891000100103");
    Digita(QStringLiteral("3*"));
    Le("7891000200209");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR, QTD, VALOR, ID_VENDEDOR FROM CAIXA_ITENS ORDER BY ID")),
              (QStringList{"AGUA MINERAL 500ML|1|2.5|1", "REFRIGERANTE LATA|3|4.75|1"}));
    Digita(QStringLiteral(" "));
    ASSERT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    auto* fecha = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
    ASSERT_TRUE(fecha);
    EXPECT_EQ(NomeFoco(), "ComboBoxTipoVenda");
    // F11: NFC-e, que passa a ser o documento padrão deste caixa.
    dialogos.RespondeConfirma(true);
    Tecla(Qt::Key_F11);
    EXPECT_EQ(Config->GetCaixaEmitirDocumento(), 2);
    VaiPara("EditValor");
    Digita(QStringLiteral("20"));
    Tecla(Qt::Key_F5);
    EXPECT_EQ(NomeFoco(), "btnFecharVenda");
    dialogos.RespondeDoc(QString()); // sem CPF na nota
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{MensagemDANFCe(1)});

    // --- venda 2: 2 biscoitos e uma água; 5,00 em dinheiro e o resto no
    // cartão de crédito ---
    VoltaAJanela();
    dialogos.Limpa();
    Digita(QStringLiteral("2*"));
    Le("7891000300305");
    Le("7891000100103");
    Digita(QStringLiteral(" "));
    ASSERT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    fecha = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
    ASSERT_TRUE(fecha);
    EXPECT_TRUE(fecha->OpcoesEmitir.at(2)->isChecked()) << "NFC-e é o padrão do caixa agora";
    VaiPara("EditValor");
    Digita(QStringLiteral("5"));
    Tecla(Qt::Key_F5);
    EXPECT_EQ(NomeFoco(), "ComboBoxTipoVenda") << "falta pagar: volta ao começo";
    EscolheForma(fecha, 3);
    VaiPara("EditValor");
    EXPECT_EQ(fecha->EditValor->text(), "5,30") << "o restante";
    Tecla(Qt::Key_F5);
    dialogos.RespondeDoc(QString());
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{MensagemDANFCe(2)});

    // --- venda 3: refrigerante e biscoito; Cima volta ao refrigerante e Q
    // troca a quantidade para 4; cartão de débito ---
    VoltaAJanela();
    dialogos.Limpa();
    Le("7891000200209");
    Le("7891000300305");
    Tecla(Qt::Key_Up);
    dialogos.RespondeValor(Currency(4));
    Digita(QStringLiteral("q"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCR, QTD, VALOR FROM CAIXA_ITENS ORDER BY ID")),
              (QStringList{"REFRIGERANTE LATA|4|4.75", "BISCOITO RECHEADO|1|3.9"}));
    Digita(QStringLiteral(" "));
    ASSERT_EQ(janela->TelaAtual, TTelaId::FechamentoVenda);
    fecha = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
    ASSERT_TRUE(fecha);
    EscolheForma(fecha, 4);
    VaiPara("EditValor");
    Tecla(Qt::Key_F5);
    dialogos.RespondeDoc(QString());
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{MensagemDANFCe(3)});

    // --- a exclusão da venda 2 (NFC-e autorizada) não é feita e a nota fica ---
    VoltaAJanela();
    dialogos.Limpa();
    Tecla(Qt::Key_F9);
    ASSERT_EQ(janela->TelaAtual, TTelaId::Vendas);
    auto* lista = qobject_cast<TVendasView*>(janela->FrameAtual.data());
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->IDVendaEmFoco(), 3);
    Tecla(Qt::Key_Down);
    ASSERT_EQ(lista->IDVendaEmFoco(), 2);
    // A SEFAZ falsa autoriza com a hora de dias atrás: passado o prazo de
    // cancelamento da NFC-e, a venda não é excluída, e o Excluir oferece o
    // estorno dela (com a NF-e de devolução); "Não" deixa tudo como está.
    dialogos.RespondeConfirma(false);
    Digita(QStringLiteral("e"));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::Confirma).size(), 1);
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.startsWith(
        QStringLiteral("A Venda Nº 2 tem a NFC-e nº 2 AUTORIZADA, e o prazo de cancelamento dela já passou")))
        << dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.toStdString();
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).at(0).Texto.contains(QStringLiteral("NF-e de devolução")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ATIVO FROM VENDAS WHERE ID = 2")), QStringList{"True"});
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);

    // --- fechamento: F12 mostra o movimento do caixa, Esc pergunta e fecha ---
    dialogos.Limpa();
    Tecla(Qt::Key_F12);
    ASSERT_EQ(janela->TelaAtual, TTelaId::CaixaFechamento);
    dialogos.RespondeOpcao(6);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(janela->TelaAtual, TTelaId::Caixa);
    ASSERT_EQ(dialogos.DoTipo(TTipoDialogo::ConfirmaOpcoes).size(), 1);
    // "Em Caixa" soma todas as formas; a gaveta tem o fundo e o dinheiro.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::ConfirmaOpcoes).first().Texto,
              QStringLiteral("Valor em caixa: R$ 149,95\r\nDinheiro em gaveta: R$ 121,75\r\n\r\nRecebido por "
                             "forma:\r\nDINHEIRO: R$ 21,75\r\nCARTÃO DE CRÉDITO: R$ 5,30\r\nCARTÃO DE DÉBITO: R$ 22,90"));
    EXPECT_EQ(dialogos.Mensagens(),
              (QStringList{"Nenhuma impressora térmica configurada em Configurações.", "Caixa fechado com sucesso!"}))
        << "nenhuma nota pendente para avisar";

    // --- o dia no banco ---
    EXPECT_EQ(Linhas(QStringLiteral("SELECT V.ID, V.ATIVO, SUM(I.TOTAL) FROM VENDAS V JOIN VENDA_ITENS I ON "
                                    "I.ID_VENDA = V.ID GROUP BY V.ID, V.ATIVO ORDER BY V.ID")),
              (QStringList{"1|True|16.75", "2|True|10.3", "3|True|22.9"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA, ID_FORMA_PAGAMENTO, VALOR, TROCO FROM PAGAMENTOS ORDER BY ID")),
              (QStringList{"1|1|16.75|3.25", "2|1|5|0", "2|3|5.3|0", "3|4|22.9|0"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID_VENDA, MODELO, NNF, SITUACAO, CSTAT FROM NF ORDER BY ID")),
              (QStringList{"1|65|1|2|100", "2|65|2|2|100", "3|65|3|2|100"}));
    EXPECT_EQ(sefaz.quantosEnvios, 3) << "cada NFC-e enviada uma vez só";
    for (const QString& chave : Linhas(QStringLiteral("SELECT CHAVE FROM NF ORDER BY ID")))
        EXPECT_TRUE(QFile::exists(ArquivoDANFCe(chave))) << chave.toStdString();
    EXPECT_EQ(Visualizados.size(), 3);
    // O fechamento confere com a lista de vendas: as receitas são o total das
    // vendas ativas do caixa; o dinheiro na gaveta, o troco inicial mais elas.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT TROCO, RECEITAS, DESPESAS, EM_CAIXA, ABERTO FROM ABERTURAS_CAIXAS")),
              QStringList{"100|49.95|0|149.95|False"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SUM(I.TOTAL) FROM VENDA_ITENS I JOIN VENDAS V ON V.ID = I.ID_VENDA "
                                    "WHERE V.ATIVO")),
              QStringList{"49.95"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), QStringList{"0"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, ESTOQUE FROM PRODUTOS WHERE ID > 600 ORDER BY ID")),
              (QStringList{"601|98", "602|93", "603|97"}));
}

}  // namespace dia_no_balcao_test
