// Duas estações transmitindo a mesma NF no mesmo instante: num servidor
// Firebird de verdade, só uma consegue a trava e envia; a outra recebe a
// recusa da trava, e a autorizadora falsa vê um único envio.
//
// O teste pai inicia o servidor e a autorizadora, grava a nota e roda este
// mesmo executável duas vezes só com o teste "Estacao" (TOutraEstacao), que
// lê a autorizadora pelo ambiente (fora de um filho ele não faz nada). Cada
// estação avisa quando está pronta e espera a largada pela entrada padrão;
// a autorizadora segura a resposta do envio até a outra estação dizer o que
// recebeu, de modo que a recusa acontece sempre com o envio em andamento.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "platform/ArquivoIni.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"

#include "bridge/QuorDoxNF.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_pag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace transmissao_concorrente_test {

using namespace SefazFalsa;

namespace {

// A estação filha: o banco do servidor (TOutraEstacao) e a autorizadora, o
// certificado e a chave de cifra do teste pai.
void PreparaFilho(TOutraEstacao& filho, const QString& sefaz, const TCertificadosTeste& certs, const QString& chaveCifra)
{
    filho.Variavel(QStringLiteral("SEFAZ"), sefaz);
    filho.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
    filho.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
    filho.Variavel(QStringLiteral("CA"), TServidorHttpsFalso::ArquivoCAServidor());
    filho.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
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

// NFC-e de 15,00 com dois itens, paga em dinheiro, em rascunho; devolve o ID.
int InsereNFCe(const TBancoTeste& banco, int numero)
{
    const int id = Insere(
        QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO, NATOP, VPROD, VNF, "
                       "FINNFE, TPNF, CRT, IDDEST, INDFINAL, INDPRES) VALUES (65, '1', %1, 0, CURRENT_DATE, "
                       "CURRENT_TIME, 'VENDA', 15, 15, 1, 1, 0, 1, 1, 1) RETURNING ID")
            .arg(numero));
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
    return id;
}

class TransmissaoConcorrente : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
    // A estação filha no banco do servidor e na autorizadora do teste pai,
    // com o certificado, o CSC e a pasta dos XML dele.
    void PreparaEstacao();
};

void TransmissaoConcorrente::PreparaEstacao()
{
    TOutraEstacao::ConectaBancoComoFilho();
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
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    const QString endereco = TOutraEstacao::Variavel("SEFAZ"), ca = TOutraEstacao::Variavel("CA");
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
    });
    DefineEspera([](int) {});
}

// Uma estação: espera a largada, transmite a nota e escreve o resultado
// numa linha "ponte_estacao <ok> <cStat> <motivo>".
TEST_F(TransmissaoConcorrente, Estacao)
{
    if (!TOutraEstacao::EhFilho()) GTEST_SKIP() << "só roda como estação do teste de transmissão concorrente";
    PreparaEstacao();
    auto dox = std::make_shared<TDoxTools>();

    // Pronta; a largada é uma linha na entrada padrão.
    std::printf("ponte_pronta\n");
    std::fflush(stdout);
    char largada[8];
    ASSERT_TRUE(std::fgets(largada, sizeof largada, stdin)) << "o teste pai não deu a largada";

    TRetornoNF r;
    bool ok = false;
    try {
        ok = dox->TransmiteNF(TOutraEstacao::Inteiro("NF"), r);
    } catch (const std::exception& e) {
        r.xMotivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    std::printf("ponte_estacao %d %d %s\n", ok ? 1 : 0, r.cStat, r.xMotivo.toUtf8().constData());
    std::fflush(stdout);

    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    TOutraEstacao::Desconecta();
}

// Duas estações transmitem a mesma NF ao mesmo tempo: uma envia, a outra
// recebe a recusa da trava (também quando o Firebird acusa o conflito de
// atualização), e a SEFAZ recebe um envio só.
TEST_F(TransmissaoConcorrente, DuasEstacoesUmaSoTransmite)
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
    const int id = InsereNFCe(banco, 101);
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    Config.reset();
    LiberaConexoesBanco();

    std::vector<std::unique_ptr<TOutraEstacao>> estacoes;
    std::vector<QProcess*> filhos;
    for (int i = 0; i < 2; ++i) {
        estacoes.push_back(std::make_unique<TOutraEstacao>(*servidor, banco.Parametros().LocalBanco));
        PreparaFilho(*estacoes.back(), sefaz.servidor.Endereco(), certs, chaveCifra);
        estacoes.back()->Variavel(QStringLiteral("NF"), id);
        ASSERT_TRUE(estacoes.back()->Inicia(QStringLiteral("TransmissaoConcorrente.Estacao")));
        filhos.push_back(&estacoes.back()->Processo());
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

// Uma estação com o envio em segundo plano: roda uma rodada (o teste pai a
// mata no meio do envio).
TEST_F(TransmissaoConcorrente, EstacaoDoEnvioEmSegundoPlano)
{
    if (!TOutraEstacao::EhFilho()) GTEST_SKIP() << "só roda como estação do teste da estação morta no envio";
    PreparaEstacao();
    RegistraPonteNF();
    const TRodadaContingencia rodada = TEnvioContingencia().Rodada();
    std::printf("ponte_rodada %d %d\n", rodada.Autorizadas, rodada.SemComunicacao);
    std::fflush(stdout);
    DefinePonteNF(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    TOutraEstacao::Desconecta();
}

// A estação que mandava uma NFC-e da contingência em segundo plano morre com
// o pedido no ar (a SEFAZ o recebeu e autorizou, ou não o recebeu). A nota
// fica com a posse dela, e a linha da janela conta a nota; a conexão dela sai
// do servidor, e o envio desta estação a retoma na hora pela consulta da
// chave: a SEFAZ fica com um documento autorizado, o mesmo texto assinado
// do DANFCe, nenhum número com duas chaves.
TEST_F(TransmissaoConcorrente, EstacaoMortaNoEnvioEmSegundoPlano)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TServidorHttpsFalso::TOpcoes opcoes;
    opcoes.Simultaneas = true; // o pedido calado não segura a consulta de depois
    opcoes.LimiteSegundos = 300;
    TAutorizadora sefaz(opcoes);
    ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
    QMap<QString, QString> guardadas; // chave -> digest (com sefaz.trava)
    bool recebeOPrimeiro = false;
    sefaz.envios = {[&] {
                        // O primeiro pedido fica sem resposta (a estação morre antes).
                        if (recebeOPrimeiro) guardadas[sefaz.chave] = sefaz.digest;
                        TRespostaHttps calado;
                        calado.Segurar = true;
                        return calado;
                    },
                    [&] {
                        const int cStat = guardadas.contains(sefaz.chave) ? 204 : 100;
                        if (cStat == 100) guardadas[sefaz.chave] = sefaz.digest;
                        return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                                            ProtNFe(sefaz.chave, cStat, QStringLiteral("Autorizado o uso da NF-e"),
                                                    sefaz.digest, QStringLiteral("135260000000001"))));
                    }};
    sefaz.consultaPorChave = [&](const QString& chave) {
        return Soap(RetConsSit(chave, guardadas.contains(chave) ? 100 : 217, guardadas.value(chave)));
    };

    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
    EmpresaTesteNasConfiguracoes();
    const QString endereco = sefaz.servidor.Endereco();
    DefinePreparoComponente([endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    });
    DefineEspera([](int) {});
    RegistraPonteNF();
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());

    struct TCaso {
        const char* nome;
        bool recebida;
        int envios; // pedidos de autorização no fim
    };
    const TCaso casos[] = {
        {"a SEFAZ autorizou o pedido que ficou sem resposta", true, 1},
        {"a SEFAZ não recebeu o pedido", false, 2},
    };
    int numero = 300;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            recebeOPrimeiro = c.recebida;
            sefaz.quantosEnvios = 0;
        }
        // A NFC-e emitida em contingência nesta estação (o DANFCe saiu dela).
        const int id = InsereNFCe(banco, ++numero);
        TRetornoNF r;
        ASSERT_TRUE(TDoxTools().EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
        TEnvioNF v;
        ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));
        LiberaConexoesBanco();

        // A estação do envio em segundo plano, morta com o pedido no ar.
        TOutraEstacao estacao(*servidor, banco.Parametros().LocalBanco);
        PreparaFilho(estacao, endereco, certs, chaveCifra);
        ASSERT_TRUE(estacao.Inicia(QStringLiteral("TransmissaoConcorrente.EstacaoDoEnvioEmSegundoPlano")));
        QProcess& filho = estacao.Processo();
        QString saida;
        auto enviou = [&] {
            std::lock_guard<std::mutex> g(sefaz.trava);
            return sefaz.quantosEnvios > 0;
        };
        QElapsedTimer relogio;
        relogio.start();
        // O limite cobre a partida da estação e a montagem do pedido.
        while (!enviou() && filho.state() != QProcess::NotRunning && relogio.elapsed() < 120000) {
            filho.waitForReadyRead(20);
            saida += QString::fromUtf8(filho.readAll());
        }
        ASSERT_TRUE(enviou()) << saida.toStdString();
        const qint64 pidFilho = filho.processId();
        filho.kill();
        ASSERT_TRUE(filho.waitForFinished(30000));
        saida += QString::fromUtf8(filho.readAll());
        EXPECT_FALSE(saida.contains(QLatin1String("ponte_rodada"))) << "a estação terminou a rodada antes de morrer";
        const int requisicoesAntes = sefaz.servidor.QuantidadeRequisicoes();

        // A posse da estação morta: a janela conta a nota.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 1);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID = %1").arg(v.ID)), reEnviando);
        int quantas = 0;
        qint64 segundos = 0;
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 1);

        // A conexão dela sai do servidor (ele vê a ligação cair): a posse
        // está livre na hora, sem esperar o prazo, e esta estação retoma a
        // nota pela consulta da chave.
        relogio.restart();
        while (banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1")
                                 .arg(pidFilho)) > 0 &&
               relogio.elapsed() < 60000)
            QThread::msleep(50);
        TEnvioContingencia envio;
        EXPECT_EQ(envio.Rodada().Autorizadas, 1);
        const QList<TRequisicaoHttps> reqs = sefaz.servidor.Requisicoes();
        ASSERT_GT(reqs.size(), requisicoesAntes);
        EXPECT_TRUE(reqs[requisicoesAntes].Rota.startsWith(RotaConsulta)) << reqs[requisicoesAntes].Rota.constData();
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            EXPECT_EQ(sefaz.quantosEnvios, c.envios);
            EXPECT_EQ(guardadas.value(v.Chave), v.Digest);
            if (c.envios > 1) { EXPECT_TRUE(sefaz.pedidoAutorizacao.contains(v.Digest)); }
        }
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)), 1);
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        ASSERT_TRUE(nf);
        EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<nfeProc")));
        EXPECT_TRUE(nf->GetXML().contains(v.Digest));
        EXPECT_EQ(nf->GetCHAVE().trimmed(), v.Chave);
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 0);
    }
    // Nenhum número com duas chaves na SEFAZ.
    QSet<QString> numeros;
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
        EXPECT_FALSE(numeros.contains(it.key().mid(22, 12)));
        numeros.insert(it.key().mid(22, 12));
    }
    DefinePonteNF(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
}

// A estação que grava um pagamento na nota (o troco da outra forma deixa o
// total como está): espera o sinal do pai, ou grava logo e fica com a
// transação aberta até o pai soltar ("segura"). Escreve em "gravou" o
// resultado e os avisos.
TEST_F(TransmissaoConcorrente, EstacaoQueGravaNaNota)
{
    if (!TOutraEstacao::EhFilho()) GTEST_SKIP() << "só roda como estação do teste da linha gravada na transmissão";
    ASSERT_TRUE(TOutraEstacao::ConectaComoFilho());
    if (TOutraEstacao::Variavel("ACAO") == QLatin1String("segura")) {
        DefineAntesDeConfirmarNaNF([](int) {
            TOutraEstacao::AvisaPai(QStringLiteral("segurando"));
            TOutraEstacao::EsperaPai(QStringLiteral("solta"));
        });
    } else {
        ASSERT_TRUE(TOutraEstacao::EsperaPai(QStringLiteral("grava")));
    }
    bool ok = false;
    QString erro;
    try {
        ok = NovoNFPagModel()->adiciona(TOutraEstacao::Inteiro("NF"), 1, 0, Currency(5), Currency(5), QString(),
                                        QString(), QString());
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    DefineAntesDeConfirmarNaNF(nullptr);
    TOutraEstacao::AvisaPai(QStringLiteral("gravou"), (QString::number(ok ? 1 : 0) + QLatin1Char(' ') + erro +
                                                       dialogos.Avisos().join(QStringLiteral(" | ")))
                                                          .toUtf8());
    TOutraEstacao::Desconecta();
}

// Uma estação grava um pagamento na nota enquanto outra a transmite, nas
// três ordens: a gravação com a transação ainda aberta quando a transmissão
// chega; a gravação entre a montagem do documento e a trava dele; a gravação
// com a nota já tomada e no envio. A linha está no documento assinado ou é
// recusada com o motivo; nunca fica numa nota que saiu sem ela.
TEST_F(TransmissaoConcorrente, LinhaGravadaDuranteATransmissao)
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
    const auto autoriza = sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"));

    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
    EmpresaTesteNasConfiguracoes();
    const QString endereco = sefaz.servidor.Endereco();
    // A estação filha do caso, e o que a transmissão faz com ela na montagem.
    TOutraEstacao* estacao = nullptr;
    bool gravaNaMontagem = false;
    DefinePreparoComponente([&](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        // A nota já foi lida para o documento, que ainda não foi travado.
        if (gravaNaMontagem && estacao) {
            gravaNaMontagem = false;
            estacao->Avisa(QStringLiteral("grava"));
            EXPECT_TRUE(estacao->Espera(QStringLiteral("gravou")));
        }
    });
    DefineEspera([](int) {});

    enum class TOrdem { GravacaoAberta, EntreMontagemETrava, NotaNoEnvio };
    struct TCaso {
        const char* nome;
        TOrdem ordem;
    };
    const TCaso casos[] = {
        {"a gravação aberta quando a transmissão chega", TOrdem::GravacaoAberta},
        {"a gravação entre a montagem e a trava", TOrdem::EntreMontagemETrava},
        {"a gravação com a nota no envio", TOrdem::NotaNoEnvio},
    };
    int numero = 500;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = InsereNFCe(banco, ++numero);
        LiberaConexoesBanco();
        TOutraEstacao outra(*servidor, banco.Parametros().LocalBanco);
        estacao = &outra;
        outra.Variavel(QStringLiteral("NF"), id);
        outra.Variavel(QStringLiteral("ACAO"),
                       c.ordem == TOrdem::GravacaoAberta ? QStringLiteral("segura") : QStringLiteral("espera"));
        ASSERT_TRUE(outra.Inicia(QStringLiteral("TransmissaoConcorrente.EstacaoQueGravaNaNota")));
        gravaNaMontagem = c.ordem == TOrdem::EntreMontagemETrava;
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            sefaz.quantosEnvios = 0;
            sefaz.envios = {[&, autoriza, c] {
                // No envio a nota já é desta estação: a outra tenta gravar agora.
                if (c.ordem == TOrdem::NotaNoEnvio) {
                    outra.Avisa(QStringLiteral("grava"));
                    EXPECT_TRUE(outra.Espera(QStringLiteral("gravou")));
                }
                return autoriza();
            }};
        }
        if (c.ordem == TOrdem::GravacaoAberta) { ASSERT_TRUE(outra.Espera(QStringLiteral("segurando"))); }

        TRetornoNF r;
        const bool autorizada = TDoxTools().TransmiteNF(id, r);
        if (c.ordem == TOrdem::GravacaoAberta) outra.Avisa(QStringLiteral("solta"));
        QByteArray saida;
        EXPECT_TRUE(outra.Termina(saida)) << saida.toStdString();
        const QString gravou = QString::fromUtf8(outra.Le(QStringLiteral("gravou")));
        estacao = nullptr;

        int enviosAntes = 0;
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            enviosAntes = sefaz.quantosEnvios;
        }
        if (c.ordem == TOrdem::NotaNoEnvio) {
            // A gravação chegou com a nota tomada: recusada, com o motivo.
            EXPECT_TRUE(autorizada) << r.xMotivo.toStdString();
            EXPECT_TRUE(gravou.startsWith(QLatin1String("0 "))) << gravou.toStdString();
            EXPECT_TRUE(gravou.contains(QStringLiteral("sendo transmitida e não pode mais ser alterada")))
                << gravou.toStdString();
        } else {
            // A transmissão esbarrou na gravação: nada saiu, e a linha ficou
            // na nota, que sai com ela na próxima vez.
            EXPECT_FALSE(autorizada) << "a NF saiu sem a linha gravada na outra estação";
            EXPECT_EQ(enviosAntes, 0);
            EXPECT_FALSE(r.xMotivo.trimmed().isEmpty());
            EXPECT_TRUE(gravou.startsWith(QLatin1String("1 "))) << gravou.toStdString();
            if (!autorizada) {
                TRetornoNF denovo;
                EXPECT_TRUE(TDoxTools().TransmiteNF(id, denovo)) << denovo.xMotivo.toStdString();
            }
        }
        // A nota autorizada tem no documento todas as linhas que tem no banco.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2);
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        ASSERT_TRUE(nf);
        EXPECT_EQ(nf->GetXML().count(QLatin1String("<detPag>")),
                  banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(id)));
    }
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
}

} // namespace

}  // namespace transmissao_concorrente_test
