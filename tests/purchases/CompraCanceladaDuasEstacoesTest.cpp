// A compra de uma nota e o cancelamento dela chegando ao mesmo tempo em duas
// estações: uma estação (um processo filho) importa o XML da nota pela tela
// de entrada, a outra (este processo) grava o cancelamento que a
// distribuição de DF-e entregou, ou o contrário. A primeira para na
// confirmação (um gatilho do teste segura a transação dela até este processo
// mandar seguir), com tudo já gravado e sem confirmar; a segunda roda
// inteira nesse meio. Em qualquer ordem a compra nunca fica valendo: ou entra
// marcada cancelada, ou é recusada por estar cancelada.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorDBConflitos.h"
#include "purchases/controller.entrada_xml.h"
#include "purchases/model.dfe_distribuicao.h"
#include "purchases/model.entrada_xml.h"
#include "tests/purchases/ComprasTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace compra_cancelada_duas_estacoes_test {

namespace {

class CompraCanceladaDuasEstacoes : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// O cancelamento da nota como a distribuição o entrega: o evento do emitente.
TDocumentoDFe Cancelamento(const QString& chave)
{
    TDocumentoDFe d;
    d.NSU = 501;
    d.Tipo = 4;
    d.Modelo = 55;
    d.Chave = chave;
    d.CNPJEmit = CnpjFornecedor;
    d.DataEmissao = QDateTime::currentDateTime();
    d.NProt = QStringLiteral("135260000099999");
    d.TpEvento = 110111;
    d.XEvento = QStringLiteral("Cancelamento");
    d.NSeqEvento = 1;
    d.XML = QStringLiteral("<procEventoNFe/>");
    return d;
}

// ac: a AC que emitiu o certificado do fornecedor que assinou a nota (a do
// processo que montou a nota).
void PreparaConfig(const QString& ac)
{
    Config->SetNFArquivoCA(ac);
    Config->SetCNPJ(CnpjLoja);
    Config->SetUsuarioID(1);
}

} // namespace

// A estação que chega primeiro: importa a nota pela tela, ou grava o
// cancelamento pelo modelo da distribuição; a transação dela para na
// confirmação até o pai mandar seguir.
TEST_F(CompraCanceladaDuasEstacoes, Estacao)
{
    if (!TOutraEstacao::ConectaComoFilho()) GTEST_SKIP() << "só roda como estação do teste de compra e cancelamento";
    pasta.PoeSchemasDoPrograma();
    PreparaConfig(TOutraEstacao::Variavel("AC"));
    if (TOutraEstacao::Variavel("ACAO") == QLatin1String("importa")) {
        dialogos.RespondeArquivos({TOutraEstacao::Variavel("XML")}).RespondeConfirma(true);
        NovoEntradaXmlController()->Importa();
        for (const TDialogoRegistrado& d : dialogos.Dialogos())
            std::printf("DIALOGO %d: %s\n", int(d.Tipo), qPrintable(d.Texto));
    } else {
        const bool gravou = NovoDFeModel()->adiciona(55, Cancelamento(TOutraEstacao::Variavel("CHAVE")));
        std::printf("CANCELAMENTO %s\n", gravou ? "gravado" : "nao gravado");
    }
    std::fflush(stdout);
    TOutraEstacao::Desconecta();
}

TEST_F(CompraCanceladaDuasEstacoes, CompraNuncaValeComOCancelamentoAoMesmoTempo)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    pasta.PoeSchemasDoPrograma();
    const TNotaFornecedor nota;
    const QString chave = ChaveNota(nota);
    const QString arquivo = pasta.Arquivo(QStringLiteral("compra.xml"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(XmlNota(nota).toUtf8());
    }

    const struct {
        const char* nome;
        const char* primeira;  // a ação da estação que para na confirmação
        const char* tabela;    // a gravação dela que liga a parada
    } casos[] = {{"a compra primeiro, o cancelamento no meio dela", "importa", "ENTRADA_XML"},
                 {"o cancelamento primeiro, a compra no meio dele", "cancela", "DFE"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TBancoTeste doServidor(*servidor, true);
        IniciaConfig();
        PreparaConfig(TCertificadosTeste::Instancia().CAPem);
        // A parada: a transação que gravou na tabela, e só a primeira delas,
        // gira na confirmação até a sequência TESTE_SEGUE andar (um teto de
        // voltas só evita um servidor preso se este processo cair).
        doServidor.Executa(QStringLiteral("CREATE SEQUENCE TESTE_CHEGOU"));
        doServidor.Executa(QStringLiteral("CREATE SEQUENCE TESTE_SEGUE"));
        doServidor.Executa(QStringLiteral("CREATE TRIGGER TESTE_MARCA_PARADA FOR %1 AFTER INSERT AS\n"
                                          "BEGIN\n"
                                          "  RDB$SET_CONTEXT('USER_TRANSACTION', 'TESTE_PARA', '1');\n"
                                          "END")
                               .arg(QString::fromLatin1(caso.tabela)));
        doServidor.Executa(QStringLiteral("CREATE TRIGGER TESTE_PARADA ON TRANSACTION COMMIT AS\n"
                                          "  DECLARE VARIABLE I BIGINT = 0;\n"
                                          "BEGIN\n"
                                          "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TESTE_PARA') IS NOT NULL) THEN\n"
                                          "    IF (GEN_ID(TESTE_CHEGOU, 1) = 1) THEN\n"
                                          "      WHILE (GEN_ID(TESTE_SEGUE, 0) = 0 AND I < 4000000000) DO I = I + 1;\n"
                                          "END"));
        auto chegou = [&doServidor] {
            return doServidor.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_CHEGOU, 0) FROM RDB$DATABASE"));
        };

        TOutraEstacao filho(*servidor, doServidor.Parametros().LocalBanco);
        filho.Variavel(QStringLiteral("ACAO"), QString::fromLatin1(caso.primeira));
        filho.Variavel(QStringLiteral("XML"), arquivo);
        filho.Variavel(QStringLiteral("CHAVE"), chave);
        filho.Variavel(QStringLiteral("AC"), TCertificadosTeste::Instancia().CAPem);
        ASSERT_TRUE(filho.Inicia(QStringLiteral("*CompraCanceladaDuasEstacoes.Estacao")));
        QProcess& estacao = filho.Processo();
        QElapsedTimer limite;
        limite.start();
        // O limite só evita um teste parado se a estação nunca chegar.
        while (chegou() == 0 && estacao.state() != QProcess::NotRunning && limite.elapsed() < 120000)
            estacao.waitForFinished(10);
        ASSERT_EQ(chegou(), 1) << "a estação não chegou à confirmação: " << estacao.readAll().toStdString();

        // A segunda gravação, aqui, com a primeira parada: quando ela esbarra
        // na primeira (e espera para refazer), ou quando termina sem esbarrar,
        // a primeira segue.
        TEsperaPelaTrava prazo;
        const quint64 pausasAntes = PausasPorConflito();
        std::atomic<bool> terminou{false};
        bool gravou = false;
        TRetornoEntradaXml retorno;
        std::thread segunda([&] {
            if (QLatin1String(caso.primeira) == QLatin1String("importa"))
                gravou = NovoDFeModel()->adiciona(55, Cancelamento(chave));
            else
                gravou = NovoEntradaXmlModel()->importaArquivo(arquivo, retorno);
            terminou = true;
        });
        limite.restart();
        while (!terminou && PausasPorConflito() == pausasAntes && limite.elapsed() < 120000) QThread::msleep(1);
        const bool esbarrou = PausasPorConflito() != pausasAntes;
        doServidor.Inteiro(QStringLiteral("SELECT GEN_ID(TESTE_SEGUE, 1) FROM RDB$DATABASE"));
        segunda.join();
        QByteArray bruta;
        EXPECT_TRUE(filho.Termina(bruta)) << bruta.toStdString();
        const std::string saida = bruta.toStdString();

        // A compra nunca fica valendo: entrou cancelada ou não entrou.
        EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE COALESCE(CSTAT, 0) <> 101")),
                  0)
            << saida << " / " << retorno.Mensagem.toStdString();
        EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DFE WHERE TPEVENTO = 110111")), 1) << saida;
        EXPECT_TRUE(esbarrou) << "a segunda gravação não esbarrou na primeira";
        if (QLatin1String(caso.primeira) == QLatin1String("importa")) {
            // a compra entrou, e o cancelamento a marcou
            EXPECT_TRUE(gravou);
            EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE CSTAT = 101 AND "
                                                        "NPROT_CANCELAMENTO = '135260000099999'")),
                      1)
                << saida;
        } else {
            // a compra foi recusada por estar cancelada
            EXPECT_FALSE(gravou);
            EXPECT_TRUE(retorno.Mensagem.startsWith(QStringLiteral("Esta nota está CANCELADA na SEFAZ")))
                << retorno.Mensagem.toStdString();
            EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 0);
        }
        Config.reset();
    }
    LiberaConexoesBanco();
}

} // namespace compra_cancelada_duas_estacoes_test
