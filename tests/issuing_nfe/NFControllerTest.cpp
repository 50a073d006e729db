// Controlador de NF com uma ponte fiscal de mentira: a NFC-e feita da venda
// sai na hora (consumidor, exportação automática e impressão), a NF-e abre na
// edição, e as respostas de recusa, falha e consulta viram as mensagens certas.
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/view.gerador_chaves_fiscais.h"
#include "bridge/QuorDoxNF.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "platform/PastaPrograma.h"
#include "pos/controller.venda.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/issuing_nfe/NFXmlTeste.h"
#include "tests/support/FusoDaMaquina.h"
#include "tests/support/LinhaPresaUmaVez.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

namespace nf_controller_test {

namespace {

class TPonteFalsa final : public IPonteNF {
public:
    TRetornoNF Resposta;
    bool Autoriza = false;
    bool ExportaOK = true;
    QString MensagemConsulta = QStringLiteral("Autorizado o uso da NF-e");
    QStringList Chamadas;
    // A leitura da nota na transação que a grava, feita pela ponte de verdade.
    std::shared_ptr<IPonteNF> Leitora;

    std::shared_ptr<TDadosNF> LeNFParaTransmitir(TQuorDB& db, int id) override
    {
        return Leitora ? Leitora->LeNFParaTransmitir(db, id) : nullptr;
    }
    std::optional<bool> EnvioPendenteNaLeitura(const TDadosNF& dados) override
    {
        return Leitora ? Leitora->EnvioPendenteNaLeitura(dados) : std::nullopt;
    }
    bool TransmiteNF(int id, TRetornoNF& retorno) override
    {
        Chamadas << QStringLiteral("transmite %1").arg(id);
        retorno = Resposta;
        if (Autoriza) {
            retorno.Situacao = 2;
            retorno.cStat = 100;
            retorno.Sucesso = true;
            NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime());
            NovoNFModel()->gravaRetorno(id, retorno);
        }
        return Autoriza;
    }
    bool ImprimeNF(int id, int formato, QString& mensagem) override
    {
        Chamadas << QStringLiteral("imprime %1 %2").arg(id).arg(formato);
        mensagem = QStringLiteral("Impressora desligada");
        return false;
    }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        Chamadas << QStringLiteral("consulta %1").arg(id);
        retorno = Resposta;
        mensagem = MensagemConsulta;
        return true;
    }
    bool ExportaNF(int id, const QString& pasta, QString& mensagem) override
    {
        Chamadas << QStringLiteral("exporta %1 %2").arg(id).arg(QDir(pasta).exists() ? QStringLiteral("pasta ok") : pasta);
        mensagem = QStringLiteral("XML não guardado");
        return ExportaOK;
    }
    bool CancelaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        Chamadas << QStringLiteral("cancela %1 %2").arg(id).arg(justificativa);
        mensagem = QStringLiteral("Evento registrado");
        return true;
    }
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        Chamadas << QStringLiteral("inutiliza %1 %2").arg(id).arg(justificativa);
        mensagem = QStringLiteral("Inutilização homologada");
        return true;
    }
    bool CartaCorrecaoNF(int id, const QString& texto, QString& mensagem) override
    {
        Chamadas << QStringLiteral("carta %1 %2").arg(id).arg(texto);
        mensagem = QStringLiteral("Evento registrado");
        return true;
    }
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) override
    {
        Chamadas << QStringLiteral("imprime evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo);
        mensagem = QStringLiteral("Este evento não tem o XML guardado — não há documento para gerar.");
        return false;
    }
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        Chamadas << QStringLiteral("exporta evento %1 %2 %3 %4").arg(id).arg(idEvento).arg(tipo).arg(pasta);
        mensagem.clear();
        return true;
    }
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                     QString& mensagem) override
    {
        Chamadas << QStringLiteral("gera chave %1 %2 %3 %4").arg(modelo).arg(serie).arg(numero)
                        .arg(mesAno.toString(QStringLiteral("MM/yyyy")));
        chave = ChaveGerada;
        mensagem = MensagemChave;
        return !ChaveGerada.isEmpty();
    }
    bool EnviaEmailNF(int id, const QString& endereco, QString& mensagem) override
    {
        Chamadas << QStringLiteral("email %1 %2").arg(id).arg(endereco);
        mensagem = EmailOK ? QStringLiteral("E-mail enviado para ") + endereco : QStringLiteral("Servidor recusou");
        return EmailOK;
    }
    QString ChaveGerada;
    QString MensagemChave;
    bool EmailOK = true;
};

class TJanelaFalsa final : public IJanelaNF {
public:
    QStringList Telas;
    int Ligada = 0;
    int MaxLigada = 0;
    void AbreTela(TTelaId tela, int id, int modo) override { Telas << QStringLiteral("%1/%2/%3").arg(NumeroTela(tela)).arg(id).arg(modo); }
    QStringList Detalhes;
    void DetalheCarregando(const QString& texto) override { Detalhes << texto; }
    void Carregando(bool ligado, const QString&) override
    {
        Ligada += ligado ? 1 : -1;
        MaxLigada = std::max(MaxLigada, Ligada);
    }
};

class NFController : public TesteNF {
protected:
    std::shared_ptr<TPonteFalsa> ponte = std::make_shared<TPonteFalsa>();
    std::shared_ptr<TJanelaFalsa> janela = std::make_shared<TJanelaFalsa>();

    void SetUp() override
    {
        TesteNF::SetUp();
        pasta.PoeSchemasDoPrograma();
        DefinePonteNF(ponte);
        DefineJanelaNF(janela);
        banco.Executa(QStringLiteral(
            "INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, QTRIB, VENDA, ATIVO) "
            "VALUES (500, 1, 1, 1, 'P1', 'PRODUTO', '22030000', 'UN', 1, 10, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, ATIVO) "
                                     "VALUES (80, 1, 1, (SELECT MIN(ID) FROM TIPOS_VENDA), 1, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, DESCONTO) "
                                     "VALUES (80, 500, (SELECT MIN(ID) FROM VENDEDORES), 'PRODUTO', 2, 5, 0)"));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, VALOR, "
                                     "TROCO, ATIVO) VALUES (80, 1, 1, 1, 10, 0, TRUE)"));
    }
    void TearDown() override
    {
        DefinePonteNF(nullptr);
        DefineJanelaNF(nullptr);
        TesteNF::TearDown();
    }
    int Situacao(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id))); }
};

TEST_F(NFController, NFCeDaVendaSaiNaHoraComConsumidorExportacaoEImpressao)
{
    const QString pastaExporta = pasta.Arquivo(QStringLiteral("exporta/xml"));
    Config->SetNFLocalExportXML(pastaExporta);
    Config->SetNFLocalExportModelos(QStringLiteral("55,65"));
    ponte->Autoriza = true;
    dialogos.RespondeDoc(QStringLiteral("529.982.247-25")).RespondeTexto(QStringLiteral("josé da silva"));

    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(80, 65, QString()));
    int idNF = 0, modelo = 0, numero = 0;
    QDate data;
    ASSERT_TRUE(NovoNFModel()->vendaVinculada(80, idNF, modelo, numero, data));
    EXPECT_EQ(Situacao(idNF), 2);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(idNF, nf);
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), QStringLiteral("52998224725"));
    EXPECT_EQ(nf->GetDEST_XNOME(), QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(nf->GetVNF(), Currency(10));
    EXPECT_EQ(ponte->Chamadas, (QStringList{QStringLiteral("transmite %1").arg(idNF),
                                            QStringLiteral("exporta %1 pasta ok").arg(idNF),
                                            QStringLiteral("imprime %1 0").arg(idNF)}));
    EXPECT_EQ(janela->Ligada, 0);
    EXPECT_EQ(janela->MaxLigada, 1);
    // A impressão que falhou avisa; a nota continua autorizada.
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Impressora desligada")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Impressão da NF"));
}

// No caixa, a NF nasce na transação que fecha a venda: uma confirmação só
// para as duas. Quando a nota não pode ser gravada, a venda fica (sem nota,
// sem gastar o número) e o erro aparece depois da venda gravada; nada vai à
// SEFAZ.
TEST_F(NFController, NFCeNaTransacaoDaVendaOuVendaSemNota)
{
    const struct {
        const char* nome;
        bool falhaNaNota;
    } casos[] = {{"nota gravada com a venda", false}, {"nota recusada pelo banco", true}};
    Config->SetTerminal(1);
    ponte->Autoriza = true;
    // Uma venda com nota antes, pelo caminho de sempre: o que o processo lê
    // uma vez só fica fora da conta das confirmações.
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                 "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, 500, 'PRODUTO', 5, 2, 0, CURRENT_DATE, "
                                 "CURRENT_TIME)"));
    int primeira = 0;
    dialogos.Cancela(TTipoDialogo::InputDoc);
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {}, primeira));
    ASSERT_TRUE(NovoNFController()->EmiteDaVenda(primeira, 65, QString()));
    auto contadorNF = [] {
        TQuorDB db;
        QString valor;
        db.getConfig(QStringLiteral("NF_NUMERO_65"), valor);
        return valor;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ponte->Chamadas.clear();
        dialogos.Limpa();
        if (!c.falhaNaNota) dialogos.Cancela(TTipoDialogo::InputDoc); // o CPF do consumidor
        if (c.falhaNaNota) {
            banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE_NF 'item recusado'"));
            banco.Executa(QStringLiteral(
                "CREATE TRIGGER T_TESTE_NF FOR NF_ITENS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_NF; END"));
        }
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, 500, 'PRODUTO', 5, 2, 0, CURRENT_DATE, "
                                     "CURRENT_TIME)"));
        const int64_t notas = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF"));
        const QString contador = contadorNF();
        auto nfc = NovoNFController();
        const quint64 confirmacoes = TransacoesConfirmadas();
        int venda = 0;
        ASSERT_TRUE(NovoVendaController()->FecharVenda(
            1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {}, venda,
            [&nfc](TQuorDB& db, int id) { return nfc->GeraDaVendaNaTransacao(db, id, 1, 65, QString()); }));
        // A venda está gravada em qualquer caso.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
        if (!c.falhaNaNota) {
            // O número, numa transação curta própria, e a venda com a nota.
            EXPECT_EQ(TransacoesConfirmadas() - confirmacoes, 2u);
            EXPECT_TRUE(nfc->EmiteDaVenda(venda, 65, QString()));
            int idNF = 0, modelo = 0, numero = 0;
            QDate data;
            ASSERT_TRUE(NovoNFModel()->vendaVinculada(venda, idNF, modelo, numero, data));
            EXPECT_EQ(Situacao(idNF), 2);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), notas + 1);
            EXPECT_EQ(ponte->Chamadas.filter(QStringLiteral("transmite")), QStringList{QStringLiteral("transmite %1").arg(idNF)});
            EXPECT_TRUE(dialogos.Erros().isEmpty());
        } else {
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), notas);
            // O número tirado fica anotado para a próxima nota desta estação.
            EXPECT_EQ(contadorNF().toInt(), contador.toInt() + 1);
            EXPECT_FALSE(nfc->EmiteDaVenda(venda, 65, QString()));
            ASSERT_EQ(dialogos.Erros().size(), 1);
            EXPECT_TRUE(dialogos.Erros()[0].startsWith(
                QStringLiteral("A venda %1 foi gravada, mas a NF dela não foi gerada: a venda continua sem NF.").arg(venda)))
                << dialogos.Erros()[0].toStdString();
            EXPECT_TRUE(ponte->Chamadas.isEmpty());
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), notas);
        }
    }
}

// O fechamento com a NFC-e na mesma transação: cada item a mais custa só a
// gravação das suas linhas (o item da nota com os impostos dele, num comando;
// o item da venda, junto com os outros), nenhum comando de leitura por item; os produtos da nota, repetidos ou não, são
// lidos juntos e cada item da nota fica com o seu produto. Uma transação para
// o número e uma para a venda com a nota, com um ou com muitos itens.
TEST_F(NFController, FechamentoComNotaLeOsProdutosDeTodosOsItensJuntos)
{
    Config->SetTerminal(1);
    for (int p = 501; p <= 520; ++p)
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, "
                                     "QTRIB, VENDA, ATIVO) VALUES (%1, 1, 1, 1, 'P%1', 'PRODUTO %1', '22030000', 'UN', 1, "
                                     "5, TRUE)")
                          .arg(p));
    struct TFechamento {
        quint64 comandos = 0;
        quint64 confirmacoes = 0;
        int64_t linhas = 0; // as linhas de itens gravadas: da venda, da nota e dos impostos
        std::vector<int64_t> produtos; // os produtos dos itens da nota, na ordem
        int64_t outroCodigo = 0;       // itens da nota com o código de outro produto
    };
    auto fecha = [this](const std::vector<int>& produtos) {
        for (int p : produtos)
            banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                         "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, %1, 'PRODUTO', 5, 2, 0, "
                                         "CURRENT_DATE, CURRENT_TIME)")
                              .arg(p));
        auto nfc = NovoNFController();
        TFechamento f;
        const quint64 comandos = ComandosExecutados();
        const quint64 confirmacoes = TransacoesConfirmadas();
        int venda = 0;
        EXPECT_TRUE(NovoVendaController()->FecharVenda(
            1, 1, {{1, 0, Currency(10 * int(produtos.size())), Currency(), QString()}}, {}, venda,
            [&nfc](TQuorDB& db, int id) { return nfc->GeraDaVendaNaTransacao(db, id, 1, 65, QString()); }));
        f.comandos = ComandosExecutados() - comandos;
        f.confirmacoes = TransacoesConfirmadas() - confirmacoes;
        const QString daNota = QStringLiteral("(SELECT I.ID FROM NF_ITENS I JOIN NF N ON N.ID = I.ID_NF WHERE N.ID_VENDA = %1)")
                                   .arg(venda);
        f.linhas = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)) +
                   banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID IN %1").arg(daNota));
        for (const char* tabela : {"NF_ITEM_ICMS", "NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS", "NF_ITEM_COMB"})
            f.linhas += banco.Inteiro(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_ITEM IN %2").arg(QString::fromLatin1(tabela), daNota));
        for (int n = 1; n <= int(produtos.size()); ++n)
            f.produtos.push_back(banco.Inteiro(QStringLiteral("SELECT I.ID_PRODUTO FROM NF_ITENS I JOIN NF N ON N.ID = "
                                                              "I.ID_NF WHERE N.ID_VENDA = %1 AND I.NITEM = %2")
                                                   .arg(venda)
                                                   .arg(n)));
        f.outroCodigo = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS I JOIN PRODUTOS P ON P.ID = I.ID_PRODUTO "
                                                     "WHERE I.ID IN %1 AND (I.CPROD IS DISTINCT FROM P.CPROD OR I.XPROD IS "
                                                     "DISTINCT FROM 'PRODUTO')")
                                          .arg(daNota));
        return f;
    };
    // O que o processo lê uma vez só fica fora da conta.
    fecha({500});
    const TFechamento um = fecha({500});
    const TFechamento cinco = fecha({503, 501, 503, 500, 502});
    const TFechamento vinte = fecha({501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517,
                                     518, 519, 520});
    EXPECT_EQ(um.produtos, (std::vector<int64_t>{500}));
    EXPECT_EQ(cinco.produtos, (std::vector<int64_t>{503, 501, 503, 500, 502}));
    for (const TFechamento* f : {&um, &cinco, &vinte}) EXPECT_EQ(f->outroCodigo, 0);
    EXPECT_EQ(vinte.linhas, 20 * um.linhas);
    for (const TFechamento* f : {&um, &cinco, &vinte}) EXPECT_EQ(f->confirmacoes, 2u);
    // Cada item a mais custa um comando: o item da nota e as linhas de
    // impostos dele vão juntos; os itens da venda entram todos juntos, num
    // comando só.
    EXPECT_EQ(cinco.linhas - um.linhas, (5 - 1) * um.linhas);
    EXPECT_EQ(cinco.comandos - um.comandos, quint64(5 - 1));
    // Vinte produtos diferentes: uma leitura a mais que a de até dezesseis.
    EXPECT_EQ(vinte.comandos - um.comandos, quint64(20 - 1) + 1);
}

// A venda paga a mais (um item tirado depois do pagamento, sem o estorno da
// diferença): um aviso só, com quanto e o que fazer. Nenhum "não foi
// gerada", nenhuma promessa de contingência, e a partida não oferece a nota
// que a conferência recusaria; a marca deixada por uma versão anterior é
// dita uma vez, sem a oferta. Feito o estorno, a nota sai.
TEST_F(NFController, VendaPagaAMaisTemUmAvisoSoENenhumaContingenciaNaPartida)
{
    Config->SetTerminal(1);
    ponte->Autoriza = true;
    // Um dos dois itens de 5,00 saiu da venda paga com 10,00.
    banco.Executa(QStringLiteral("UPDATE VENDA_ITENS SET QTD = 1 WHERE ID_VENDA = 80"));
    const QString marca = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/vendas-sem-nfce/80"));
    const QString pagoAMais = QStringLiteral("há R$ 5,00 pagos a mais");
    const struct {
        const char* nome;
        bool marcaAntiga;
    } casos[] = {{"Gerar NFC 65 da venda", false}, {"marca deixada por uma versão anterior", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        if (c.marcaAntiga) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(marca).path()));
            QFile f(marca);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            EXPECT_FALSE(NovoNFController()->EmiteDaVenda(80, 65, QString()));
            ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
            EXPECT_TRUE(dialogos.Avisos().value(0).contains(pagoAMais)) << dialogos.Avisos().value(0).toStdString();
            EXPECT_TRUE(dialogos.Avisos().value(0).contains(QStringLiteral("Estornar Diferença")));
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = 80")), 0);
            EXPECT_TRUE(ponte->Chamadas.isEmpty());
        }
        // A partida: sem pergunta (uma pergunta sem resposta preparada
        // falha o teste); a marca antiga vira um aviso só, e sai.
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        if (c.marcaAntiga) {
            ASSERT_EQ(dialogos.Dialogos().size(), 1) << dialogos.Mensagens().join('|').toStdString();
            EXPECT_TRUE(dialogos.Avisos().value(0).contains(pagoAMais)) << dialogos.Avisos().value(0).toStdString();
        } else {
            EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
        }
        EXPECT_FALSE(QFile::exists(marca));
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = 80")), 0);
    }
    // A saída dita no aviso: o estorno da diferença, e a nota sai com a venda.
    dialogos.Limpa();
    ASSERT_TRUE(NovoVendaController()->EstornarPagamento(80, 1, 0, Currency(5), QStringLiteral("Item devolvido")));
    dialogos.Cancela(TTipoDialogo::InputDoc);
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(80, 65, QString())) << dialogos.Mensagens().join('|').toStdString();
    int idNF = 0, modelo = 0, numero = 0;
    QDate data;
    ASSERT_TRUE(NovoNFModel()->vendaVinculada(80, idNF, modelo, numero, data));
    EXPECT_EQ(Situacao(idNF), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CAST(VNF * 100 AS INTEGER) FROM NF WHERE ID = %1").arg(idNF)), 500);
}

// O fechamento do caixa (o caminho da tela) com a NFC-e gravada na transação
// da venda, quando a nota esbarra em outra estação ou cria o contador que
// falta: a venda dada como fechada fica gravada uma vez, com os itens, o
// pagamento e o carrinho vazio, e a nota gravada é dela. Nada da transação
// da venda é confirmado antes da hora nem desfeito por quem grava a nota.
TEST_F(NFController, FechamentoComNotaNaTransacaoNuncaPerdeAVenda)
{
    const struct {
        const char* nome;
        bool linhaPresa;    // outra estação segura uma linha na primeira gravação da nota
        bool semContador;   // o contador da NFC-e não existe (primeira nota do banco)
        bool notaRecusada;  // o banco recusa os itens da nota
        int notas;          // notas da venda no fim
    } casos[] = {
        {"conflito na gravação da nota", true, false, false, 1},
        {"contador criado na primeira nota", false, true, false, 1},
        {"contador criado e nota recusada depois", false, true, true, 0},
    };
    Config->SetTerminal(1);
    ponte->Autoriza = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ponte->Chamadas.clear();
        dialogos.Limpa();
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, 500, 'PRODUTO', 5, 2, 0, CURRENT_DATE, "
                                     "CURRENT_TIME)"));
        if (c.semContador) banco.Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
        if (c.notaRecusada) {
            banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE_NF 'item recusado'"));
            banco.Executa(QStringLiteral(
                "CREATE TRIGGER T_TESTE_NF FOR NF_ITENS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_NF; END"));
        }
        // O CPF do consumidor, perguntado antes do fechamento (a nota ainda
        // não foi tentada).
        dialogos.Cancela(TTipoDialogo::InputDoc);
        const int64_t vendas = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS"));
        std::unique_ptr<TLinhaPresaUmaVez> presa;
        if (c.linhaPresa) presa = std::make_unique<TLinhaPresaUmaVez>(banco, QStringLiteral("NF"));
        TNFDoFechamento nf;
        nf.Modelo = 65;
        int venda = 0;
        bool emitida = false;
        const bool fechou = FechaVendaComNF(*NovoVendaController(), 1, 1, {{1, 0, Currency(10), Currency(), QString()}}, {},
                                            nf, venda, emitida);
        if (presa) {
            EXPECT_EQ(presa->Tentativas(), 2) << "a nota esbarrou na linha presa e foi gravada na segunda";
        }
        presa.reset();
        EXPECT_TRUE(fechou) << dialogos.Mensagens().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(emitida, c.notas == 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), vendas + 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda)), c.notas);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF N WHERE N.ID_VENDA IS NOT NULL AND NOT EXISTS "
                                               "(SELECT 1 FROM VENDAS V WHERE V.ID = N.ID_VENDA)")),
                  0)
            << "NF de uma venda que não está gravada";
        if (c.semContador) {
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")), 1);
        }
        if (c.notaRecusada) {
            banco.Executa(QStringLiteral("DROP TRIGGER T_TESTE_NF"));
            banco.Executa(QStringLiteral("DROP EXCEPTION E_TESTE_NF"));
        }
    }
}

// Os diálogos do teste, conferindo a cada mensagem se o contador de notas
// está livre para outra estação (nenhuma janela abre com a linha presa).
class TDialogosConferindoContador final : public IApresentadorDialogos {
public:
    explicit TDialogosConferindoContador(TDialogosRoteirizados& d) : m_d(d) {}
    int ComContadorPreso = 0;

    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        Confere();
        m_d.Mensagem(tipo, legenda, titulo, texto);
    }
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        Confere();
        return m_d.Confirma(legenda, titulo, texto);
    }
    bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        Confere();
        return m_d.ConfirmaSim(legenda, titulo, texto);
    }
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString& opcao1,
                       const QString& opcao2, int padrao) override
    {
        Confere();
        return m_d.ConfirmaOpcoes(legenda, titulo, texto, opcao1, opcao2, padrao);
    }
    bool InputData(const QString& t, QDate& d) override { return m_d.InputData(t, d); }
    bool InputTexto(const QString& t, QString& x, bool o, bool m, bool s) override { return m_d.InputTexto(t, x, o, m, s); }
    bool InputMemo(const QString& t, QString& x, int a, int b) override { return m_d.InputMemo(t, x, a, b); }
    bool InputValor(const QString& t, Currency& v, int d) override { return m_d.InputValor(t, v, d); }
    bool InputDoc(const QString& t, QString& x, bool o, bool c) override { return m_d.InputDoc(t, x, o, c); }
    bool AbreArquivo(const QString& t, const QString& f, QString& a) override { return m_d.AbreArquivo(t, f, a); }
    bool SalvaArquivo(const QString& t, const QString& f, QString& a) override { return m_d.SalvaArquivo(t, f, a); }
    bool SelecionaArquivos(const QString& t, const QString& f, const QString& p, QStringList& a) override
    {
        return m_d.SelecionaArquivos(t, f, p, a);
    }
    bool SelecionaPasta(const QString& t, const QString& i, QString& p) override { return m_d.SelecionaPasta(t, i, p); }
    void Calculadora(const QString& t, IEventosCalculadora& e) override { m_d.Calculadora(t, e); }
    void AbreLink(const QString& e) override { m_d.AbreLink(e); }

private:
    void Confere()
    {
        TQuorDB outra;
        try {
            outra.Query.SetSQL(QStringLiteral("UPDATE CONFIG SET VALOR = VALOR WHERE CAMPO = 'NF_NUMERO_65'"));
            outra.Query.ExecSQL();
        } catch (const std::exception& e) {
            if (TQuorDB::ConflitoDeBloqueio(e)) ++ComContadorPreso;
        }
        DesfazTransacao(outra);
    }
    TDialogosRoteirizados& m_d;
};

// O que falha na nota dentro da transação da venda (a leitura da nota
// recém-gravada para a transmissão, um item recusado pelo banco ou pela
// conferência do item) não desfaz
// a venda de quem emprestou a transação: a venda dada como fechada está
// gravada, com o carrinho vazio, e o operador lê o que houve com a nota
// depois, sem nenhuma janela aberta com o contador de notas preso.
TEST_F(NFController, FalhaDaNotaNaTransacaoDaVendaNaoDesfazAVendaNemPrendeOContador)
{
    const struct {
        const char* nome;
        QStringList prepara;
        QStringList desfaz;
        int itens;  // linhas do carrinho (a segunda com desconto maior que o total dela)
        int notas;
        bool emitida;
    } casos[] = {
        {"item recusado na conferência", {}, {}, 2, 0, false},
        {"leitura que falha", {QStringLiteral("ALTER TABLE IBPT ALTER COLUMN FED TO FED_SEM_USO")},
         {QStringLiteral("ALTER TABLE IBPT ALTER COLUMN FED_SEM_USO TO FED")}, 1, 1, true},
        {"item recusado pelo banco",
         {QStringLiteral("CREATE EXCEPTION E_TESTE_NF 'item recusado'"),
          QStringLiteral("CREATE TRIGGER T_TESTE_NF FOR NF_ITENS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_NF; END")},
         {QStringLiteral("DROP TRIGGER T_TESTE_NF"), QStringLiteral("DROP EXCEPTION E_TESTE_NF")}, 1, 0, false},
    };
    Config->SetTerminal(1);
    ponte->Autoriza = true;
    RegistraPonteNF();
    ponte->Leitora = PonteNF();
    DefinePonteNF(ponte);
    auto conferindo = std::make_shared<TDialogosConferindoContador>(dialogos);
    auto anterior = DefineApresentador(conferindo);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.Limpa();
        conferindo->ComContadorPreso = 0;
        for (const QString& sql : c.prepara) banco.Executa(sql);
        LiberaConexoesBanco();
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, 500, 'PRODUTO', 5, 2, 0, CURRENT_DATE, "
                                     "CURRENT_TIME)"));
        if (c.itens == 2)
            banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                         "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, 1, 500, 'PRODUTO', 5, 1, 6, "
                                         "CURRENT_DATE, CURRENT_TIME)"));
        // O CPF do consumidor, perguntado antes do fechamento.
        dialogos.Cancela(TTipoDialogo::InputDoc);
        const int64_t vendas = banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS"));
        TNFDoFechamento nf;
        nf.Modelo = 65;
        int venda = 0;
        bool emitida = false;
        const Currency total = c.itens == 2 ? Currency(9) : Currency(10);
        const bool fechou =
            FechaVendaComNF(*NovoVendaController(), 1, 1, {{1, 0, total, Currency(), QString()}}, {}, nf, venda, emitida);
        const QString ouvido = dialogos.Mensagens().join(QLatin1Char('\n'));
        EXPECT_TRUE(fechou) << ouvido.toStdString();
        EXPECT_EQ(emitida, c.emitida) << ouvido.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), vendas + 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)), c.itens);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM PAGAMENTOS WHERE ID_VENDA = %1").arg(venda)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = %1").arg(venda)), c.notas);
        EXPECT_FALSE(ouvido.contains(QStringLiteral("NF não encontrada"))) << ouvido.toStdString();
        if (!c.emitida) {
            EXPECT_FALSE(dialogos.Erros().filter(QStringLiteral("A venda %1 foi gravada").arg(venda)).isEmpty())
                << ouvido.toStdString();
        }
        EXPECT_EQ(conferindo->ComContadorPreso, 0) << "janela aberta com o contador de notas preso";
        for (const QString& sql : c.desfaz) banco.Executa(sql);
        LiberaConexoesBanco();
    }
    DefineApresentador(anterior);

    // O empréstimo visto de quem o recebe: confirmar, desfazer e a falha de
    // um modelo (DesfazTransacao) não encerram a transação do escopo dono.
    TQuorDB db;
    {
        TTransacao dono(db);
        db.Query.SetSQL(QStringLiteral("UPDATE VENDAS SET ATIVO = FALSE WHERE ID = 80"));
        db.Query.ExecSQL();
        EXPECT_THROW(db.Conexao.Rollback(), EQuor);
        DesfazTransacao(db);
        {
            TTransacao emprestada = TTransacao::Emprestada(db);
            EXPECT_THROW(db.Conexao.Commit(), EQuor);
            EXPECT_THROW(db.Conexao.Rollback(), EQuor);
            DesfazTransacao(db);
            emprestada.Confirma();
        }
        EXPECT_TRUE(db.Conexao.InTransaction());
    }
    EXPECT_FALSE(db.Conexao.InTransaction()) << "o dono desfaz o que não confirmou";
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = 80 AND ATIVO")), 1);
    // Sem transação aberta, confirmar não diz que gravou.
    EXPECT_THROW(db.Conexao.Commit(), EQuor);
}

TEST_F(NFController, NFeDaVendaAbreNaEdicao)
{
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(80, 55, QStringLiteral("11.222.333/0001-81")));
    int idNF = 0, modelo = 0, numero = 0;
    QDate data;
    ASSERT_TRUE(NovoNFModel()->vendaVinculada(80, idNF, modelo, numero, data));
    EXPECT_EQ(modelo, 55);
    EXPECT_EQ(janela->Telas, QStringList{QStringLiteral("32/%1/2").arg(idNF)});
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_EQ(Situacao(idNF), 0);
}

TEST_F(NFController, ConsumidorSemDocumentoEConsumidorPadrao)
{
    // CPF cancelado: sai sem consumidor e sem perguntar o nome.
    const int semDoc = InsereNF(65, QStringLiteral("1"), 1);
    dialogos.Cancela(TTipoDialogo::InputDoc);
    ponte->Resposta.xMotivo = QStringLiteral("Sem internet");
    EXPECT_FALSE(NovoNFController()->Transmite(semDoc));
    EXPECT_EQ(dialogos.Dialogos().size(), 2); // o CPF e o aviso da falha
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Sem internet")});

    // Documento da venda com o consumidor padrão, em rascunho: só o nome.
    dialogos.Limpa();
    const int comDoc = InsereNF(65, QStringLiteral("1"), 2, 0, QStringLiteral("DEST_CNPJCPF, ID_CLIENTE"),
                                QStringLiteral("'52998224725', 1"));
    dialogos.RespondeTexto(QStringLiteral("Maria"));
    EXPECT_FALSE(NovoNFController()->Transmite(comDoc));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(comDoc, nf);
    EXPECT_EQ(nf->GetDEST_XNOME(), QStringLiteral("MARIA"));

    // NF-e: nada é perguntado.
    dialogos.Limpa();
    const int nfe = InsereNF(55, QStringLiteral("1"), 3);
    EXPECT_FALSE(NovoNFController()->Transmite(nfe));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
}

TEST_F(NFController, RespostasDeRecusaEFalha)
{
    const QString titulo = QStringLiteral("Emissão da NF");
    // Rejeição comum: erro com o cStat.
    const int a = InsereNF(55, QStringLiteral("1"), 10, 3);
    ponte->Resposta.cStat = 539;
    ponte->Resposta.xMotivo = QStringLiteral("Duplicidade de NF-e");
    EXPECT_FALSE(NovoNFController()->Transmite(a));
    EXPECT_EQ(dialogos.Erros(), QStringList{QStringLiteral("cStat 539 - Duplicidade de NF-e")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, titulo);

    // Falha com chave: erro com os dois conselhos.
    dialogos.Limpa();
    ponte->Resposta.cStat = 0;
    ponte->Resposta.xMotivo = QStringLiteral("Tempo esgotado");
    ponte->Resposta.Chave = QStringLiteral("35240112345678000195550010000000101000000100");
    EXPECT_FALSE(NovoNFController()->Transmite(a));
    EXPECT_EQ(dialogos.Erros(),
              QStringList{QStringLiteral("Tempo esgotado\r\n\r\nA NF NÃO foi transmitida e voltou para REJEITADA — dá "
                                         "para corrigir e transmitir de novo.\r\nConfira a internet antes de tentar. Se "
                                         "o erro se repetir, avise o suporte.")});

    // Sem resposta nem da consulta: a nota pode estar autorizada; nada de
    // "corrigir e transmitir de novo", e sim consultar.
    dialogos.Limpa();
    ponte->Resposta.xMotivo = QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave.");
    ponte->Resposta.TalvezAutorizada = true;
    EXPECT_FALSE(NovoNFController()->Transmite(a));
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_FALSE(dialogos.Erros().front().contains(QStringLiteral("corrigir e transmitir")));
    EXPECT_TRUE(dialogos.Erros().front().contains(QStringLiteral("use Consultar nela")));
    ponte->Resposta.TalvezAutorizada = false;

    // Número já inutilizado: sim marca como inutilizada; não deixa rejeitada.
    for (bool sim : {false, true}) {
        dialogos.Limpa();
        const int n = InsereNF(55, QStringLiteral("1"), sim ? 20 : 21, 3);
        ponte->Resposta.cStat = 206;
        ponte->Resposta.xMotivo = QStringLiteral("NF-e já está inutilizada");
        dialogos.RespondeConfirma(sim);
        EXPECT_FALSE(NovoNFController()->Transmite(n));
        EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.contains(
            QStringLiteral("A numeração %1 (série 1) já está INUTILIZADA").arg(sim ? 20 : 21)));
        EXPECT_EQ(Situacao(n), sim ? 6 : 3);
        EXPECT_EQ(dialogos.Mensagens(), sim ? QStringList{QStringLiteral("NF marcada como INUTILIZADA (cStat 102).")}
                                            : QStringList{});
    }

    // NF-e de ajuste sem referência: a pergunta vem; não para tudo.
    dialogos.Limpa();
    ponte->Chamadas.clear();
    const int ajuste = InsereNF(55, QStringLiteral("1"), 30, 0, QStringLiteral("FINNFE"), QStringLiteral("3"));
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoNFController()->Transmite(ajuste));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_FALSE(NovoNFController()->Transmite(99999));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("NF não encontrada!")});
}

TEST_F(NFController, ExportacaoAutomaticaSoParaOsModelosDaConfiguracao)
{
    ponte->Autoriza = true;
    Config->SetNFLocalExportXML(pasta.Arquivo(QStringLiteral("exp")));
    Config->SetNFLocalExportModelos(QStringLiteral("55"));
    const int nfce = InsereNF(65, QStringLiteral("1"), 1, 3, QStringLiteral("DEST_CNPJCPF"), QStringLiteral("'52998224725'"));
    EXPECT_TRUE(NovoNFController()->Transmite(nfce));
    EXPECT_FALSE(ponte->Chamadas.join(QLatin1Char('|')).contains(QStringLiteral("exporta")));

    // A exportação falha: a autorização fica e o aviso explica.
    dialogos.Limpa();
    ponte->ExportaOK = false;
    const int nfe = InsereNF(55, QStringLiteral("1"), 2);
    EXPECT_TRUE(NovoNFController()->Transmite(nfe));
    EXPECT_EQ(Situacao(nfe), 2);
    ASSERT_FALSE(dialogos.Avisos().isEmpty());
    EXPECT_EQ(dialogos.Avisos().first(),
              QStringLiteral("A NF foi AUTORIZADA normalmente, mas a cópia automática do XML/PDF não saiu:\r\nXML não "
                             "guardado\r\n\r\nConfira a pasta da exportação automática na aba Fiscal da Configuração."));
}

TEST_F(NFController, ConsultaGravaSoRespostaDefinitiva)
{
    const int id = InsereNF(65, QStringLiteral("1"), 1, 1);
    ponte->Resposta.Situacao = 1;
    ponte->MensagemConsulta = QStringLiteral("Lote em processamento");
    EXPECT_TRUE(NovoNFController()->Consulta(id));
    EXPECT_EQ(Situacao(id), 1);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Lote em processamento")});

    dialogos.Limpa();
    ponte->Resposta.Situacao = 2;
    ponte->Resposta.cStat = 100;
    ponte->MensagemConsulta = QStringLiteral("Autorizado o uso da NF-e");
    EXPECT_TRUE(NovoNFController()->Consulta(id));
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Autorizado o uso da NF-e")});

    // Uma consulta de rejeição não desfaz a autorização.
    dialogos.Limpa();
    ponte->Resposta.Situacao = 3;
    ponte->Resposta.cStat = 539;
    ponte->MensagemConsulta = QStringLiteral("Rejeição");
    EXPECT_TRUE(NovoNFController()->Consulta(id));
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral(
                                     "Rejeição\r\n\r\nA resposta da SEFAZ NÃO foi gravada: a NF mudou de situação durante a consulta.")});
}

TEST_F(NFController, CancelamentoPedeJustificativaDeQuinzeCaracteres)
{
    // A data gravada é a do relógio do estado da empresa (sem UF, o de
    // Brasília), e a máquina pode estar em outro fuso.
    TFusoDaMaquina fuso("Asia/Tokyo");
    const QDateTime autorizada = QDateTime::currentDateTimeUtc()
                                     .toTimeZone(QTimeZone("America/Sao_Paulo"))
                                     .addSecs(-(23 * 3600 + 54 * 60));
    const int id = InsereNF(65, QStringLiteral("1"), 1, 2, QStringLiteral("DATA_AUTORIZACAO, ID_VENDA"),
                            QStringLiteral("'") + autorizada.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                                QStringLiteral("', 80"));
    ponte->Resposta.Situacao = 4;
    ponte->Resposta.cStat = 101;
    dialogos.RespondeConfirma(true)
        .RespondeTexto(QStringLiteral("  catorze letras  "))  // 14 depois de aparar
        .RespondeTexto(QStringLiteral("cliente desistiu"));  // 16
    EXPECT_TRUE(NovoNFController()->Cancela(id));
    const auto confirma = dialogos.DoTipo(TTipoDialogo::Confirma).value(0);
    EXPECT_EQ(confirma.Titulo, QStringLiteral("Cancelamento da NF"));
    EXPECT_TRUE(confirma.Texto.contains(QStringLiteral("Autorizada há 23,9 hora(s).")));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A SEFAZ exige justificativa de NO MÍNIMO 15 caracteres.\r\n"
                                                            "A sua tem 14 — escreva o motivo por extenso.")});
    // A caixa começa vazia: nada que o usuário não escreveu vai junto.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputTexto).value(0).Inicial, QString());
    EXPECT_EQ(ponte->Chamadas.value(0), QStringLiteral("cancela %1 cliente desistiu").arg(id));
    EXPECT_EQ(Situacao(id), 4);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COALESCE(ID_VENDA, 0) FROM NF WHERE ID = %1").arg(id)), 0);
    EXPECT_EQ(dialogos.Mensagens().last(), QStringLiteral("NF CANCELADA na SEFAZ.\r\nEvento registrado"));
    EXPECT_EQ(janela->Ligada, 0);
}

TEST_F(NFController, InutilizacaoECartaDeCorrecao)
{
    // Rejeitada por 539: nunca chega à ponte.
    const int usada = InsereNF(55, QStringLiteral("1"), 7, 3, QStringLiteral("CSTAT"), QStringLiteral("539"));
    EXPECT_FALSE(NovoNFController()->Inutiliza(usada));
    EXPECT_TRUE(ponte->Chamadas.isEmpty());
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("O número 7 (série 1) já foi usado por OUTRO documento")));

    dialogos.Limpa();
    const int livre = InsereNF(55, QStringLiteral("1"), 8, 3);
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("Erro na autorização, a nota será re-transmitida com outra numeração."));
    EXPECT_TRUE(NovoNFController()->Inutiliza(livre));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Numeração INUTILIZADA na SEFAZ.\r\nInutilização homologada")});
    // A justificativa começa vazia e vai só o que o usuário escreveu.
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputTexto).value(0).Inicial, QString());
    EXPECT_EQ(ponte->Chamadas.last(),
              QStringLiteral("inutiliza %1 Erro na autorização, a nota será re-transmitida com outra numeração.").arg(livre));

    // Carta: só NF-e autorizada; a quarta depois de três registradas.
    dialogos.Limpa();
    const int nfce = InsereNF(65, QStringLiteral("1"), 9, 2);
    EXPECT_FALSE(NovoNFController()->CartaCorrecao(nfce));
    const int rascunho = InsereNF(55, QStringLiteral("1"), 10, 0);
    EXPECT_FALSE(NovoNFController()->CartaCorrecao(rascunho));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("A carta de correção só existe para a NF-e modelo 55!"),
                                              QStringLiteral("Somente NF AUTORIZADA aceita carta de correção!")}));
    dialogos.Limpa();
    const int nfe = InsereNF(55, QStringLiteral("1"), 11, 2);
    for (int seq = 1; seq <= 3; ++seq)
        banco.Executa(QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA) VALUES (%1, 2, %2)").arg(nfe).arg(seq));
    dialogos.RespondeConfirma(true).RespondeMemo(QStringLiteral("onde  se & rua")).RespondeMemo(QStringLiteral("onde se lê rua a, leia-se rua b"));
    EXPECT_TRUE(NovoNFController()->CartaCorrecao(nfe));
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.startsWith(
        QStringLiteral("Enviar a 4ª carta de correção da NF nº 11?")));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A SEFAZ exige texto de NO MÍNIMO 15 caracteres.\r\n"
                                                            "O seu ficou com 13 — escreva a correção por extenso.")});
    EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("carta %1 ONDE SE LÊ RUA A, LEIA-SE RUA B").arg(nfe));

    dialogos.Limpa();
    EXPECT_FALSE(NovoNFController()->ImprimeEvento(nfe, 5, 2));
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Documento do evento"));
}

TEST_F(NFController, ExclusaoEVinculoDaVenda)
{
    const int autorizada = InsereNF(55, QStringLiteral("1"), 1, 2, QStringLiteral("ID_VENDA"), QStringLiteral("80"));
    EXPECT_FALSE(NovoNFController()->Exclui(autorizada));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("A NF nº 1 não está em rascunho nem rejeitada.")));

    // Rejeitada: a pergunta traz o conselho de inutilizar; sem a senha do suporte nada sai.
    dialogos.Limpa();
    const int rejeitada = InsereNF(55, QStringLiteral("1"), 2, 3);
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(NovoNFController()->Exclui(rejeitada));
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.contains(
        QStringLiteral("ATENÇÃO: esta NF está REJEITADA, e o número 2 é o dela.")));
    EXPECT_EQ(Situacao(rejeitada), 3);

    // Vincular a venda à mesma nota: true sem perguntar; a outra nota: pergunta e nada muda.
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->VinculaVenda(autorizada, 80));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    dialogos.RespondeConfirma(true);
    EXPECT_FALSE(NovoNFController()->VinculaVenda(rejeitada, 80));
    EXPECT_EQ(janela->Telas, QStringList{QStringLiteral("30/%1/0").arg(autorizada)});
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID_VENDA = 80")), 1);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoNFController()->VinculaVenda(rejeitada, 81));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Venda nº 81 vinculada à NF nº 2.")});

    // Desvincular com a janela do suporte fechada: aviso, pergunta e a senha.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).Cancela(TTipoDialogo::InputTexto);
    EXPECT_FALSE(NovoNFController()->DesvinculaVenda(rejeitada, 81));
    ASSERT_EQ(dialogos.Dialogos().size(), 3);
    EXPECT_EQ(dialogos.Dialogos()[0].Tipo, TTipoDialogo::Aviso);
    EXPECT_EQ(dialogos.Dialogos()[1].Tipo, TTipoDialogo::Confirma);
    EXPECT_EQ(dialogos.Dialogos()[2].Tipo, TTipoDialogo::InputTexto);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_VENDA FROM NF WHERE ID = %1").arg(rejeitada)), 81);
}

TEST_F(NFController, GeradorDeChavesCriaANumeracaoTransmitindo)
{
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("100"));
    const QString chave = QStringLiteral("35260311222333000181550010000005001123456780");
    const QDate marco(2026, 3, 1);

    // A ponte recusa: aviso com a mensagem dela, nada criado.
    ponte->MensagemChave = QStringLiteral("O mês/ano não pode ser futuro!");
    int id = 9;
    EXPECT_FALSE(NovoNFController()->GeraChave(55, 1, 500, marco, id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("O mês/ano não pode ser futuro!")});

    // O usuário desiste na pergunta.
    dialogos.Limpa();
    ponte->ChaveGerada = chave;
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoNFController()->GeraChave(55, 1, 500, marco, id));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("Criar a numeração 500, série 1, modelo 55, de 03/2026?\r\nChave: ") + chave));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);

    // Cria: transmitindo, sem valor, datada no dia 1 do mês, contador empurrado.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    ASSERT_TRUE(NovoNFController()->GeraChave(55, 1, 500, marco, id));
    ASSERT_GT(id, 0);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetSITUACAO(), 1);
    EXPECT_EQ(nf->GetCSTAT(), 0);
    EXPECT_EQ(nf->GetCHAVE(), chave);
    EXPECT_EQ(nf->GetNNF(), 500);
    EXPECT_EQ(nf->GetDATA_EMISSAO(), marco);
    EXPECT_EQ(nf->GetNATOP(), QStringLiteral("NUMERACAO GERADA - SEM DOCUMENTO"));
    EXPECT_EQ(nf->GetXMOTIVO(),
              QStringLiteral("NUMERACAO CRIADA PELO GERADOR DE CHAVES - SITUACAO REAL AINDA NAO CONSULTADA NA SEFAZ."));
    EXPECT_EQ(nf->GetVNF(), Currency());
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("501"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS")), 0);
    EXPECT_EQ(NovoNFModel()->dataListagem(id), marco);
    EXPECT_TRUE(dialogos.Mensagens().value(0).startsWith(QStringLiteral("Numeração 500, série 1, modelo 55 criada.")));
    EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("gera chave 55 1 500 03/2026"));

    // A mesma chave de novo: devolve a nota que existe e não cria nada.
    dialogos.Limpa();
    int outra = 0;
    EXPECT_FALSE(NovoNFController()->GeraChave(55, 1, 500, marco, outra));
    EXPECT_EQ(outra, id);
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Esta numeração JÁ está no sistema:\r\n") + chave +
                                             QStringLiteral("\r\n\r\nNada foi criado — a NF que já existia continua como está.")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Gerador de chaves"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 1);
}

TEST_F(NFController, GeradorDeChavesComNumeroJaUsadoEmOutroMes)
{
    InsereNF(65, QStringLiteral("1"), 7, 2);
    ponte->ChaveGerada = QStringLiteral("35260211222333000181650010000000071123456780");
    dialogos.RespondeConfirma(true);
    int id = 0;
    EXPECT_FALSE(NovoNFController()->GeraChave(65, 1, 7, QDate(2026, 2, 1), id));
    EXPECT_EQ(id, 0);
    const QString aviso = dialogos.Avisos().value(0);
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Não deu para criar a numeração 7 da série 1 (modelo 65).\r\n"
                                                "O motivo mais provável é que esse número já exista no sistema, "
                                                "cadastrado em outro mês.\r\n\r\n")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 1);
}

TEST_F(NFController, ClonaPerguntaEAbreORascunho)
{
    const int origem = InsereNF(55, QStringLiteral("1"), 12, 2);
    int novo = 0;
    dialogos.RespondeConfirma(false);
    EXPECT_FALSE(NovoNFController()->Clona(origem, novo));
    EXPECT_TRUE(dialogos.Ultimo().Texto.startsWith(QStringLiteral("Clonar a NF nº 12 (série 1, modelo 55)?")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 1);
    dialogos.RespondeConfirma(true);
    EXPECT_TRUE(NovoNFController()->Clona(origem, novo));
    EXPECT_GT(novo, origem);
    EXPECT_EQ(Situacao(novo), 0);
    dialogos.Limpa();
    EXPECT_FALSE(NovoNFController()->Clona(999, novo));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("NF não encontrada!")});
}

TEST_F(NFController, ImportacaoRelataCadaArquivo)
{
    Config->SetCNPJ(CnpjEmpresa);
    // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
    Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    GravaConfig(QStringLiteral("NF_SERIE_65"), QStringLiteral("1"));
    TArquivoNF boa;
    boa.modelo = 65;
    TArquivoNF outroModelo;
    outroModelo.numero = 121;
    // Número que já existe na série: o banco recusa e a importação segue.
    TArquivoNF repetida;
    repetida.modelo = 65;
    repetida.numero = 9;
    InsereNF(65, QStringLiteral("1"), 9, 2);
    const QStringList arquivos = {
        GravaArquivoNF(pasta.Arquivo(QStringLiteral("a.xml")), Xml(boa)),
        GravaArquivoNF(pasta.Arquivo(QStringLiteral("b.xml")), Xml(repetida)),
        GravaArquivoNF(pasta.Arquivo(QStringLiteral("c.xml")), Xml(outroModelo)),
    };
    dialogos.RespondeArquivos(arquivos).RespondeConfirma(true);
    EXPECT_TRUE(NovoNFController()->ImportaXML(65));
    const QString relatorio = dialogos.Mensagens().value(0);
    EXPECT_TRUE(relatorio.startsWith(QStringLiteral("2 importado(s), 1 recusado(s) de 3 arquivo(s).\r\n\r\nOK     a.xml: Nota PRÓPRIA")))
        << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("\r\nRECUSADO  b.xml: Erro inesperado: ")));
    EXPECT_TRUE(relatorio.contains(QStringLiteral("\r\nOK     c.xml: Nota PRÓPRIA recuperada: modelo 55")));
    EXPECT_TRUE(relatorio.endsWith(QStringLiteral("\r\n\r\nAtenção: 1 nota(s) entrou(aram) no OUTRO modelo e não aparece(m) "
                                                  "nesta listagem. Troque para a listagem do outro modelo para vê-la(s).")));
    EXPECT_EQ(janela->Detalhes, (QStringList{QStringLiteral("Arquivo 1 de 3: a.xml"), QStringLiteral("Arquivo 2 de 3: b.xml"),
                                             QStringLiteral("Arquivo 3 de 3: c.xml")}));
    EXPECT_EQ(janela->Ligada, 0);
    EXPECT_EQ(dialogos.Dialogos()[1].Tipo, TTipoDialogo::Confirma);
    EXPECT_TRUE(dialogos.Dialogos()[1].Texto.startsWith(QStringLiteral("Importar 3 arquivo(s)?")));

    // Nada importado: aviso e false; nenhum arquivo escolhido: false sem mais nada.
    dialogos.Limpa();
    dialogos.RespondeArquivos({arquivos[0]}).RespondeConfirma(true);
    EXPECT_FALSE(NovoNFController()->ImportaXML(65));
    EXPECT_TRUE(dialogos.Avisos().value(0).startsWith(QStringLiteral("0 importado(s), 1 recusado(s) de 1 arquivo(s).")));
    dialogos.Limpa();
    dialogos.Cancela(TTipoDialogo::SelecionaArquivos);
    EXPECT_FALSE(NovoNFController()->ImportaXML(65));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);
}

TEST_F(NFController, ExportacaoEEmail)
{
    const int autorizada = InsereNF(55, QStringLiteral("1"), 3, 2);
    dialogos.RespondePasta(pasta.Arquivo(QStringLiteral("saida")));
    EXPECT_TRUE(NovoNFController()->Exporta(autorizada));
    ponte->ExportaOK = false;
    dialogos.RespondePasta(pasta.Arquivo(QStringLiteral("saida")));
    EXPECT_FALSE(NovoNFController()->Exporta(autorizada));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("XML não guardado")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Exportação da NF"));

    // E-mail: só autorizada; endereço digitado vai para o cadastro do cliente.
    dialogos.Limpa();
    const int rascunho = InsereNF(55, QStringLiteral("1"), 4, 0);
    EXPECT_FALSE(NovoNFController()->EnviaEmail(rascunho));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Só dá para enviar por e-mail a NF AUTORIZADA!")});

    dialogos.Limpa();
    banco.Executa(QStringLiteral("UPDATE CLIENTES SET EMAIL = NULL WHERE ID = 1"));
    banco.Executa(QStringLiteral("UPDATE NF SET ID_CLIENTE = 1 WHERE ID = %1").arg(autorizada));
    dialogos.RespondeTexto(QStringLiteral("  Compras@Exemplo.com.br ")).RespondeConfirma(true);
    EXPECT_TRUE(NovoNFController()->EnviaEmail(autorizada));
    EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("email %1 Compras@Exemplo.com.br").arg(autorizada));
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("E-mail enviado para Compras@Exemplo.com.br")});
    EXPECT_EQ(dialogos.Pendentes(), 0) << "o consumidor padrão não recebe a oferta de gravar o e-mail";
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.startsWith(
        QStringLiteral("Enviar a NF nº 3 por e-mail?\r\nPara: Compras@Exemplo.com.br")));

    // Falha no envio: aviso com a mensagem da ponte.
    dialogos.Limpa();
    ponte->EmailOK = false;
    dialogos.RespondeTexto(QStringLiteral("a@b.com")).RespondeConfirma(true);
    EXPECT_FALSE(NovoNFController()->EnviaEmail(autorizada));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Servidor recusou")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Envio por e-mail"));
}

TEST_F(NFController, JanelaDoGeradorDeChaves)
{
    // Só a NFC-e ativa: o combo só tem ela, já escolhida; série 0 e número
    // 999.999.999 cabem, número 0 não.
    Config->SetNFAtiva55(false);
    Config->SetNFAtiva65(true);
    {
        TGeradorChavesFiscaisView tela;
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("Gerador de Chaves Fiscais"));
        ASSERT_EQ(tela.cbModelo->count(), 1);
        EXPECT_EQ(tela.cbModelo->currentText(), QStringLiteral("65 - NFC-e"));
        tela.edtSerie->setValue(0);
        EXPECT_EQ(tela.edtSerie->value(), 0);
        tela.edtNumero->setValue(999999999);
        EXPECT_EQ(tela.edtNumero->value(), 999999999);
        tela.edtNumero->setValue(0);
        EXPECT_EQ(tela.edtNumero->value(), 1);

        // Gera a NFC-e 999.999.999 da série 0 de março: o período é o dia 1.
        tela.edtNumero->setValue(999999999);
        tela.dtpMesAno->setDate(QDate(2026, 3, 17));
        ponte->ChaveGerada = QStringLiteral("35260311222333000181650009999999991123456780");
        dialogos.RespondeConfirma(true);
        tela.btnGerarClick();
        EXPECT_GT(tela.ID, 0);
        EXPECT_EQ(tela.Modelo, 65);
        EXPECT_EQ(tela.Periodo, QDate(2026, 3, 1));
        EXPECT_EQ(ponte->Chamadas.last(), QStringLiteral("gera chave 65 0 999999999 03/2026"));
    }
    // Nenhum modelo ativo: avisa e não chama a ponte.
    dialogos.Limpa();
    Config->SetNFAtiva65(false);
    TGeradorChavesFiscaisView vazia;
    EXPECT_EQ(vazia.cbModelo->count(), 0);
    const int chamadas = int(ponte->Chamadas.size());
    vazia.btnGerarClick();
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("Escolha o modelo do documento!")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("TGeradorChavesFiscaisView - btnGerarClick"));
    EXPECT_EQ(int(ponte->Chamadas.size()), chamadas);
    EXPECT_EQ(vazia.ID, 0);
}

} // namespace

}  // namespace nf_controller_test
