// Duas estações transmitindo a mesma NF no mesmo instante: num servidor
// Firebird de verdade, só uma consegue a trava e envia; a outra recebe a
// recusa da trava, e a autorizadora falsa vê um único envio.
//
// O teste pai inicia o servidor e a autorizadora, grava a nota e roda este
// mesmo executável duas vezes só com o teste "Estacao", que lê o banco e a
// autorizadora pelo ambiente (sem as variáveis ele não faz nada). Cada
// estação avisa quando está pronta e espera a largada pela entrada padrão;
// a autorizadora segura a resposta do envio até a outra estação dizer o que
// recebeu, de modo que a recusa acontece sempre com o envio em andamento.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "platform/ArquivoIni.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace SefazFalsa;

namespace {

const char* const VarBanco = "BALVEX_PONTE_BANCO";
const char* const VarPorta = "BALVEX_PONTE_PORTA";
const char* const VarSenha = "BALVEX_PONTE_SENHA";
const char* const VarSefaz = "BALVEX_PONTE_SEFAZ";
const char* const VarPFX = "BALVEX_PONTE_PFX";
const char* const VarCA = "BALVEX_PONTE_CA";
const char* const VarSenhaPFX = "BALVEX_PONTE_SENHA_PFX";
const char* const VarNF = "BALVEX_PONTE_NF";
const char* const VarChaveCifra = "BALVEX_PONTE_CHAVE_CIFRA";

QString Env(const char* nome)
{
    return QString::fromUtf8(qgetenv(nome));
}

// INSERT ... RETURNING ID confirmado; devolve o ID.
int Insere(const QString& sql)
{
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    return id;
}

class TransmissaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: espera a largada, transmite a nota e escreve o resultado
// numa linha "ponte_estacao <ok> <cStat> <motivo>".
TEST_F(TransmissaoConcorrente, Estacao)
{
    if (Env(VarBanco).isEmpty()) GTEST_SKIP() << "só roda como estação do teste de transmissão concorrente";
    TParametrosConexao p;
    p.Tipo = TTipoConexao::tcRedeLinux;
    p.Servidor = QStringLiteral("127.0.0.1");
    p.Porta = qEnvironmentVariableIntValue(VarPorta);
    p.LocalBanco = Env(VarBanco);
    p.Usuario = QStringLiteral("SYSDBA");
    p.Senha = Env(VarSenha);
    DefineParametrosConexao(p);
    {
        // A estação tem a "Chave Cifra" da que gravou o CSC (copiada para o
        // seu Config.ini, como numa instalação com várias estações).
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Env(VarChaveCifra));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(Env(VarPFX));
    Config->SetNFSenhaCert(Env(VarSenhaPFX));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    const QString endereco = Env(VarSefaz), ca = Env(VarCA);
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
    });
    DefineEspera([](int) {});
    auto dox = std::make_shared<TDoxTools>();

    // Pronta; a largada é uma linha na entrada padrão.
    std::printf("ponte_pronta\n");
    std::fflush(stdout);
    char largada[8];
    ASSERT_TRUE(std::fgets(largada, sizeof largada, stdin)) << "o teste pai não deu a largada";

    TRetornoNF r;
    bool ok = false;
    try {
        ok = dox->TransmiteNF(qEnvironmentVariableIntValue(VarNF), r);
    } catch (const std::exception& e) {
        r.xMotivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    std::printf("ponte_estacao %d %d %s\n", ok ? 1 : 0, r.cStat, r.xMotivo.toUtf8().constData());
    std::fflush(stdout);

    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
}

// Duas estações transmitem a mesma NF ao mesmo tempo: uma envia, a outra
// recebe a recusa da trava (também quando o Firebird acusa o conflito de
// atualização), e a SEFAZ recebe um envio só.
TEST_F(TransmissaoConcorrente, DuasEstacoesUmaSoTransmite)
{
    if (!Env(VarBanco).isEmpty()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    // A autorização sai só depois que a outra estação respondeu (ou, se as
    // duas enviarem, depois de um tempo: o segundo envio reprova o teste).
    std::mutex travaRecusa;
    std::condition_variable avisoRecusa;
    bool recusou = false;
    TAutorizadora sefaz;
    ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
    const auto autoriza = sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"));
    sefaz.envios = {[&, autoriza] {
        std::unique_lock<std::mutex> g(travaRecusa);
        avisoRecusa.wait_for(g, std::chrono::seconds(20), [&] { return recusou; });
        return autoriza();
    }};

    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    Config->SetUF(QStringLiteral("SP"));
    Config->SetNFTipoCert(0);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
    EmpresaTesteNasConfiguracoes();
    // NFC-e de 15,00 com dois itens, paga em dinheiro.
    const int id = Insere(
        QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO, NATOP, VPROD, VNF, "
                       "FINNFE, TPNF, CRT, IDDEST, INDFINAL, INDPRES) VALUES (65, '1', 101, 0, CURRENT_DATE, "
                       "CURRENT_TIME, 'VENDA', 15, 15, 1, 1, 0, 1, 1, 1) RETURNING ID"));
    for (const char* vprod : {"10", "5"}) {
        const int item = Insere(
            QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, CPROD, XPROD, NCM, CFOP, UCOM, QCOM, VUNCOM, VPROD, "
                           "VDESC, UTRIB, QTRIB, VUNTRIB, INDTOT, ORIG, CSOSN_CST) VALUES (%1, 1, '1', 'PRODUTO', "
                           "'22021000', '5102', 'UN', 1, %2, %2, 0, 'UN', 1, %2, 1, 0, 102) RETURNING ID")
                .arg(id)
                .arg(QLatin1String(vprod)));
        banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
        banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COFINS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
    }
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, VTROCO) VALUES (%1, 1, 15, 0)").arg(id));
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    Config.reset();
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
        env.insert(QString::fromLatin1(VarPorta), QString::number(servidor->Porta()));
        env.insert(QString::fromLatin1(VarSenha), servidor->Senha());
        env.insert(QString::fromLatin1(VarSefaz), sefaz.servidor.Endereco());
        env.insert(QString::fromLatin1(VarPFX), certs.PFXEmpresa);
        env.insert(QString::fromLatin1(VarSenhaPFX), certs.Senha);
        env.insert(QString::fromLatin1(VarCA), TServidorHttpsFalso::ArquivoCAServidor());
        env.insert(QString::fromLatin1(VarNF), QString::number(id));
        env.insert(QString::fromLatin1(VarChaveCifra), chaveCifra);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        FilhoSemBuscaDeVazamentos(env);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=TransmissaoConcorrente.Estacao")});
        filhos.push_back(std::move(p));
    }

    // Lê as duas saídas enquanto rodam: a largada quando as duas estão
    // prontas, o aviso à autorizadora quando uma foi recusada.
    QString saidas[2];
    QStringList resultados;
    bool largou = false;
    QElapsedTimer relogio;
    relogio.start();
    auto rodando = [&] {
        for (auto& p : filhos)
            if (p->state() != QProcess::NotRunning) return true;
        return false;
    };
    while (rodando() && relogio.elapsed() < 180000) {
        for (int i = 0; i < 2; ++i) {
            filhos[i]->waitForReadyRead(20);
            saidas[i] += QString::fromUtf8(filhos[i]->readAll());
        }
        if (!largou && saidas[0].contains(QLatin1String("ponte_pronta")) &&
            saidas[1].contains(QLatin1String("ponte_pronta"))) {
            for (auto& p : filhos) {
                p->write("\n");
                p->waitForBytesWritten(5000);
            }
            largou = true;
        }
        for (const QString& s : saidas)
            if (s.contains(QLatin1String("ponte_estacao 0 "))) {
                std::lock_guard<std::mutex> g(travaRecusa);
                if (!recusou) {
                    recusou = true;
                    avisoRecusa.notify_all();
                }
            }
    }
    {
        // Nada fica preso na autorizadora quando algo deu errado antes.
        std::lock_guard<std::mutex> g(travaRecusa);
        recusou = true;
        avisoRecusa.notify_all();
    }
    for (int i = 0; i < 2; ++i) {
        if (filhos[i]->state() != QProcess::NotRunning) {
            ASSERT_TRUE(filhos[i]->waitForFinished(30000)) << saidas[i].toStdString();
        }
        saidas[i] += QString::fromUtf8(filhos[i]->readAll());
        EXPECT_EQ(filhos[i]->exitCode(), 0) << saidas[i].toStdString();
        for (const QString& linha : saidas[i].split(QLatin1Char('\n')))
            if (linha.startsWith(QLatin1String("ponte_estacao "))) resultados << linha.mid(14).trimmed();
    }
    ASSERT_EQ(resultados.size(), 2) << resultados.join(QLatin1Char('\n')).toStdString();
    resultados.sort(); // "0 ..." (recusada) antes de "1 ..." (autorizada)
    EXPECT_TRUE(resultados[1].startsWith(QLatin1String("1 100 "))) << resultados.join(QLatin1Char('\n')).toStdString();
    // A que perdeu encontra a NF tomada pela outra, ou mudada por ela (a
    // outra refez os totais antes de tomá-la) depois da sua leitura: nos
    // dois casos, nada dela foi enviado.
    const QStringList recusas = {
        QStringLiteral("0 0 A NF já está sendo transmitida em outra estação, ou não está mais em rascunho/rejeitada."),
        QStringLiteral("0 0 A NF foi alterada (em outra estação ou tela) depois de montada para o envio: NADA foi "
                       "enviado à SEFAZ. Confira a nota e transmita de novo.")};
    EXPECT_TRUE(recusas.contains(resultados[0])) << resultados.join(QLatin1Char('\n')).toStdString();
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_EQ(sefaz.quantosEnvios, 1);
    }
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 1); // nem consulta

    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CSTAT FROM NF WHERE ID = %1").arg(id)), 100);
}

} // namespace
