// Uma NFC-e de cada vez, transmitida e consultada por uma estação (processo)
// num servidor Firebird de verdade, contra uma autorizadora falsa que guarda o
// que recebe como a de verdade e falha quando o caso manda: resposta perdida,
// consulta sem resposta ou que nega ter a nota, a estação morta depois de
// enviar (antes de gravar a resposta), a conexão recusada. Entre os passos, a
// contingência pode ser ligada; na venda sem comunicação, o caixa emite em
// contingência offline e o envio em segundo plano transmite a nota depois. No fim de cada caso, a autorizadora e o banco
// são conferidos: todo documento que ela guarda é uma NF autorizada com a
// mesma chave, o mesmo digest e o nfeProc; nenhum número com duas chaves;
// nada enviado duas vezes.
//
// O teste pai roda este mesmo executável como estação, só com o teste
// "Estacao" (que sem as variáveis de ambiente não faz nada).
#include "bridge/QuorDoxNF.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "issuing/nfe/model.nf.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/bridge/PonteApoio.h"
#include "platform/ArquivoIni.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

#include <signal.h>
#include <sys/types.h>

namespace {

const char* const VarBanco = "BALVEX_ENVIO_BANCO";
const char* const VarPorta = "BALVEX_ENVIO_PORTA";
const char* const VarSenha = "BALVEX_ENVIO_SENHA";
const char* const VarSefaz = "BALVEX_ENVIO_SEFAZ";
const char* const VarPFX = "BALVEX_ENVIO_PFX";
const char* const VarSenhaPFX = "BALVEX_ENVIO_SENHA_PFX";
const char* const VarCA = "BALVEX_ENVIO_CA";
const char* const VarNF = "BALVEX_ENVIO_NF";
const char* const VarAcao = "BALVEX_ENVIO_ACAO";
const char* const VarContingencia = "BALVEX_ENVIO_CONTINGENCIA";
const char* const VarChaveCifra = "BALVEX_ENVIO_CHAVE_CIFRA";

const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");

QString Env(const char* nome)
{
    return QString::fromUtf8(qgetenv(nome));
}

QString Captura(const QString& texto, const QString& padrao)
{
    return QRegularExpression(padrao).match(texto).captured(1);
}

QString DigestDoXML(const QString& xml)
{
    return Captura(xml, QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).trimmed();
}

// O elemento NFe de um texto (pedido SOAP ou documento guardado), como está.
QString SoONFe(const QString& texto)
{
    return QRegularExpression(QStringLiteral("<NFe [^>]*>.*</NFe>"), QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .captured(0);
}

// Série e número de uma chave.
QString NumeroDaChave(const QString& chave)
{
    return chave.mid(22, 12);
}

TRespostaHttps Soap(const QString& servico, const QString& corpo)
{
    TRespostaHttps r;
    r.Corpo = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
               servico + QStringLiteral("\">") + corpo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>"))
                  .toUtf8();
    return r;
}

QString ProtNFe(const QString& chave, int cStat, const QString& motivo, const QString& digest)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>") +
           chave + QStringLiteral("</chNFe><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>") +
           (cStat == 100 ? QStringLiteral("<nProt>135260000000001</nProt>") : QString()) + QStringLiteral("<digVal>") +
           digest + QStringLiteral("</digVal><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") +
           motivo + QStringLiteral("</xMotivo></infProt></protNFe>");
}

enum class TEnvio { Responde, GuardaEPerde, GuardaEMata };
enum class TConsulta { Responde, Perde, NegaQueTem };

// A autorizadora dos casos: guarda chave e digest do que autoriza; 204 para
// a chave que já tem, 539 para o número que já tem com outra chave.
class TAutorizadoraRoteirizada {
public:
    TAutorizadoraRoteirizada()
    {
        m_servidor.RespondeCom(RotaAutorizacao, [this](const TRequisicaoHttps& r) { return Autoriza(r); });
        m_servidor.RespondeCom(RotaConsulta, [this](const TRequisicaoHttps& r) { return Consulta(r); });
    }
    ~TAutorizadoraRoteirizada() { m_servidor.Parar(); }

    bool Ok() const { return m_servidor.Ok(); }
    QString Erro() const { return m_servidor.Erro(); }
    QString Endereco() const { return m_servidor.Endereco(); }

    void Roteiro(std::vector<TEnvio> envios, std::vector<TConsulta> consultas)
    {
        std::lock_guard<std::mutex> g(m_trava);
        m_envios = std::move(envios);
        m_consultas = std::move(consultas);
        m_nEnvio = m_nConsulta = 0;
    }
    void EstacaoAtual(qint64 pid) { m_pid = pid; }
    QMap<QString, QString> Guardadas()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_guardadas;
    }
    int Envios()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_quantosEnvios;
    }
    // O NFe autorizado de cada chave, como chegou.
    QMap<QString, QString> Documentos()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_documentos;
    }
    int Repetidas()
    {
        std::lock_guard<std::mutex> g(m_trava);
        return m_repetidas;
    }

private:
    TRespostaHttps Autoriza(const TRequisicaoHttps& r)
    {
        const QString corpo = QString::fromUtf8(r.Corpo);
        const QString chave = Captura(corpo, QStringLiteral("Id=\"NFe(\\d{44})\""));
        const QString digest = Captura(corpo, QStringLiteral("<DigestValue>([^<]+)</DigestValue>"));
        std::lock_guard<std::mutex> g(m_trava);
        ++m_quantosEnvios;
        const TEnvio falta = m_envios.empty() ? TEnvio::Responde : m_envios[std::min(m_nEnvio++, m_envios.size() - 1)];
        int cStat = 100;
        QString motivo = QStringLiteral("Autorizado o uso da NF-e");
        if (m_guardadas.contains(chave)) {
            ++m_repetidas;
            cStat = 204;
            motivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nRec:351000000000001]");
        } else {
            for (auto it = m_guardadas.cbegin(); it != m_guardadas.cend(); ++it)
                if (NumeroDaChave(it.key()) == NumeroDaChave(chave)) {
                    cStat = 539;
                    motivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso "
                                            "[chNFe:%1][nRec:351000000000001]")
                                 .arg(it.key());
                }
        }
        if (cStat == 100) {
            m_guardadas.insert(chave, digest);
            m_documentos.insert(chave, SoONFe(corpo));
        }
        if (falta == TEnvio::GuardaEMata && m_pid > 0) ::kill(pid_t(m_pid), SIGKILL);
        if (falta != TEnvio::Responde) {
            TRespostaHttps perdida;
            perdida.FecharSemResposta = true;
            return perdida;
        }
        return Soap(QStringLiteral("NFeAutorizacao4"),
                    QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2"
                                   "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote "
                                   "processado</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T09:31:00-03:00</dhRecbto>") +
                        ProtNFe(chave, cStat, motivo, digest) + QStringLiteral("</retEnviNFe>"));
    }
    TRespostaHttps Consulta(const TRequisicaoHttps& r)
    {
        const QString chave = Captura(QString::fromUtf8(r.Corpo), QStringLiteral("<chNFe>(\\d{44})</chNFe>"));
        std::lock_guard<std::mutex> g(m_trava);
        const TConsulta falta =
            m_consultas.empty() ? TConsulta::Responde : m_consultas[std::min(m_nConsulta++, m_consultas.size() - 1)];
        if (falta == TConsulta::Perde) {
            TRespostaHttps perdida;
            perdida.FecharSemResposta = true;
            return perdida;
        }
        const bool tem = falta == TConsulta::Responde && m_guardadas.contains(chave);
        return Soap(QStringLiteral("NFeConsultaProtocolo4"),
                    QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>"
                                   "2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                   "<cUF>35</cUF><dhRecbto>2026-12-13T09:40:00-03:00</dhRecbto><chNFe>")
                            .arg(tem ? 100 : 217)
                            .arg(tem ? QStringLiteral("Autorizado o uso da NF-e")
                                     : QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ")) +
                        chave + QStringLiteral("</chNFe>") +
                        (tem ? ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), m_guardadas.value(chave))
                             : QString()) +
                        QStringLiteral("</retConsSitNFe>"));
    }

    TServidorHttpsFalso m_servidor;
    std::mutex m_trava;
    std::vector<TEnvio> m_envios;
    std::vector<TConsulta> m_consultas;
    size_t m_nEnvio = 0, m_nConsulta = 0;
    std::atomic<qint64> m_pid{0};
    QMap<QString, QString> m_guardadas; // chave -> digest
    QMap<QString, QString> m_documentos; // chave -> NFe recebido
    int m_quantosEnvios = 0;
    int m_repetidas = 0;
};

class EnvioComFalhas : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// A estação: transmite ou consulta a NF do ambiente e escreve o que viu numa
// linha "envio_estacao <ok> <cStat> <motivo>".
TEST_F(EnvioComFalhas, Estacao)
{
    if (Env(VarBanco).isEmpty()) GTEST_SKIP() << "só roda como estação do teste de envio com falhas";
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
    Config->SetNFContingencia(qEnvironmentVariableIntValue(VarContingencia) == 1);
    const QString endereco = Env(VarSefaz), ca = Env(VarCA);
    DefinePreparoComponente([endereco, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
        // As falhas do roteiro fecham a conexão sem resposta: nenhuma depende
        // do tempo esgotar. A espera larga só cobre a máquina ocupada (sob
        // carga, 5 s viravam "Connection Time Out" e um envio que não chegou).
        c.Configuracoes().WebServices().SetTimeOut(60000);
    });
    DefineEspera([](int) {});
    RegistraPonteNF();
    const int id = qEnvironmentVariableIntValue(VarNF);
    bool ok = false;
    int cStat = 0;
    QString motivo;
    try {
        if (Env(VarAcao) == QLatin1String("consultar")) {
            ok = NovoNFController()->Consulta(id);
            motivo = dialogos.Mensagens().join(QLatin1Char(' '));
        } else if (Env(VarAcao) == QLatin1String("venda")) {
            // O caixa fecha a venda: sem CPF, e aceita a contingência se a
            // SEFAZ não puder ser alcançada. O DANFCe vira PDF na pasta.
            Config->SetDANFCeSaida(2);
            TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
            dialogos.RespondeDoc(QString()).RespondeConfirma(true);
            ok = NovoNFController()->Transmite(id);
            TDFeReportFortes::VisualizadorImpressao = nullptr;
            std::shared_ptr<INF> nf;
            NovoNFModel()->find(id, nf);
            const bool danfce = QFile::exists(QDir(PastaPrograma()).filePath(
                QStringLiteral("Documentos/DANFCe/") + nf->GetCHAVE().trimmed() + QStringLiteral("-nfe.pdf")));
            motivo = QStringLiteral("danfce=%1 ").arg(danfce ? 1 : 0) + dialogos.Mensagens().join(QLatin1Char(' '));
        } else if (Env(VarAcao) == QLatin1String("enviador")) {
            const TRodadaContingencia r = TEnvioContingencia().Rodada();
            ok = r.Autorizadas > 0;
            motivo = QStringLiteral("autorizadas=%1 sem_comunicacao=%2 recusadas=%3 ocupadas=%4")
                         .arg(r.Autorizadas)
                         .arg(r.SemComunicacao)
                         .arg(r.Recusadas)
                         .arg(r.Ocupadas);
        } else {
            TRetornoNF r;
            ok = TDoxTools().TransmiteNF(id, r);
            cStat = r.cStat;
            motivo = r.xMotivo;
        }
    } catch (const std::exception& e) {
        motivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    std::printf("envio_estacao %d %d %s\n", ok ? 1 : 0, cStat,
                motivo.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString()).toUtf8().constData());
    std::fflush(stdout);

    DefinePonteNF(nullptr);
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesBanco();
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

TEST_F(EnvioComFalhas, CadaDocumentoAutorizadoUmaVezENoBanco)
{
    if (!Env(VarBanco).isEmpty()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TAutorizadoraRoteirizada sefaz;
    ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();

    // Uma estação morre no meio do envio: o banco grava como o do programa,
    // com a gravação forçada.
    TBancoTeste banco(*servidor, true, TGravacao::Forcada);
    IniciaConfig();
    Config->SetUF(QStringLiteral("SP"));
    Config->SetNFTipoCert(0);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFAmbienteProducao(false);
    Config->SetNFContingencia(false);
    Config->SetNFIdCSC(QStringLiteral("000001"));
    Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
    EmpresaTesteNasConfiguracoes();
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    Config.reset();
    LiberaConexoesBanco();

    struct TPasso {
        const char* acao;   // "transmitir", "consultar", "venda" (o caixa) ou "enviador" (uma rodada do envio em segundo plano)
        bool contingencia;
        bool recusada;      // a estação fala com uma porta fechada (conexão recusada)
        std::vector<TEnvio> envios;
        std::vector<TConsulta> consultas;
    };
    struct TCaso {
        const char* nome;
        std::vector<TPasso> passos;
        int envios; // pedidos de autorização que chegaram à autorizadora
        bool contingencia = false; // a nota sai em contingência offline na venda
    };
    const std::vector<TCaso> casos = {
        {"resposta perdida, depois Transmitir",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"resposta perdida, contingência e Transmitir",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", true, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"estação morta entre o envio e a gravação, contingência e Consultar",
         {{"transmitir", false, false, {TEnvio::GuardaEMata}, {TConsulta::Responde}},
          {"consultar", true, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"204 depois de uma consulta inconclusiva",
         {{"transmitir", false, false, {TEnvio::GuardaEPerde}, {TConsulta::Perde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::NegaQueTem, TConsulta::Responde}}},
         2},
        {"conexão recusada, depois Transmitir",
         {{"transmitir", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"transmitir", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1},
        {"SEFAZ fora do ar com contingência: DANFCe na venda, o mesmo documento autorizado depois",
         {{"venda", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", false, true, {TEnvio::Responde}, {TConsulta::Responde}},
          {"enviador", false, false, {TEnvio::Responde}, {TConsulta::Responde}}},
         1,
         true},
    };

    int numero = 100;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int enviosAntes = sefaz.Envios();
        // NFC-e de 15,00 com dois itens, paga em dinheiro.
        const int id = Insere(
            QStringLiteral("INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO, DATA_CADASTRO, HORA_CADASTRO, NATOP, VPROD, "
                           "VNF, FINNFE, TPNF, CRT, IDDEST, INDFINAL, INDPRES) VALUES (65, '1', %1, 0, CURRENT_DATE, "
                           "CURRENT_TIME, 'VENDA', 15, 15, 1, 1, 0, 1, 1, 1) RETURNING ID")
                .arg(++numero));
        for (const char* vprod : {"10", "5"}) {
            const int item = Insere(
                QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, CPROD, XPROD, NCM, CFOP, UCOM, QCOM, VUNCOM, "
                               "VPROD, VDESC, UTRIB, QTRIB, VUNTRIB, INDTOT, ORIG, CSOSN_CST) VALUES (%1, 1, '1', "
                               "'PRODUTO', '22021000', '5102', 'UN', 1, %2, %2, 0, 'UN', 1, %2, 1, 0, 102) RETURNING ID")
                    .arg(id)
                    .arg(QLatin1String(vprod)));
            banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_PIS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
            banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COFINS (ID_ITEM, CST) VALUES (%1, 49)").arg(item));
        }
        banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG, VTROCO) VALUES (%1, 1, 15, 0)").arg(id));
        LiberaConexoesBanco();

        QStringList saidas;
        for (const TPasso& passo : caso.passos) {
            sefaz.Roteiro(passo.envios, passo.consultas);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(VarBanco), banco.Caminho());
            env.insert(QString::fromLatin1(VarPorta), QString::number(servidor->Porta()));
            env.insert(QString::fromLatin1(VarSenha), servidor->Senha());
            env.insert(QString::fromLatin1(VarSefaz),
                       passo.recusada ? QStringLiteral("https://127.0.0.1:9") : sefaz.Endereco());
            env.insert(QString::fromLatin1(VarPFX), certs.PFXEmpresa);
            env.insert(QString::fromLatin1(VarSenhaPFX), certs.Senha);
            env.insert(QString::fromLatin1(VarCA), TServidorHttpsFalso::ArquivoCAServidor());
            env.insert(QString::fromLatin1(VarNF), QString::number(id));
            env.insert(QString::fromLatin1(VarAcao), QString::fromLatin1(passo.acao));
            env.insert(QString::fromLatin1(VarContingencia), passo.contingencia ? QStringLiteral("1") : QStringLiteral("0"));
            env.insert(QString::fromLatin1(VarChaveCifra), chaveCifra);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            FilhoSemBuscaDeVazamentos(env);
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EnvioComFalhas.Estacao")});
            ASSERT_TRUE(p.waitForStarted(30000));
            sefaz.EstacaoAtual(p.processId());
            ASSERT_TRUE(p.waitForFinished(180000));
            sefaz.EstacaoAtual(0);
            const QString saida = QString::fromUtf8(p.readAll());
            const bool morta = !passo.envios.empty() && passo.envios.front() == TEnvio::GuardaEMata;
            if (morta) {
                EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << saida.toStdString();
            }
            else EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
            for (const QString& linha : saida.split(QLatin1Char('\n')))
                if (linha.startsWith(QLatin1String("envio_estacao "))) saidas << linha.mid(14).trimmed();
        }
        const QString visto = saidas.join(QLatin1Char('\n'));

        // A autorizadora contra o banco.
        EXPECT_EQ(sefaz.Envios() - enviosAntes, caso.envios) << visto.toStdString();
        const QMap<QString, QString> guardadas = sefaz.Guardadas();
        QMap<QString, QString> porNumero;
        for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
            EXPECT_FALSE(porNumero.contains(NumeroDaChave(it.key()))) << "número autorizado duas vezes";
            porNumero.insert(NumeroDaChave(it.key()), it.key());
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT SITUACAO, XML FROM NF WHERE CHAVE = :CHAVE"));
            db.Query.ParamByName(QStringLiteral("CHAVE")).SetString(it.key());
            db.Query.Open();
            ASSERT_FALSE(db.Query.Eof()) << "a autorizadora tem a chave " << it.key().toStdString() << " e o banco não";
            EXPECT_EQ(db.Query.Fields(0).AsInteger(), 2) << visto.toStdString();
            const QString xml = db.Query.Fields(1).AsString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << visto.toStdString();
            EXPECT_EQ(DigestDoXML(xml), it.value());
            db.Query.Next();
            EXPECT_TRUE(db.Query.Eof()) << "duas NF com a mesma chave";
            db.Query.Close();
            db.Conexao.Commit();
        }
        LiberaConexoesBanco();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), 2) << visto.toStdString();
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO = 0").arg(id)), 0);
        if (caso.contingencia) {
            // O DANFCe saiu na venda, a nota é a offline, e o que a
            // autorizadora tem é o texto assinado na venda, byte a byte, o
            // mesmo que está no nfeProc (só o protocolo a mais).
            ASSERT_EQ(saidas.size(), 3);
            EXPECT_TRUE(saidas[0].startsWith(QStringLiteral("1 0 danfce=1 "))) << saidas[0].toStdString();
            EXPECT_TRUE(saidas[1].contains(QStringLiteral("autorizadas=0 sem_comunicacao=1"))) << saidas[1].toStdString();
            EXPECT_TRUE(saidas[2].startsWith(QStringLiteral("1 "))) << saidas[2].toStdString();
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT TPEMIS FROM NF WHERE ID = %1").arg(id)), 9);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND TPEMIS = 9").arg(id)), 1);
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("SELECT E.CHAVE, E.XML, N.XML FROM NF_ENVIOS E INNER JOIN NF N ON N.ID = "
                                           "E.ID_NF WHERE E.ID_NF = :ID AND E.TPEMIS = 9"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.Open();
            ASSERT_FALSE(db.Query.Eof());
            const QString chave = db.Query.Fields(0).AsString().trimmed();
            const QString assinado = SoONFe(db.Query.Fields(1).AsString());
            const QString nfeProc = db.Query.Fields(2).AsString();
            db.Query.Close();
            db.Conexao.Commit();
            LiberaConexoesBanco();
            EXPECT_TRUE(assinado.contains(QStringLiteral("<dhCont>")));
            EXPECT_FALSE(assinado.isEmpty());
            EXPECT_EQ(sefaz.Documentos().value(chave), assinado);
            EXPECT_EQ(SoONFe(nfeProc), assinado);
        }
    }
    EXPECT_EQ(sefaz.Repetidas(), 1); // só o reenvio do caso do 204, depois da consulta que negou ter a nota
}

} // namespace
