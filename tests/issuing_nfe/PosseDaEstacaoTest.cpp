// A posse de uma NF entre estações, com processos de verdade num servidor
// Firebird: a pasta do programa clonada de outro computador (o mesmo nome de
// máquina, outra identidade) ganha outra estação e nunca solta pela conta de
// processos a posse de quem a tomou; um veredito (na NF ou no desfecho de uma
// versão enviada) só é gravado por quem tem a posse da nota.
//
// O teste pai inicia o servidor, grava a nota e roda este mesmo executável
// só com o teste "Estacao", que lê o banco, a pasta do programa e o seu papel
// pelo ambiente (sem as variáveis ele não faz nada). Cada estação é a
// instalação da sua pasta neste computador, como no programa: a identidade
// dela vem do arquivo Estacao.id da pasta; a pasta clonada de outro
// computador traz o arquivo feito lá.
#include "bridge/QuorDoxNF.h"
#include "data/QuorCore.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/dbo.nf_retorno.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_fluxos.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/cte/model.cte.h"
#include "issuing/mdfe/model.mdf.h"
#include "platform/IdentidadeMaquina.h"
#include "platform/PastaPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/StatusNaLista.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace posse_da_estacao_test {

namespace {

class PosseDaEstacao : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }

    // Roda a estação da pasta com o papel dado até o fim; devolve a saída dela.
    QString Roda(const TBancoTeste& banco, const TServidorFirebird& servidor, const QString& pastaEstacao, int idNF,
                 const char* papel)
    {
        TOutraEstacao estacao(servidor, banco.Parametros().LocalBanco);
        estacao.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaEstacao);
        estacao.Variavel(QStringLiteral("NF"), idNF);
        estacao.Variavel(QStringLiteral("PAPEL"), QString::fromLatin1(papel));
        EXPECT_TRUE(estacao.Inicia(QStringLiteral("PosseDaEstacao.Estacao")));
        // Um processo que só conecta e grava uma linha: o limite é folga de
        // máquina carregada, não espera de nada.
        QByteArray bruta;
        EXPECT_TRUE(estacao.Termina(bruta, 120000)) << bruta.toStdString();
        return QString::fromUtf8(bruta);
    }
};

// O valor de "<marca> <valor>" na saída da estação ("" quando não há).
QString Valor(const QString& saida, const QString& marca)
{
    for (const QString& linha : saida.split(QLatin1Char('\n')))
        if (linha.startsWith(marca + QLatin1Char(' '))) return linha.mid(marca.size() + 1).trimmed();
    return QString();
}

// NFC-e "transmitindo"-ável: rejeitada, com uma versão enviada sem desfecho
// (à espera da consulta da chave, como a de um envio que parou no meio).
int NotaComEnvioSemDesfecho(const TBancoTeste& banco, int numero)
{
    TQuorDB db;
    db.Query.SetSQL(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, CHAVE) VALUES (65, '1', %1, 3, "
                                   "'35260112345678000199650010000000011000000019') RETURNING ID")
                        .arg(numero));
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, REGISTRO, DIGEST, XML, RESULTADO, "
                                 "TENTATIVA) VALUES (%1, '35260112345678000199650010000000011000000019', 1, "
                                 "CURRENT_TIMESTAMP, 'ZGlnZXN0', '<NFe/>', 0, CURRENT_TIMESTAMP)")
                      .arg(id));
    return id;
}

} // namespace

// Uma estação: na pasta e com a identidade de computador dadas, faz o seu
// papel com a nota e escreve o resultado na saída.
TEST_F(PosseDaEstacao, Estacao)
{
    if (!TOutraEstacao::ConectaBancoComoFilho())
        GTEST_SKIP() << "só roda como estação do teste da posse entre estações";
    DefinePastaPrograma(TOutraEstacao::Variavel("PASTA_PROGRAMA"));
    IniciaConfig();
    QString aviso;
    {
        TQuorDB db;
        aviso = RegistraEstacaoNaPartida(db);
    }
    const int id = TOutraEstacao::Inteiro("NF");
    const QString papel = TOutraEstacao::Variavel("PAPEL");
    std::printf("posse_estacao %s\n", qPrintable(IdDaEstacao()));
    std::printf("posse_aviso %s\n", qPrintable(aviso.replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    if (papel == QLatin1String("segura")) {
        // Toma a nota e fica vivo com ela (a SEFAZ lenta, no meio do envio)
        // até o pai mandar parar.
        const QByteArray tomou = QStringLiteral("posse_estacao %1\nposse_tomou %2\nposse_posse %3\n")
                                     .arg(IdDaEstacao())
                                     .arg(NovoNFEnvioModel()->trava(id) ? 1 : 0)
                                     .arg(PosseDestaEstacao())
                                     .toUtf8();
        TOutraEstacao::AvisaPai(QStringLiteral("tomou"), tomou);
        TOutraEstacao::EsperaPai(QStringLiteral("fim"));
    } else if (papel == QLatin1String("seguraDoc")) {
        // Toma a versão sem desfecho de um CT-e ou MDF-e (como Transmitir) e
        // fica vivo com ela até o pai mandar parar.
        const QByteArray tomou =
            QStringLiteral("posse_tomou %1\nposse_posse %2\n").arg(TomaEnvioPendente(id) ? 1 : 0).arg(PosseDoProcesso()).toUtf8();
        TOutraEstacao::AvisaPai(QStringLiteral("tomou"), tomou);
        TOutraEstacao::EsperaPai(QStringLiteral("fim"));
    } else if (papel == QLatin1String("marca") || papel == QLatin1String("balcao") ||
               papel == QLatin1String("balcaoAberto")) {
        QString saida = QStringLiteral("posse_estacao %1\nposse_aviso %2\n")
                            .arg(IdDaEstacao(), QString(aviso).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        if (papel == QLatin1String("marca")) {
            // Uma venda deste caixa cujo DANFCe ainda não saiu.
            ControleNF::PoeMarcaDANFCe(id);
        } else {
            // A abertura do balcão: a retomada das vendas interrompidas, que
            // oferece o DANFCe que não saiu (respondido com Não).
            for (int i = 0; i < 6; ++i) dialogos.RespondeConfirma(false);
            RetomaVendasInterrompidasNFCe(1);
            for (const TDialogoRegistrado& d : dialogos.Dialogos())
                saida += QStringLiteral("posse_dialogo ") + QString(d.Texto).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                         QLatin1Char('\n');
            dialogos.Limpa();
        }
        if (papel == QLatin1String("balcaoAberto")) {
            // Segue aberto até o pai mandar parar.
            TOutraEstacao::AvisaPai(QStringLiteral("aberto"), saida.toUtf8());
            TOutraEstacao::EsperaPai(QStringLiteral("fim"));
        } else {
            std::printf("%s", qPrintable(saida));
        }
    } else if (papel == QLatin1String("instala")) {
        // Só a partida: a pasta fica com a identidade da estação.
    } else if (papel == QLatin1String("tomaDoc")) {
        std::printf("posse_tomou %d\n", TomaEnvioPendente(id) ? 1 : 0);
    } else if (papel == QLatin1String("toma")) {
        // Toma a nota e sai sem soltá-la (o processo dela não existe mais).
        std::printf("posse_tomou %d\n", NovoNFEnvioModel()->trava(id) ? 1 : 0);
    } else if (papel == QLatin1String("retoma")) {
        // O que Transmitir e Consultar fazem antes de tomar a nota.
        RetomaPosseDeProcessoParado(id);
        LiberaPosseAbandonada(id, PrazoPosseContingenciaSegundos, false);
        const bool tomou = NovoNFEnvioModel()->trava(id);
        std::printf("posse_tomou %d\n", tomou ? 1 : 0);
        if (!tomou) std::printf("posse_texto %s\n", qPrintable(TextoNFSendoEnviada(id).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    } else if (papel == QLatin1String("partida")) {
        // A partida do programa nesta pasta (a retomada das notas enviadas
        // sem desfecho, sem ponte fiscal: nenhuma nota desta estação aqui).
        RetomaNFsInterrompidas();
    } else if (papel == QLatin1String("substitui")) {
        // A venda do caixa sai numa substituta: a primeira deixa a venda.
        TQuorDB db;
        TTransacao transacao(db);
        const bool gravou = RegistraSubstituicaoNaTransacao(db, id, id + 1000, 900, 555);
        if (gravou) transacao.Confirma();
        else transacao.Desfaz();
        std::printf("posse_gravou %d\n", gravou ? 1 : 0);
    } else if (papel == QLatin1String("conclui")) {
        int substituicao = 0;
        {
            TQuorDB db;
            db.OpenSQL(QStringLiteral("SELECT ID FROM NF_SUBSTITUICOES WHERE ID_NF = %1 AND SITUACAO = 0").arg(id));
            if (!db.Query.Eof()) substituicao = db.Query.Fields(0).AsInteger();
            db.Query.Close();
            db.Conexao.Commit();
        }
        std::printf("posse_gravou %d\n",
                    ConcluiSubstituicao(substituicao, ssInutilizada, QStringLiteral("Número inutilizado")) ? 1 : 0);
    } else if (papel == QLatin1String("vincula")) {
        std::printf("posse_gravou %d\n", NovoNFModel()->vincula(id, 556) ? 1 : 0);
    } else if (papel == QLatin1String("desvincula")) {
        std::printf("posse_gravou %d\n", NovoNFModel()->desvinculaVenda(id) ? 1 : 0);
    } else if (papel == QLatin1String("grava217")) {
        // A resposta de uma consulta que a SEFAZ não conhece a chave.
        TRetornoNF r;
        r.Situacao = 3;
        r.cStat = 217;
        r.xMotivo = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
        std::printf("posse_gravou %d\n", NovoNFModel()->gravaConsulta(id, r) ? 1 : 0);
    } else {
        // O desfecho da versão mais nova, como a transmissão o grava depois
        // da resposta (ou da falta dela).
        TEnvioNF versao;
        if (!NovoNFEnvioModel()->ultimo(id, versao)) versao.ID = 0;
        bool gravou = false;
        if (papel == QLatin1String("desfecho")) {
            gravou = NovoNFEnvioModel()->gravaResultado(versao.ID, reNaoEnviado, 0, QStringLiteral("Nada saiu"), QString());
        } else if (papel == QLatin1String("contingencia")) {
            gravou = NovoNFEnvioModel()->voltaParaContingencia(versao.ID, QStringLiteral("Sem comunicação"));
        } else if (papel == QLatin1String("desfechoERetorno")) {
            TRetornoNF r;
            r.Situacao = 3;
            r.cStat = 225;
            r.xMotivo = QStringLiteral("Rejeição: Falha no Schema XML da NFe");
            gravou = GravaDesfechoERetornoNF({versao.ID, reRecusado, 225, r.xMotivo, QString()}, id, r);
        }
        std::printf("posse_gravou %d\n", gravou ? 1 : 0);
    }
    std::fflush(stdout);
    TOutraEstacao::Desconecta();
}

// A estação toma a nota e para no meio (o processo dela some, e a conexão
// dele sai do servidor). A mesma instalação, de volta no mesmo computador (a
// pasta inteira copiada aqui, ou com a placa de rede trocada), é a mesma
// estação; a pasta com o arquivo feito em outro computador é outra. Todas
// retomam a nota na hora: a posse de quem não tem mais conexão está livre,
// em qualquer computador.
TEST_F(PosseDaEstacao, PosseDeQuemParouSaiNaHoraEmQualquerEstacao)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    const TIdentidadeMaquina deste = IdentidadeDaMaquina();
    ASSERT_FALSE(deste.Maquina.isEmpty() && deste.Rede.isEmpty())
        << "este computador não tem identidade (machine-id nem placa de rede)";

    struct TCaso {
        const char* nome;
        // Como o arquivo Estacao.id da pasta copiada diz o computador em que
        // ela foi feita (vazio: como veio, feito aqui).
        const char* maquina;
        const char* rede;
        bool mesma; // a mesma estação
    };
    const TCaso casos[] = {
        {"a mesma instalação depois de parar", nullptr, nullptr, true},
        {"a pasta feita em outro computador", "maquina-dois", "02:00:00:00:00:02", false},
        // A placa de rede trocada (ou outra a mais, a de uma VPN) não faz do
        // computador outro: o mesmo machine-id, a mesma estação.
        {"a placa de rede trocada, o mesmo machine-id", "", "02:00:00:00:00:03", true},
    };
    int numero = 1;
    int estacoes = 0;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Só onde este computador tem machine-id.
        if (c.maquina && QString::fromLatin1(c.maquina).isEmpty() && deste.Maquina.isEmpty()) continue;
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        QTemporaryDir original, copia;
        ASSERT_TRUE(original.isValid() && copia.isValid());
        const QString saidaA = Roda(banco, *servidor, original.path(), id, "toma");
        ASSERT_EQ(Valor(saidaA, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaA.toStdString();
        const QString estacaoA = Valor(saidaA, QStringLiteral("posse_estacao"));
        // A pasta do programa inteira, copiada (ou clonada com o disco).
        for (const QString& nome : QDir(original.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(original.filePath(nome), copia.filePath(nome))) << nome.toStdString();
        if (c.maquina) {
            // O arquivo como o outro computador o deixou: o mesmo
            // identificador, feito lá.
            QFile arquivo(copia.filePath(QStringLiteral("Estacao.id")));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << arquivo.errorString().toStdString();
            QString texto = QString::fromUtf8(arquivo.readAll());
            arquivo.close();
            const QString maquina = QString::fromLatin1(c.maquina).isEmpty() ? deste.Maquina : QString::fromLatin1(c.maquina);
            texto.replace(QRegularExpression(QStringLiteral("(?m)^MAQUINA=.*$")), QStringLiteral("MAQUINA=") + maquina);
            texto.replace(QRegularExpression(QStringLiteral("(?m)^REDE=.*$")),
                          QStringLiteral("REDE=") + QString::fromLatin1(c.rede));
            ASSERT_TRUE(texto.contains(QStringLiteral("ID=") + estacaoA)) << texto.toStdString();
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            arquivo.write(texto.toUtf8());
            arquivo.close();
        }

        const QString saidaB = Roda(banco, *servidor, copia.path(), id, "retoma");
        const QString estacaoB = Valor(saidaB, QStringLiteral("posse_estacao"));
        estacoes += c.mesma ? 1 : 2;
        EXPECT_EQ(estacaoB == estacaoA, c.mesma) << "estações " << estacaoA.toStdString() << " e " << estacaoB.toStdString();
        EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaB.toStdString();
        EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_aviso")), QString()) << saidaB.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND POSSE STARTING "
                                               "WITH '%2/'")
                                    .arg(id)
                                    .arg(estacaoB)),
                  1);
    }
    // Cada instalação ficou registrada como estação (a copiada no mesmo
    // computador é a mesma).
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ESTACOES")), estacoes);
}

// A posse está viva no servidor (a conexão de vida com esse texto)?
bool PosseViva(const TBancoTeste& banco, const QString& posse)
{
    return banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = "
                                        "'BALVEX_POSSE' AND MON$VARIABLE_VALUE = '%1'")
                             .arg(posse)) > 0;
}

// A posse é pedida a cada coisa que o processo toma (várias vezes numa
// venda). Com a conexão de vida de pé e os mesmos textos nela, o pedido só
// confere que ela vive: nenhuma transação nem comando no servidor. A conexão
// que o servidor derrubou é trocada por outra, com outra posse, viva.
TEST_F(PosseDaEstacao, PosseConferidaSemTransacaoEnquantoAConexaoDeVidaVive)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TBancoTeste banco(true);
    const QString posse = PosseDoProcesso();
    ASSERT_TRUE(PosseViva(banco, posse)) << posse.toStdString();
    const auto proxima = [&banco] { return banco.Inteiro(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")); };
    const int64_t a = proxima();
    const int64_t b = proxima();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PosseDoProcesso(), posse);
    EXPECT_EQ(proxima() - b, b - a) << "transações do servidor além das da própria medida";

    banco.Executa(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID IN (SELECT MON$ATTACHMENT_ID FROM "
                                 "MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'BALVEX_POSSE' AND "
                                 "MON$VARIABLE_VALUE = '%1')")
                      .arg(posse));
    ASSERT_FALSE(PosseViva(banco, posse));
    const QString nova = PosseDoProcesso();
    EXPECT_NE(nova, posse);
    EXPECT_TRUE(PosseViva(banco, nova)) << nova.toStdString();
    LiberaConexoesBanco();
}

// A estação A toma a nota e segue viva com ela (a SEFAZ lenta, no meio do
// envio). Outro processo com a mesma identidade parte onde não vê o
// processo de A (outro espaço de pids: kill(pid, 0) não o acha): o clone da
// imagem do disco de A noutro computador (o mesmo machine-id, a pasta
// copiada, outro nome de máquina) ganha uma identidade sua e diz isso uma vez;
// outro processo da mesma instalação segue a mesma estação. Nenhum dos dois
// solta nem toma a nota de A, que segue com a posse dela, e o texto diz de
// quem ela é e o prazo só para a conexão que o servidor não viu cair.
// Depois que A morre (kill -9, a conexão sai do servidor), a nota fica livre
// na hora para qualquer um.
TEST_F(PosseDaEstacao, PosseVivaNuncaSaiPorOutroProcessoDaMesmaIdentidade)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    ASSERT_TRUE(TOutraEstacao::OutroComputadorDisponivel(motivo)) << motivo.toStdString();
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();

    struct TCaso {
        const char* nome;
        const char* maquina; // nome de máquina do outro processo (nulo: o deste computador)
        bool clone;
    };
    const TCaso casos[] = {
        {"o clone do disco em outro computador", "caixa-clonado", true},
        {"outro processo da mesma instalação", nullptr, false},
    };
    int numero = 70;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        QTemporaryDir pastaA, pastaClone;
        ASSERT_TRUE(pastaA.isValid() && pastaClone.isValid());
        TOutraEstacao a(*servidor, banco.Parametros().LocalBanco);
        a.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaA.path());
        a.Variavel(QStringLiteral("NF"), id);
        a.Variavel(QStringLiteral("PAPEL"), QStringLiteral("segura"));
        ASSERT_TRUE(a.Inicia(QStringLiteral("PosseDaEstacao.Estacao")));
        ASSERT_TRUE(a.Espera(QStringLiteral("tomou"))) << a.Processo().readAll().toStdString();
        const QString saidaA = QString::fromUtf8(a.Le(QStringLiteral("tomou")));
        ASSERT_EQ(Valor(saidaA, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaA.toStdString();
        const QString estacaoA = Valor(saidaA, QStringLiteral("posse_estacao"));
        const QString posseA = Valor(saidaA, QStringLiteral("posse_posse"));
        ASSERT_TRUE(PosseViva(banco, posseA)) << posseA.toStdString();
        // O clone: a pasta inteira como estava no disco de A.
        QString pastaB = pastaA.path();
        if (c.clone) {
            for (const QString& nome : QDir(pastaA.path()).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(pastaA.filePath(nome), pastaClone.filePath(nome))) << nome.toStdString();
            pastaB = pastaClone.path();
        }
        const auto rodaB = [&] {
            TOutraEstacao b(*servidor, banco.Parametros().LocalBanco);
            b.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaB);
            b.Variavel(QStringLiteral("NF"), id);
            b.Variavel(QStringLiteral("PAPEL"), QStringLiteral("retoma"));
            EXPECT_TRUE(b.IniciaEmOutroComputador(QStringLiteral("PosseDaEstacao.Estacao"),
                                                  c.maquina ? QString::fromLatin1(c.maquina)
                                                            : QSysInfo::machineHostName()));
            QByteArray bruta;
            EXPECT_TRUE(b.Termina(bruta, 120000)) << bruta.toStdString();
            return QString::fromUtf8(bruta);
        };
        const QString saidaB = rodaB();
        const QString estacaoB = Valor(saidaB, QStringLiteral("posse_estacao"));
        EXPECT_EQ(estacaoB != estacaoA, c.clone) << saidaB.toStdString();
        const QString aviso = Valor(saidaB, QStringLiteral("posse_aviso"));
        EXPECT_EQ(aviso.contains(QStringLiteral("cópia (clone) da de outro caixa que está aberto agora")), c.clone)
            << aviso.toStdString();
        EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_tomou")), QStringLiteral("0")) << saidaB.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND POSSE = '%2'")
                                    .arg(id)
                                    .arg(posseA)),
                  1);
        const QString texto = Valor(saidaB, QStringLiteral("posse_texto"));
        EXPECT_TRUE(texto.contains(QStringLiteral("com o banco está viva); se el")) &&
                    texto.contains(QStringLiteral("parou sem o servidor do banco ver (computador desligado ou sem "
                                                  "rede), fica livre às")))
            << texto.toStdString();
        if (c.clone) {
            // O arquivo da pasta clonada diz agora a identidade nova.
            QFile arquivo(QDir(pastaB).filePath(QStringLiteral("Estacao.id")));
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            EXPECT_TRUE(arquivo.readAll().contains(("ID=" + estacaoB).toUtf8()));
        }

        // A morre no meio do envio: a conexão dele sai do servidor (o
        // servidor vê o fim da ligação), e a nota fica livre na hora.
        ::kill(pid_t(a.Processo().processId()), SIGKILL);
        a.Processo().waitForFinished(30000);
        QElapsedTimer relogio;
        relogio.start();
        while (PosseViva(banco, posseA) && relogio.elapsed() < 60000) QThread::msleep(50);
        ASSERT_FALSE(PosseViva(banco, posseA)) << "o servidor ainda lista a conexão do processo morto";
        const QString saidaDepois = rodaB();
        EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaDepois.toStdString();
        EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_aviso")), QString()) << saidaDepois.toStdString();
        EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_estacao")), estacaoB);
    }
}

// Dois caixas feitos de uma imagem do disco que ficam também com o mesmo
// nome de máquina: o mesmo machine-id, a mesma pasta no mesmo caminho, o
// mesmo nome; só o computador que roda é outro (o arranque do sistema). A,
// ligado, toma a nota e segue com ela (a SEFAZ lenta). B parte: é outra
// estação, diz isso uma vez e não leva nada de A (nem a nota, nem o DANFCe
// a entregar marcado no disco, nem a identidade no arquivo). O mesmo computador religado depois de
// cair (a conexão de antes ainda listada no servidor) ou com o programa
// morto por kill -9 e aberto de novo segue a mesma estação, e a posse viva
// que o servidor ainda lista não sai por ele.
TEST_F(PosseDaEstacao, CloneComOMesmoNomeDeMaquinaEhOutraEstacao)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    ASSERT_TRUE(TOutraEstacao::OutroComputadorDisponivel(motivo)) << motivo.toStdString();
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    const QString nomeMaquina = QSysInfo::machineHostName();
    const auto arranqueNovo = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };

    struct TCaso {
        const char* nome;
        bool imagemComALigado; // a imagem foi feita com A ligado, no arranque em que ele roda agora
        bool mesmoDisco;       // B é o próprio computador de A (a mesma pasta, não a cópia)
        bool arranqueDeA;      // B roda no mesmo arranque de A (o programa aberto de novo)
        bool matarA;           // A morre com kill -9 antes de B partir
        int segundosLigadoB;   // há quanto tempo o computador de B ligou (0: agora; -1: há horas, antes de A)
        bool clone;
    };
    const TCaso casos[] = {
        // B ligado agora, depois de A abrir o programa (o caixa que abre de
        // manhã e o outro ligado mais tarde).
        {"o clone de uma imagem do disco desligado", false, false, false, false, 0, true},
        {"o clone de uma imagem do disco de A ligado, que ligou antes de A abrir o programa", true, false, false,
         false, -1, true},
        {"o mesmo computador religado, a conexão de antes ainda no servidor", true, true, false, false, 0, false},
        {"o mesmo computador, o programa morto com kill -9 e aberto de novo", false, true, true, true, -1, false},
    };
    int numero = 80;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        QTemporaryDir pastaA, imagem;
        ASSERT_TRUE(pastaA.isValid() && imagem.isValid());
        // A instalação do caixa A e a imagem do disco dele.
        const QString arranqueImagem = arranqueNovo();
        const auto rodaEm = [&](TOutraEstacao& e, const char* papel, const QString& arranque, bool clonado,
                                int segundosLigado) {
            e.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaA.path());
            e.Variavel(QStringLiteral("NF"), id);
            e.Variavel(QStringLiteral("PAPEL"), QString::fromLatin1(papel));
            TOutraEstacao::TComputador computador;
            computador.NomeMaquina = nomeMaquina;
            computador.Arranque = arranque;
            if (clonado) {
                computador.Caminho = pastaA.path();
                computador.PastaPosta = imagem.path();
            }
            computador.SegundosLigado = segundosLigado;
            return e.IniciaEmOutroComputador(QStringLiteral("PosseDaEstacao.Estacao"), computador);
        };
        {
            TOutraEstacao instala(*servidor, banco.Parametros().LocalBanco);
            ASSERT_TRUE(rodaEm(instala, "instala", arranqueImagem, false, -1));
            QByteArray bruta;
            ASSERT_TRUE(instala.Termina(bruta, 120000)) << bruta.toStdString();
        }
        // O DANFCe de uma venda de A ainda a entregar (a marca na pasta dele).
        const QString marca = QStringLiteral("Documentos/DANFCe/a-entregar/%1").arg(id);
        ASSERT_TRUE(QDir(pastaA.path()).mkpath(QFileInfo(pastaA.filePath(marca)).path()));
        TOutraEstacao::CriaArquivo(pastaA.filePath(marca), MarcaDestaMaquina());
        // O disco inteiro.
        for (QDirIterator it(pastaA.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString relativo = QDir(pastaA.path()).relativeFilePath(it.next());
            ASSERT_TRUE(QDir(imagem.path()).mkpath(QFileInfo(imagem.filePath(relativo)).path()));
            ASSERT_TRUE(QFile::copy(pastaA.filePath(relativo), imagem.filePath(relativo))) << relativo.toStdString();
        }

        const QString arranqueA = c.imagemComALigado ? arranqueImagem : arranqueNovo();
        TOutraEstacao a(*servidor, banco.Parametros().LocalBanco);
        ASSERT_TRUE(rodaEm(a, "segura", arranqueA, false, -1));
        ASSERT_TRUE(a.Espera(QStringLiteral("tomou"))) << a.Processo().readAll().toStdString();
        const QString saidaA = QString::fromUtf8(a.Le(QStringLiteral("tomou")));
        ASSERT_EQ(Valor(saidaA, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaA.toStdString();
        const QString estacaoA = Valor(saidaA, QStringLiteral("posse_estacao"));
        const QString posseA = Valor(saidaA, QStringLiteral("posse_posse"));
        ASSERT_TRUE(PosseViva(banco, posseA)) << posseA.toStdString();
        if (c.matarA) {
            ::kill(pid_t(a.Processo().processId()), SIGKILL);
            a.Processo().waitForFinished(30000);
        }

        const QString arranqueB = c.arranqueDeA ? arranqueA : arranqueNovo();
        const auto rodaB = [&] {
            TOutraEstacao b(*servidor, banco.Parametros().LocalBanco);
            EXPECT_TRUE(rodaEm(b, "retoma", arranqueB, !c.mesmoDisco, c.segundosLigadoB));
            QByteArray bruta;
            EXPECT_TRUE(b.Termina(bruta, 120000)) << bruta.toStdString();
            return QString::fromUtf8(bruta);
        };
        const QString saidaB = rodaB();
        const QString estacaoB = Valor(saidaB, QStringLiteral("posse_estacao"));
        ASSERT_FALSE(estacaoB.isEmpty()) << saidaB.toStdString();
        EXPECT_EQ(estacaoB != estacaoA, c.clone) << saidaB.toStdString();
        const QString aviso = Valor(saidaB, QStringLiteral("posse_aviso"));
        EXPECT_EQ(aviso.contains(QStringLiteral("cópia (clone) da de outro caixa")), c.clone)
            << aviso.toStdString();
        if (!c.matarA) {
            // A nota segue com A, vivo no servidor.
            EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_tomou")), QStringLiteral("0")) << saidaB.toStdString();
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND POSSE = '%2'")
                                        .arg(id)
                                        .arg(posseA)),
                      1);
        }
        // O arquivo de cada disco diz a identidade da sua estação.
        const auto idNoArquivo = [](const QString& pasta) {
            QFile arquivo(QDir(pasta).filePath(QStringLiteral("Estacao.id")));
            return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
        };
        EXPECT_TRUE(idNoArquivo(pastaA.path()).contains(QStringLiteral("ID=") + estacaoA));
        // A marca de A fica no disco dele; o clone não fica com ela.
        EXPECT_TRUE(QFile::exists(pastaA.filePath(marca)));
        if (c.clone) {
            EXPECT_TRUE(idNoArquivo(imagem.path()).contains(QStringLiteral("ID=") + estacaoB));
            // A marca que veio na imagem fica nela, dizendo que é de A: o
            // clone não a toma por sua (nem a apaga).
            QFile copiada(imagem.filePath(marca));
            ASSERT_TRUE(copiada.open(QIODevice::ReadOnly));
            EXPECT_EQ(EstacaoDaMarca(copiada.readAll()), estacaoA);
            // A partida seguinte de B, com A ainda aberto: a identidade dele,
            // sem aviso (o aviso é uma vez).
            const QString saidaDepois = rodaB();
            EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_estacao")), estacaoB) << saidaDepois.toStdString();
            EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_aviso")), QString()) << saidaDepois.toStdString();
            EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_tomou")), QStringLiteral("0"));
        }
        if (!c.matarA) {
            a.Avisa(QStringLiteral("fim"));
            QByteArray bruta;
            EXPECT_TRUE(a.Termina(bruta, 120000)) << bruta.toStdString();
        }
    }
}

// Os diálogos da saída de uma estação que dizem que o DANFCe da nota de
// número nnf não saiu (a oferta de imprimi-lo).
bool OfereceuDANFCe(const QString& saida, int nnf)
{
    for (const QString& linha : saida.split(QLatin1Char('\n')))
        if (linha.startsWith(QLatin1String("posse_dialogo ")) &&
            linha.contains(QStringLiteral("NFC-e nº %1 NÃO chegou a sair").arg(nnf)))
            return true;
    return false;
}

// Dois caixas de uma imagem do disco de A (o mesmo caminho, o mesmo nome de
// máquina, o mesmo machine-id). A imagem foi feita com A fechado; A abriu
// depois dela e vendeu. A cai; B, ligado da imagem, abre com A fora do ar:
// B é a cópia (a ficha dele é a de antes da última partida de A), diz isso,
// ganha outra identidade e não imprime nem apaga o DANFCe de A que veio na
// imagem. A volta com B aberto: segue a mesma estação, sem aviso, e oferece
// os DANFCe das vendas dele. A próxima partida de B segue com a identidade
// dele e não oferece o de A. Também a partida cortada entre o banco e a
// pasta (a ficha nova só na pasta) é terminada pela seguinte.
TEST_F(PosseDaEstacao, OriginalQueVoltaComACopiaAbertaSegueOriginal)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    ASSERT_TRUE(TOutraEstacao::OutroComputadorDisponivel(motivo)) << motivo.toStdString();
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    // Duas NFC-e autorizadas de A cujo DANFCe não saiu: a de antes da imagem
    // e a de depois.
    const auto autorizada = [&](int nnf) {
        banco.Executa(QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) VALUES (65, '1', %1, 2)").arg(nnf));
        return int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF WHERE MODELO = 65 AND NNF = %1").arg(nnf)));
    };
    const int antes = autorizada(301), depois = autorizada(302);
    QTemporaryDir pastaA, imagem;
    ASSERT_TRUE(pastaA.isValid() && imagem.isValid());
    const QString nomeMaquina = QSysInfo::machineHostName();
    // Roda a estação: A no disco dele; B no computador da imagem (o mesmo
    // caminho, o conteúdo da imagem).
    const auto inicia = [&](TOutraEstacao& e, bool b, const char* papel, int idNF) {
        e.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaA.path());
        e.Variavel(QStringLiteral("NF"), idNF);
        e.Variavel(QStringLiteral("PAPEL"), QString::fromLatin1(papel));
        TOutraEstacao::TComputador computador;
        computador.NomeMaquina = nomeMaquina;
        computador.Arranque = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (b) {
            computador.Caminho = pastaA.path();
            computador.PastaPosta = imagem.path();
        }
        return e.IniciaEmOutroComputador(QStringLiteral("PosseDaEstacao.Estacao"), computador);
    };
    const auto roda = [&](bool b, const char* papel, int idNF) {
        TOutraEstacao e(*servidor, banco.Parametros().LocalBanco);
        EXPECT_TRUE(inicia(e, b, papel, idNF));
        QByteArray bruta;
        EXPECT_TRUE(e.Termina(bruta, 120000)) << bruta.toStdString();
        return QString::fromUtf8(bruta);
    };
    const QString marcaAntes = QStringLiteral("Documentos/DANFCe/a-entregar/%1").arg(antes);
    const QString guardadaAntes = QStringLiteral("Documentos/DANFCe/de-outras-estacoes/%1").arg(antes);

    const QString estacaoA = Valor(roda(false, "instala", 0), QStringLiteral("posse_estacao"));
    ASSERT_FALSE(estacaoA.isEmpty());
    ASSERT_EQ(Valor(roda(false, "marca", antes), QStringLiteral("posse_estacao")), estacaoA);
    ASSERT_TRUE(QFile::exists(pastaA.filePath(marcaAntes)));
    // A imagem do disco de A, fechado.
    for (QDirIterator it(pastaA.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString relativo = QDir(pastaA.path()).relativeFilePath(it.next());
        ASSERT_TRUE(QDir(imagem.path()).mkpath(QFileInfo(imagem.filePath(relativo)).path()));
        ASSERT_TRUE(QFile::copy(pastaA.filePath(relativo), imagem.filePath(relativo))) << relativo.toStdString();
    }
    // A abre depois da imagem, vende e cai.
    ASSERT_EQ(Valor(roda(false, "marca", depois), QStringLiteral("posse_estacao")), estacaoA);

    // B, da imagem, abre com A fora do ar e segue aberto.
    TOutraEstacao b(*servidor, banco.Parametros().LocalBanco);
    ASSERT_TRUE(inicia(b, true, "balcaoAberto", 0));
    ASSERT_TRUE(b.Espera(QStringLiteral("aberto"))) << b.Processo().readAll().toStdString();
    const QString saidaB = QString::fromUtf8(b.Le(QStringLiteral("aberto")));
    const QString estacaoB = Valor(saidaB, QStringLiteral("posse_estacao"));
    EXPECT_NE(estacaoB, estacaoA) << saidaB.toStdString();
    EXPECT_TRUE(Valor(saidaB, QStringLiteral("posse_aviso")).contains(QStringLiteral("cópia (clone) da de outro caixa")))
        << saidaB.toStdString();
    EXPECT_FALSE(OfereceuDANFCe(saidaB, 301)) << saidaB.toStdString();
    // A marca de A que veio na imagem não é apagada: fica guardada à parte.
    EXPECT_TRUE(QFile::exists(imagem.filePath(marcaAntes)) || QFile::exists(imagem.filePath(guardadaAntes)))
        << saidaB.toStdString();

    // A volta com B aberto: a mesma estação, os DANFCe dele oferecidos.
    const QString saidaA = roda(false, "balcao", 0);
    EXPECT_EQ(Valor(saidaA, QStringLiteral("posse_estacao")), estacaoA) << saidaA.toStdString();
    EXPECT_EQ(Valor(saidaA, QStringLiteral("posse_aviso")), QString()) << saidaA.toStdString();
    EXPECT_TRUE(OfereceuDANFCe(saidaA, 301)) << saidaA.toStdString();
    EXPECT_TRUE(OfereceuDANFCe(saidaA, 302)) << saidaA.toStdString();

    b.Avisa(QStringLiteral("fim"));
    QByteArray bruta;
    EXPECT_TRUE(b.Termina(bruta, 120000)) << bruta.toStdString();
    // B de novo: a identidade dele, sem aviso, e nada de A.
    const QString saidaB2 = roda(true, "balcao", 0);
    EXPECT_EQ(Valor(saidaB2, QStringLiteral("posse_estacao")), estacaoB) << saidaB2.toStdString();
    EXPECT_EQ(Valor(saidaB2, QStringLiteral("posse_aviso")), QString()) << saidaB2.toStdString();
    EXPECT_FALSE(OfereceuDANFCe(saidaB2, 301)) << saidaB2.toStdString();
    EXPECT_TRUE(QFile::exists(imagem.filePath(marcaAntes)) || QFile::exists(imagem.filePath(guardadaAntes)));

    // A partida de A cortada depois da troca no banco e antes da pasta: a
    // pasta fica com a ficha de antes e a nova a caminho; a seguinte termina
    // a troca e segue a mesma estação.
    QFile arquivo(pastaA.filePath(QStringLiteral("Estacao.id")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(arquivo.readAll());
    arquivo.close();
    const QString ficha = QRegularExpression(QStringLiteral("(?m)^FICHA=(.*)$")).match(texto).captured(1).trimmed();
    ASSERT_FALSE(ficha.isEmpty()) << texto.toStdString();
    const QString cortada = QUuid::createUuid().toString(QUuid::WithoutBraces);
    banco.Executa(QStringLiteral("UPDATE ESTACOES SET FICHA = '%1' WHERE ID = '%2'").arg(cortada, estacaoA));
    ASSERT_TRUE(QFile::remove(pastaA.filePath(QStringLiteral("Estacao.id"))));
    TOutraEstacao::CriaArquivo(pastaA.filePath(QStringLiteral("Estacao.id")),
                               (texto.trimmed() + QStringLiteral("\nFICHA_NOVA=") + cortada + QLatin1Char('\n')).toUtf8());
    const QString saidaA2 = roda(false, "instala", 0);
    EXPECT_EQ(Valor(saidaA2, QStringLiteral("posse_estacao")), estacaoA) << saidaA2.toStdString();
    EXPECT_EQ(Valor(saidaA2, QStringLiteral("posse_aviso")), QString()) << saidaA2.toStdString();
    QFile terminada(pastaA.filePath(QStringLiteral("Estacao.id")));
    ASSERT_TRUE(terminada.open(QIODevice::ReadOnly));
    const QString arquivoDepois = QString::fromUtf8(terminada.readAll());
    const QString ficha2 = QRegularExpression(QStringLiteral("(?m)^FICHA=(.*)$")).match(arquivoDepois).captured(1).trimmed();
    EXPECT_FALSE(arquivoDepois.contains(QStringLiteral("FICHA_NOVA"))) << arquivoDepois.toStdString();
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM ESTACOES WHERE ID = '%1' AND FICHA = '%2'")
                                .arg(estacaoA, ficha2)),
              1)
        << arquivoDepois.toStdString();
}

// A versão sem desfecho de um CT-e ou de um MDF-e tomada por um processo
// vivo (a SEFAZ lenta, no meio do envio): nenhum outro processo a toma
// dentro do prazo, que só vale para a conexão que o servidor ainda lista. Morto o processo (kill -9), a conexão sai do
// servidor e a versão é tomada na hora, sem esperar o prazo.
TEST_F(PosseDaEstacao, PosseDoCTeEDoMDFeVivaEnquantoAConexaoVive)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    for (const int modelo : {57, 58}) {
        SCOPED_TRACE(modelo);
        const QString tabela = modelo == 58 ? QStringLiteral("MDFE") : QStringLiteral("CTE");
        const QString chave = QStringLiteral("35260112345678000199%1001000000001100000001%2").arg(modelo).arg(modelo % 10);
        banco.Executa(QStringLiteral("INSERT INTO %1 (MODELO, SERIE, %2, SITUACAO, DATA_CADASTRO, CHAVE) "
                                     "VALUES (%3, 1, 1, 1, CURRENT_DATE, '%4')")
                          .arg(tabela, modelo == 58 ? QStringLiteral("NMDF") : QStringLiteral("NCT"))
                          .arg(modelo)
                          .arg(chave));
        const int idDoc = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM %1").arg(tabela)));
        banco.Executa(QStringLiteral("INSERT INTO DOC_ENVIOS (MODELO, ID_DOC, CHAVE, REGISTRO, DIGEST, XML, RESULTADO) "
                                     "VALUES (%1, %2, '%3', CURRENT_TIMESTAMP, 'ZGlnZXN0', '<doc/>', 0)")
                          .arg(modelo)
                          .arg(idDoc)
                          .arg(chave));
        const int idEnvio = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM DOC_ENVIOS")));
        // O que a lista do documento diz dele.
        const auto statusNaLista = [&] {
            QStandardItemModel dados;
            const QDate de(2000, 1, 1), ate(2100, 1, 1);
            if (modelo == 58) NovoMDFModel()->get(dados, de, ate);
            else NovoCTModel()->get(dados, modelo, de, ate);
            return StatusDaChaveNaLista(dados, chave);
        };
        QTemporaryDir pastaA, pastaB;
        ASSERT_TRUE(pastaA.isValid() && pastaB.isValid());
        TOutraEstacao a(*servidor, banco.Parametros().LocalBanco);
        a.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaA.path());
        a.Variavel(QStringLiteral("NF"), idEnvio);
        a.Variavel(QStringLiteral("PAPEL"), QStringLiteral("seguraDoc"));
        ASSERT_TRUE(a.Inicia(QStringLiteral("PosseDaEstacao.Estacao")));
        ASSERT_TRUE(a.Espera(QStringLiteral("tomou"))) << a.Processo().readAll().toStdString();
        const QString saidaA = QString::fromUtf8(a.Le(QStringLiteral("tomou")));
        ASSERT_EQ(Valor(saidaA, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaA.toStdString();
        const QString posseA = Valor(saidaA, QStringLiteral("posse_posse"));
        ASSERT_TRUE(PosseViva(banco, posseA)) << posseA.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM DOC_ENVIOS WHERE ID = %1 AND POSSE = '%2'")
                                    .arg(idEnvio)
                                    .arg(posseA)),
                  1);

        const QString saidaB = Roda(banco, *servidor, pastaB.path(), idEnvio, "tomaDoc");
        EXPECT_EQ(Valor(saidaB, QStringLiteral("posse_tomou")), QStringLiteral("0")) << saidaB.toStdString();
        EXPECT_FALSE(TomaEnvioPendente(idEnvio));
        EXPECT_GT(SegundosParaRetomarDocumento(modelo, idDoc), 0);
        EXPECT_TRUE(statusNaLista().startsWith(QStringLiteral("Transmitindo"))) << statusNaLista().toStdString();
        // O arquivo autorizado que chega agora não recusa a versão que a
        // outra estação está mandando.
        const auto recusaAbertas = [&] {
            TQuorDB db;
            TTransacao transacao(db);
            DocumentoComum::RecusaVersoesAbertas(db.Query, modelo, idDoc);
            transacao.Confirma();
        };
        EXPECT_THROW(recusaAbertas(), EQuor);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM DOC_ENVIOS WHERE ID = %1").arg(idEnvio)), 0);

        ::kill(pid_t(a.Processo().processId()), SIGKILL);
        a.Processo().waitForFinished(30000);
        QElapsedTimer relogio;
        relogio.start();
        while (PosseViva(banco, posseA) && relogio.elapsed() < 60000) QThread::msleep(50);
        ASSERT_FALSE(PosseViva(banco, posseA)) << "o servidor ainda lista a conexão do processo morto";
        EXPECT_EQ(SegundosParaRetomarDocumento(modelo, idDoc), 0);
        // Ninguém manda mais: a lista diz que parou e o que fazer.
        EXPECT_EQ(statusNaLista(), DocumentoComum::EnvioInterrompido);
        const QString saidaDepois = Roda(banco, *servidor, pastaB.path(), idEnvio, "tomaDoc");
        EXPECT_EQ(Valor(saidaDepois, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saidaDepois.toStdString();
        // A versão de quem parou (a outra estação já saiu) pode ser recusada.
        EXPECT_NO_THROW(recusaAbertas());
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM DOC_ENVIOS WHERE ID = %1").arg(idEnvio)),
                  int(rdRecusado));
    }
}

// Um veredito da consulta (217: a SEFAZ não tem a chave) é gravado na nota
// livre; na nota que outra estação tomou para transmitir depois da leitura,
// nada é gravado: a posse e o "transmitindo" dela ficam.
TEST_F(PosseDaEstacao, VereditoDaConsultaSoDentroDaPosse)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    QTemporaryDir pastaEstacao;
    ASSERT_TRUE(pastaEstacao.isValid());

    struct TCaso {
        const char* nome;
        bool tomadaPorEsta; // este processo (outra estação) tomou a nota para transmitir
        bool grava;
    };
    const TCaso casos[] = {
        {"nota livre, sem versão aberta", false, true},
        {"nota tomada por outra estação para transmitir", true, false},
    };
    int numero = 10;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NotaComEnvioSemDesfecho(banco, numero++);
        // A versão já teve a sua resposta (rejeitada): a nota fica livre.
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 3, CSTAT = 225 WHERE ID_NF = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF SET CSTAT = 225 WHERE ID = %1").arg(id));
        if (c.tomadaPorEsta) {
            // Esta estação (o processo do teste, vivo) registra uma versão
            // nova e a envia agora.
            banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
            banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, TPEMIS, REGISTRO, DIGEST, XML, "
                                         "RESULTADO, TENTATIVA, POSSE) VALUES (%1, "
                                         "'35260112345678000199650010000000011000000019', 1, CURRENT_TIMESTAMP, "
                                         "'b3V0cm8=', '<NFe/>', 0, CURRENT_TIMESTAMP, '%2')")
                              .arg(id)
                              .arg(PosseDestaEstacao()));
        }
        const QString saida = Roda(banco, *servidor, pastaEstacao.path(), id, "grava217");
        EXPECT_EQ(Valor(saida, QStringLiteral("posse_gravou")), c.grava ? QStringLiteral("1") : QStringLiteral("0"))
            << saida.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), c.grava ? 3 : 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CSTAT FROM NF WHERE ID = %1").arg(id)), c.grava ? 217 : 225);
    }
}

// O desfecho de uma versão enviada é um veredito: a outra estação grava o
// dela (nada saiu, a volta para a fila da contingência, a recusa junto com o
// retorno na NF) na nota livre, e nada na nota que esta estação tem agora em
// "transmitindo"; o desfecho de quem tem a posse entra depois, e é o que fica.
TEST_F(PosseDaEstacao, DesfechoDaVersaoSoDentroDaPosse)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    QTemporaryDir pastaOutra;
    ASSERT_TRUE(pastaOutra.isValid());

    struct TCaso {
        const char* papel;
        int resultadoNaNotaLivre; // o desfecho que a outra estação grava na nota livre
    };
    const TCaso casos[] = {
        {"desfecho", reNaoEnviado},
        {"contingencia", reContingencia},
        {"desfechoERetorno", reRecusado},
    };
    int numero = 20;
    for (const TCaso& c : casos) {
        for (const bool tomada : {false, true}) {
            SCOPED_TRACE(std::string(c.papel) + (tomada ? ", nota com esta estação" : ", nota livre"));
            const int id = NotaComEnvioSemDesfecho(banco, numero++);
            // A versão da contingência que saiu sem resposta (a que pode
            // voltar para a fila).
            banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TPEMIS = 9 WHERE ID_NF = %1").arg(id));
            if (tomada) {
                // Esta estação (o processo do teste, vivo) manda a nota agora.
                banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
                banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1' WHERE "
                                             "ID_NF = %2")
                                  .arg(PosseDestaEstacao())
                                  .arg(id));
            }
            const QString saida = Roda(banco, *servidor, pastaOutra.path(), id, c.papel);
            const auto resultado = [&] {
                return banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID_NF = %1").arg(id));
            };
            EXPECT_EQ(Valor(saida, QStringLiteral("posse_gravou")), tomada ? QStringLiteral("0") : QStringLiteral("1"))
                << saida.toStdString();
            EXPECT_EQ(resultado(), tomada ? reEnviando : c.resultadoNaNotaLivre);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), tomada ? 1 : 3);
            if (!tomada) continue;
            // A resposta da SEFAZ chega a quem tem a posse: é ela que fica.
            TEnvioNF versao;
            ASSERT_TRUE(NovoNFEnvioModel()->ultimo(id, versao));
            TRetornoNF r;
            r.Situacao = 2;
            r.cStat = 100;
            r.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
            r.nProt = QStringLiteral("135260000000001");
            EXPECT_TRUE(GravaDesfechoERetornoNF({versao.ID, reAutorizado, 100, r.xMotivo, r.nProt}, id, r));
            EXPECT_EQ(resultado(), reAutorizado);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
        }
    }
}

// O Transmitir desta estação na nota de outro caixa para no meio (o
// processo some com a posse): a partida seguinte desta estação a solta na
// hora, sem esperar o prazo, e não a retoma (a nota é do outro caixa, vivo).
TEST_F(PosseDaEstacao, PartidaSoltaAPosseDoSeuProcessoParadoNaNotaDeOutraEstacao)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    QTemporaryDir pastaEstacao;
    ASSERT_TRUE(pastaEstacao.isValid());

    const int id = NotaComEnvioSemDesfecho(banco, 40);
    banco.Executa(QStringLiteral("UPDATE NF SET ESTACAO = 'CAIXA-DONO' WHERE ID = %1").arg(id));
    const QString saida = Roda(banco, *servidor, pastaEstacao.path(), id, "toma");
    ASSERT_EQ(Valor(saida, QStringLiteral("posse_tomou")), QStringLiteral("1")) << saida.toStdString();
    const QString estacao = Valor(saida, QStringLiteral("posse_estacao"));
    ASSERT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);

    Roda(banco, *servidor, pastaEstacao.path(), id, "partida");

    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 3)
        << "a posse do processo parado segue presa até o prazo";
    // A versão que pode ter saído segue à espera da consulta, com a dona.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)), reEnviando);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT IIF(ESTACAO = 'CAIXA-DONO', 1, 0) FROM NF WHERE ID = %1").arg(id)), 1);
    EXPECT_FALSE(estacao.isEmpty());
}

// Toda gravação numa nota em transmissão passa pela posse: a substituição
// no caixa (a primeira deixa a venda, com o motivo), o desfecho dela e o
// vínculo com a venda são gravados na nota livre (rejeitada, com a versão à
// espera da consulta) e nunca na que esta estação (viva) envia agora.
TEST_F(PosseDaEstacao, GravacoesNaNotaSoDentroDaPosse)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    TBancoTeste banco(*servidor, true);
    LiberaConexoesBanco();
    QTemporaryDir pastaOutra;
    ASSERT_TRUE(pastaOutra.isValid());

    struct TCaso {
        const char* papel;
        int vendaDepois; // ID_VENDA da nota livre depois da gravação
        bool mudaMotivo;
    };
    const TCaso casos[] = {
        {"substitui", 0, true},
        {"conclui", 555, true},
        {"vincula", 556, false},
        {"desvincula", 0, false},
    };
    int numero = 50;
    for (const TCaso& c : casos) {
        for (const bool tomada : {false, true}) {
            SCOPED_TRACE(std::string(c.papel) + (tomada ? ", nota com esta estação" : ", nota livre"));
            const int id = NotaComEnvioSemDesfecho(banco, numero++);
            banco.Executa(QStringLiteral("UPDATE NF SET ID_VENDA = 555, XMOTIVO = 'Enviada' WHERE ID = %1").arg(id));
            banco.Executa(QStringLiteral("INSERT INTO NF_SUBSTITUICOES (ID_NF, ID_NF_SUBSTITUTA, ID_VENDA, REGISTRO, "
                                         "SITUACAO) VALUES (%1, %2, 555, CURRENT_TIMESTAMP, 0)")
                              .arg(id)
                              .arg(id + 1000));
            if (tomada) {
                banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
                banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1' WHERE "
                                             "ID_NF = %2")
                                  .arg(PosseDestaEstacao())
                                  .arg(id));
            }
            const QString saida = Roda(banco, *servidor, pastaOutra.path(), id, c.papel);
            EXPECT_EQ(Valor(saida, QStringLiteral("posse_gravou")), tomada ? QStringLiteral("0") : QStringLiteral("1"))
                << saida.toStdString();
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COALESCE(ID_VENDA, 0) FROM NF WHERE ID = %1").arg(id)),
                      tomada ? 555 : c.vendaDepois);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT IIF(XMOTIVO = 'Enviada', 1, 0) FROM NF WHERE ID = %1").arg(id)),
                      tomada || !c.mudaMotivo ? 1 : 0);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), tomada ? 1 : 3);
        }
    }
}

} // namespace posse_da_estacao_test
