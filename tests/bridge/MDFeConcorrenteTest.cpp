// Duas estações transmitindo o mesmo MDF-e no mesmo instante: num servidor
// Firebird de verdade, só uma consegue a marca de transmissão e envia; a
// outra recebe a recusa, e a autorizadora falsa vê um único envio.
//
// O teste pai inicia o servidor e a autorizadora, grava a nota e roda este
// mesmo executável duas vezes só com o teste "Estacao" (TOutraEstacao), que
// lê a autorizadora pelo ambiente (fora de um filho ele não faz nada). Cada
// estação avisa quando está pronta e espera a largada pela entrada padrão;
// a autorizadora segura a resposta do envio até a outra estação dizer o que
// recebeu, de modo que a recusa acontece sempre com o envio em andamento.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsaMDFe.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"
#include "platform/ArquivoIni.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace md_fe_concorrente_test {

using namespace SefazFalsaMDFe;

namespace {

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

class TransmissaoConcorrenteMDFe : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: espera a largada, transmite o manifesto e escreve o resultado
// numa linha "ponte_estacao <ok> <cStat> <motivo>".
TEST_F(TransmissaoConcorrenteMDFe, Estacao)
{
    if (!TOutraEstacao::ConectaBancoComoFilho())
        GTEST_SKIP() << "só roda como estação do teste de transmissão concorrente";
    {
        // A estação tem a "Chave Cifra" da que gravou o CSC (copiada para o
        // seu Config.ini, como numa instalação com várias estações).
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), TOutraEstacao::Variavel("CHAVE_CIFRA"));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(TOutraEstacao::Variavel("PFX"));
    Config->SetNFSenhaCert(TOutraEstacao::Variavel("SENHA_PFX"));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    const QString endereco = TOutraEstacao::Variavel("SEFAZ"), ca = TOutraEstacao::Variavel("CA");
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(TabelaServicos(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
        c.LerParamsIni(false);
    });
    DefineEspera([](int) {});
    auto dox = std::make_shared<TDoxTools>();

    // Pronta; a largada é uma linha na entrada padrão.
    std::printf("ponte_pronta\n");
    std::fflush(stdout);
    char largada[8];
    ASSERT_TRUE(std::fgets(largada, sizeof largada, stdin)) << "o teste pai não deu a largada";

    TRetornoMDF r;
    bool ok = false;
    try {
        ok = dox->TransmiteMDFe(TOutraEstacao::Inteiro("MDF"), r);
    } catch (const std::exception& e) {
        r.xMotivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    std::printf("ponte_estacao %d %d %s\n", ok ? 1 : 0, r.cStat, r.xMotivo.toUtf8().constData());
    std::fflush(stdout);

    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    TOutraEstacao::Desconecta();
}

// Duas estações transmitem o mesmo MDF-e ao mesmo tempo: uma envia, a outra
// recebe a recusa da marca (também quando o Firebird acusa o conflito de
// atualização), e a SEFAZ recebe um envio só.
TEST_F(TransmissaoConcorrenteMDFe, DuasEstacoesUmaSoTransmite)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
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
    const auto autoriza = sefaz.Autoriza();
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
    EmpresaTesteNasConfiguracoes();
    // Manifesto rodoviário de carga própria, SP -> RJ, com uma NF-e.
    const QString chaveNFe =
        MontarChaveAcesso(35, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone("America/Sao_Paulo")),
                          TCertificadosTeste::CNPJEmpresa(), 1, 321, 1, 10000001, 55);
    const int id = Insere(QStringLiteral(
        "INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, TPEMIT, MODAL, TPAMB, TPEMIS, UFINI, UFFIM, VEIC_PLACA, "
        "VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3, VEIC_TPROD, VEIC_TPCAR, VEIC_UF, CUNID, QCARGA, VCARGA, DATA_CADASTRO, "
        "HORA_CADASTRO) VALUES (58, 1, 1, 0, 2, 1, 2, 1, 'SP', 'RJ', 'ABC1D23', 5000, 10000, 0, 3, 2, 'SP', 1, 1000, "
        "5000, CURRENT_DATE, CURRENT_TIME) RETURNING ID"));
    banco.Executa(
        QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, 3550308, 'SAO PAULO')")
            .arg(id));
    banco.Executa(
        QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOAO DA SILVA', '52998224725')")
            .arg(id));
    const int desc = Insere(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) VALUES "
                                           "(%1, 3304557, 'RIO DE JANEIRO') RETURNING ID")
                                .arg(id));
    banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, '%2')")
                      .arg(desc)
                      .arg(chaveNFe));
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    Config.reset();
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<TOutraEstacao>> estacoes;
    std::vector<QProcess*> filhos;
    for (int i = 0; i < 2; ++i) {
        estacoes.push_back(std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco));
        TOutraEstacao& e = *estacoes.back();
        e.Variavel(QStringLiteral("SEFAZ"), sefaz.servidor.Endereco());
        e.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
        e.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
        e.Variavel(QStringLiteral("CA"), TServidorHttpsFalso::ArquivoCAServidor());
        e.Variavel(QStringLiteral("MDF"), id);
        e.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
        ASSERT_TRUE(e.Inicia(QStringLiteral("TransmissaoConcorrenteMDFe.Estacao")));
        filhos.push_back(&e.Processo());
    }

    // Lê as duas saídas enquanto rodam: a largada quando as duas estão
    // prontas, o aviso à autorizadora quando uma foi recusada.
    QString saidas[2];
    QStringList resultados;
    bool largou = false;
    QElapsedTimer relogio;
    relogio.start();
    auto rodando = [&] {
        for (QProcess* p : filhos)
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
            for (QProcess* p : filhos) {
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
    EXPECT_EQ(resultados[0], QStringLiteral("0 0 O MDF-e já está sendo transmitido em outra estação, ou não está mais "
                                            "em rascunho/rejeitado."))
        << resultados.join(QLatin1Char('\n')).toStdString();
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_EQ(sefaz.quantosEnvios, 1);
    }
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 1); // nem consulta

    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(id)), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CSTAT FROM MDFE WHERE ID = %1").arg(id)), 100);
}

} // namespace

}  // namespace md_fe_concorrente_test
