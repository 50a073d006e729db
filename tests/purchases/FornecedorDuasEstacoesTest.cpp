// Duas estações importam o XML de compra de um fornecedor que ainda não está
// cadastrado. A outra estação (uma conexão deste processo ao servidor de
// teste) cadastrou o fornecedor e segura a transação sem confirmar; a estação
// (um processo filho) importa pelo mesmo caminho da tela, TEntradaXmlController::
// Importa. A nota nunca entra sem o fornecedor: a estação espera o cadastro
// da outra e usa o dela; passado o prazo, recusa a nota sem gravar nada.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "purchases/controller.entrada_xml.h"
#include "tests/purchases/ComprasTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace fornecedor_duas_estacoes_test {

namespace {

class FornecedorDuasEstacoes : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

} // namespace

// A estação: importa o arquivo pela tela (escolha do arquivo, confirmação) e
// escreve na saída o relatório que o usuário leria.
TEST_F(FornecedorDuasEstacoes, Estacao)
{
    if (!TOutraEstacao::ConectaComoFilho())
        GTEST_SKIP() << "só roda como estação do teste de importação em duas estações";
    if (const int prazo = TOutraEstacao::Inteiro("PRAZO"); prazo > 0) DefineLimiteEsperaTravaMs(prazo);
    pasta.PoeSchemasDoPrograma();
    // A AC que emitiu o certificado do fornecedor que assinou a nota (a do teste que chama).
    Config->SetNFArquivoCA(TOutraEstacao::Variavel("AC"));
    Config->SetCNPJ(CnpjLoja);

    dialogos.RespondeArquivos({TOutraEstacao::Variavel("XML")}).RespondeConfirma(true);
    NovoEntradaXmlController()->Importa();
    for (const TDialogoRegistrado& d : dialogos.Dialogos())
        std::printf("DIALOGO %d: %s\n", int(d.Tipo), qPrintable(d.Texto));
    std::fflush(stdout);
    DefineLimiteEsperaTravaMs(0);
    TOutraEstacao::Desconecta();
}

// A outra estação confirma o cadastro dela quando esta já esbarrou nele e
// tentou de novo (esperando), ou quando esta terminou sem esperar; ou nunca
// confirma (a estação desiste no prazo dela e nada grava).
TEST_F(FornecedorDuasEstacoes, NotaNuncaEntraSemOFornecedorQueAOutraCadastra)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";

    const struct {
        const char* nome;
        bool outraConfirma;
    } casos[] = {{"a outra confirma", true}, {"a outra não confirma no prazo", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TBancoTeste doServidor(*servidor, true);
        // Cada tentativa de cadastro (também a que esbarra) conta numa
        // sequência, que não volta com o desfazer.
        doServidor.Executa(QStringLiteral("CREATE SEQUENCE TESTE_CADASTROS"));
        doServidor.Executa(QStringLiteral("CREATE TRIGGER TESTE_CONTA_CADASTROS FOR FORNECEDORES BEFORE INSERT AS\n"
                                          "BEGIN\n"
                                          "  IF (GEN_ID(TESTE_CADASTROS, 1) = 0) THEN EXIT;\n"
                                          "END"));
        const TNotaFornecedor nota;
        const QString arquivo = pasta.Arquivo(QStringLiteral("compra.xml"));
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(XmlNota(nota).toUtf8());
        }

        // A outra estação: o fornecedor cadastrado, sem confirmar.
        TQuorDB outra(doServidor.Parametros());
        outra.Query.SetSQL(QStringLiteral("INSERT INTO FORNECEDORES (INDIEDEST, CNPJ, IE, RAZAO, FANTASIA, ATIVO) "
                                          "VALUES (1, :CNPJ, '111111111111', 'DISTRIBUIDORA EXEMPLO LTDA', "
                                          "'DISTRIBUIDORA EXEMPLO LTDA', TRUE) RETURNING ID"));
        outra.Query.ParamByName(QStringLiteral("CNPJ")).SetString(CnpjFornecedor);
        outra.Query.Open();
        const int daOutra = outra.Query.Fields(0).AsInteger();
        outra.Query.Close();

        TOutraEstacao filho(*servidor, doServidor.Parametros().LocalBanco);
        filho.Variavel(QStringLiteral("XML"), arquivo);
        filho.Variavel(QStringLiteral("AC"), TCertificadosTeste::Instancia().CAPem);
        // Esperando pela outra, a estação tem prazo de sobra; sem confirmação, um curto.
        filho.Variavel(QStringLiteral("PRAZO"), caso.outraConfirma ? 120000 : 1500);
        ASSERT_TRUE(filho.Inicia(QStringLiteral("*FornecedorDuasEstacoes.Estacao")));
        QProcess& estacao = filho.Processo();

        // 1: o cadastro da outra; 2: o desta, que esbarrou; 3: desta de novo.
        TQuorDB olha(doServidor.Parametros());
        auto tentativas = [&olha] {
            olha.Query.SetSQL(QStringLiteral("SELECT GEN_ID(TESTE_CADASTROS, 0) FROM RDB$DATABASE"));
            olha.Query.Open();
            const int64_t n = olha.Query.Fields(0).AsInt64();
            olha.Query.Close();
            olha.Conexao.Commit();
            return n;
        };
        bool confirmou = false;
        QElapsedTimer limite;
        limite.start();
        // O limite só evita um teste parado se a estação nunca terminar.
        while (estacao.state() != QProcess::NotRunning && limite.elapsed() < 240000) {
            if (caso.outraConfirma && !confirmou && tentativas() >= 3) {
                outra.Conexao.Commit();
                confirmou = true;
            }
            estacao.waitForFinished(20);
        }
        ASSERT_EQ(estacao.state(), QProcess::NotRunning) << "a estação não terminou";
        // Confirmado com a estação ainda esperando (tentando de novo) pelo cadastro.
        const bool esperou = confirmou;
        if (!confirmou) {
            if (caso.outraConfirma) {
                outra.Conexao.Commit();
                confirmou = true;
            } else {
                DesfazTransacao(outra);
            }
        }
        QByteArray bruta;
        EXPECT_TRUE(filho.Termina(bruta)) << bruta.toStdString();
        const QString saida = QString::fromUtf8(bruta);
        if (caso.outraConfirma) {
            EXPECT_TRUE(esperou) << "a estação não esperou o cadastro da outra";
        }
        EXPECT_FALSE(saida.contains(QStringLiteral("SEM fornecedor"))) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("entrou sem ele"))) << saida.toStdString();

        const QString entradas = QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML");
        if (caso.outraConfirma) {
            EXPECT_EQ(doServidor.Inteiro(entradas), 1) << saida.toStdString();
            EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT MAX(ID_FORNECEDOR) FROM ENTRADA_XML")), daOutra)
                << saida.toStdString();
            EXPECT_EQ(doServidor.Inteiro(QStringLiteral("SELECT COUNT(*) FROM FORNECEDORES WHERE CNPJ = '%1'")
                                             .arg(CnpjFornecedor)),
                      1);
        } else {
            EXPECT_EQ(doServidor.Inteiro(entradas), 0) << saida.toStdString();
            EXPECT_TRUE(saida.contains(QStringLiteral("Outra estação está cadastrando o fornecedor desta nota (%1) "
                                                      "agora e ainda não terminou. Nada foi gravado aqui: importe "
                                                      "de novo em instantes.")
                                           .arg(CnpjFornecedor)))
                << saida.toStdString();
        }
        if (olha.Conexao.InTransaction()) olha.Conexao.Commit();
    }
    LiberaConexoesBanco();
}

} // namespace fornecedor_duas_estacoes_test
