// Número tomado por um caixa que morreu entre o número e a nota, num servidor
// Firebird de verdade: a próxima nota da mesma série o usa; com a série trocada
// nas configurações, a nota da série nova não o leva, a partida o mostra com a
// série dele e a inutilização oferecida por ela (pela autorizadora falsa) o
// fecha: gravada, ele não volta ao aviso. Nenhum número se perde.
//
// O caixa que morre é este mesmo executável, só com o teste "Caixa", numa
// pasta do programa própria.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include "bridge/QuorDoxNF.h"
#include "data/QuorDB.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "platform/PastaPrograma.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace numero_sem_nota_test {

using namespace SefazFalsa;

namespace {

QString Tag(const QString& texto, const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(texto).captured(1);
}

TRespostaHttps RetInutAceita(const QString& pedido)
{
    return Soap(QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut>"
                               "<tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>102</cStat><xMotivo>Inutilização "
                               "de número homologado</xMotivo><cUF>35</cUF><ano>%1</ano><CNPJ>%2</CNPJ><mod>%3</mod>"
                               "<serie>%4</serie><nNFIni>%5</nNFIni><nNFFin>%6</nNFFin><dhRecbto>"
                               "2026-12-13T10:00:00-03:00</dhRecbto><nProt>135260000000654</nProt></infInut>"
                               "</retInutNFe>")
                    .arg(Tag(pedido, QStringLiteral("ano")), Tag(pedido, QStringLiteral("CNPJ")),
                         Tag(pedido, QStringLiteral("mod")), Tag(pedido, QStringLiteral("serie")),
                         Tag(pedido, QStringLiteral("nNFIni")), Tag(pedido, QStringLiteral("nNFFin"))));
}

class NumeroSemNota : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma NFC-e de série dada salva pela tela; o número dela.
int SalvaNFCe(const QString& serie)
{
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(65, nf);
    nf->SetSERIE(serie);
    return NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar() ? nf->GetNNF() : 0;
}

} // namespace

// O caixa: toma o número da nota na série 1 e fica no meio da venda (a
// transação aberta) até o pai o derrubar.
TEST_F(NumeroSemNota, Caixa)
{
    if (!TOutraEstacao::ConectaBancoComoFilho()) GTEST_SKIP() << "só roda como o caixa do teste do número sem nota";
    DefinePastaPrograma(TOutraEstacao::Variavel("PASTA_PROGRAMA"));
    IniciaConfig();
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    {
        TQuorDB db;
        RegistraEstacao(db);
    }
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(65, nf);
    nf->SetSERIE(QStringLiteral("1"));
    TQuorDB db;
    TTransacao transacao(db);
    int numero = 0;
    const int id = InsereNFNaTransacao(db, nf, numero);
    TOutraEstacao::AvisaPai(QStringLiteral("segurando"), "numero " + QByteArray::number(id > 0 ? numero : 0) + "\n");
    TOutraEstacao::EsperaPai(QStringLiteral("nunca"), 600000);
}

// Série 1 em uso: o número do caixa morto vai para a próxima nota da série 1.
// Série trocada para 2: a nota da série 2 não o leva; a partida mostra o
// número com a série 1, e a inutilização oferecida a grava e tira do aviso.
TEST_F(NumeroSemNota, CaixaMortoESerieTrocadaNaoPerdemONumero)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TAutorizadora sefaz;
    ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
    sefaz.inutilizacao = RetInutAceita;

    TBancoTeste banco(*servidor, true);
    banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
    IniciaConfig();
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
    EmpresaTesteNasConfiguracoes();
    Config->SetNFAtiva65(true);
    Config->SetNFSerie65(1);
    const QString endereco = sefaz.servidor.Endereco();
    DefinePreparoComponente([endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    });
    DefineEspera([](int) {});
    RegistraPonteNF();
    LiberaConexoesBanco();
    QTemporaryDir pastaCaixa;
    ASSERT_TRUE(pastaCaixa.isValid());

    // O caixa toma o número na série 1 e morre (kill -9) antes da nota; até
    // o servidor ver a conexão dele cair.
    const auto caixaMorto = [&]() -> int {
        TOutraEstacao caixa(*servidor, banco.Parametros().LocalBanco);
        caixa.Variavel(QStringLiteral("PASTA_PROGRAMA"), pastaCaixa.path());
        if (!caixa.Inicia(QStringLiteral("NumeroSemNota.Caixa"))) return 0;
        if (!caixa.Espera(QStringLiteral("segurando"))) {
            ADD_FAILURE() << caixa.Processo().readAll().toStdString();
            return 0;
        }
        const QString linha = QString::fromUtf8(caixa.Le(QStringLiteral("segurando"))).trimmed();
        const qint64 pid = caixa.Processo().processId();
        ::kill(pid_t(pid), SIGKILL);
        caixa.Processo().waitForFinished(30000);
        QElapsedTimer relogio;
        relogio.start();
        while (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid)) >
                   0 &&
               relogio.elapsed() < 60000)
            QThread::msleep(50);
        return linha.section(QLatin1Char(' '), 1, 1).toInt();
    };

    {
        SCOPED_TRACE("série 1 ainda em uso");
        const int numero = caixaMorto();
        ASSERT_GT(numero, 0);
        EXPECT_TRUE(FaixasSemNotaNF(65, true, QStringLiteral("1")).empty());
        EXPECT_EQ(SalvaNFCe(QStringLiteral("1")), numero) << dialogos.Mensagens().join('|').toStdString();
    }

    const int perdido = caixaMorto();
    ASSERT_GT(perdido, 0);
    Config->SetNFSerie65(2);
    const int daSerie2 = SalvaNFCe(QStringLiteral("2"));
    EXPECT_GT(daSerie2, 0) << dialogos.Mensagens().join('|').toStdString();
    EXPECT_NE(daSerie2, perdido) << "a nota da série 2 levou o número tomado na série 1";
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE MODELO = 65 AND SERIE = '1' AND NNF = %1")
                                .arg(perdido)),
              0);

    // A partida: o número, com a série dele, que nenhuma nota vai usar.
    std::vector<TFaixaSemNota> faixas = FaixasSemNotaNF(65, true, QStringLiteral("2"));
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_EQ(faixas[0].Modelo, 65);
    EXPECT_EQ(faixas[0].Serie, QStringLiteral("1"));
    EXPECT_EQ(faixas[0].Inicio, perdido);
    EXPECT_EQ(faixas[0].Fim, perdido);

    // A oferta da partida: a pergunta, a justificativa e a inutilização.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("Numero tomado por caixa que parou antes da nota"));
    EXPECT_TRUE(NovoNFController()->PerguntaEInutilizaNumeracao(65, faixas[0].Serie, faixas[0].Inicio, faixas[0].Fim,
                                                                QStringLiteral("O número ficou sem nota.")))
        << dialogos.Mensagens().join('|').toStdString();
    ASSERT_EQ(sefaz.pedidosInutilizacao.size(), 1);
    const QString pedido = sefaz.pedidosInutilizacao.last();
    EXPECT_EQ(Tag(pedido, QStringLiteral("serie")), QStringLiteral("1"));
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFIni")), QString::number(perdido));
    EXPECT_EQ(Tag(pedido, QStringLiteral("nNFFin")), QString::number(perdido));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_EVENTOS WHERE ID_NF IS NULL AND TIPO = 3 AND "
                                           "CSTAT = 102 AND CHAVE = '%1'")
                                .arg(QStringLiteral("65001%1%1").arg(perdido, 9, 10, QLatin1Char('0')))),
              1);
    EXPECT_TRUE(FaixasSemNotaNF(65, true, QStringLiteral("2")).empty());
    EXPECT_TRUE(FaixasSemNotaNF(65, false, QStringLiteral("2")).empty());
    // Nem a série 1 de volta o toma: a próxima nota dela tem outro número.
    Config->SetNFSerie65(1);
    const int depois = SalvaNFCe(QStringLiteral("1"));
    EXPECT_GT(depois, 0);
    EXPECT_NE(depois, perdido);

    DefinePonteNF(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
    LiberaConexoesBanco();
}

} // namespace numero_sem_nota_test
