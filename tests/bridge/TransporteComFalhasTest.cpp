// Um CT-e ou um MDF-e de cada vez, transmitido, consultado, cancelado ou
// encerrado por estações (processos) num servidor Firebird de verdade, contra
// a autorizadora falsa estrita, que guarda o que aceita como a de verdade e
// falha quando o caso manda: resposta perdida, atrasada ou cortada no meio,
// HTTP 500 antes e depois de gravar, conexão cortada antes da resposta, a
// estação morta antes de o pedido sair ou depois de enviar, a consulta sem
// resposta, e a resposta perdida de um evento. No fim de cada caso: cada
// documento que a autorizadora guarda está no banco com a mesma chave, a
// situação dela, o mesmo digest e o XML processado; cada chave foi assinada
// uma vez só; todo XML guardado passa no esquema e tem a assinatura
// conferida; nenhum pedido foi recusado por ela.
//
// O teste pai roda este mesmo executável como estação, só com o teste
// "Estacao" (que sem as variáveis de ambiente não faz nada).
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/model.mdf.h"
#include "platform/ArquivoIni.h"
#include "platform/PastaPrograma.h"
#include "tests/bridge/PonteApoio.h"
#include "tests/support/AutorizadoraEstrita.h"
#include "tests/support/CTeDeTeste.h"
#include "tests/support/NomeDeTeste.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <signal.h>
#include <sys/types.h>

namespace transporte_com_falhas_test {

namespace {


QString LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int Insere(const QString& sql)
{
    TQuorDB db;
    db.Query.SetSQL(sql);
    db.Query.Open();
    const int id = db.Query.Fields(0).AsInteger();
    db.Conexao.Commit();
    return id;
}

QStringList Linhas(const QString& sql)
{
    TQuorDB db;
    db.OpenSQL(sql);
    QStringList r;
    for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
        QStringList c;
        for (int i = 0; i < db.Query.FieldCount(); ++i) c << db.Query.Fields(i).AsString();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

class TransporteComFalhas : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// A estação: faz a ação do ambiente com o documento e escreve o que viu numa
// linha "transp_estacao <ok> <motivo>".
TEST_F(TransporteComFalhas, Estacao)
{
    if (!TOutraEstacao::ConectaBancoComoFilho())
        GTEST_SKIP() << "só roda como estação do teste de transporte com falhas";
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), TOutraEstacao::Variavel("CHAVE_CIFRA"));
        ini.Salva();
    }
    const bool cte = TOutraEstacao::Variavel("TIPO") == QLatin1String("cte");
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(TOutraEstacao::Variavel("PFX"));
    Config->SetNFSenhaCert(TOutraEstacao::Variavel("SENHA_PFX"));
    Config->SetNFLocalSchemas(PastaDados() + (cte ? QStringLiteral("/schemas/CTe/PL_CTe_400")
                                                  : QStringLiteral("/schemas/MDFe/PL_MDFe_300")));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    // A AC do servidor foi feita pelo teste pai.
    const QString ca = TOutraEstacao::Variavel("CA");
    Config->SetNFArquivoCA(ca);
    const QString servicos = LeArquivo(QDir(TOutraEstacao::Variavel("SERVICOS"))
                                           .filePath(cte ? QStringLiteral("DoxCTeServicos.ini")
                                                         : QStringLiteral("DoxMDFeServicos.ini")));
    DefinePreparoComponente([servicos, ca](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(servicos.split(QLatin1Char('\n')));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
        // A resposta atrasada fica calada até a estação desistir: a espera
        // curta só encurta esse caso (os outros fecham a conexão na hora).
        c.Configuracoes().WebServices().SetTimeOut(3000);
        c.LerParamsIni(false);
    });
    DefineEspera([](int) {});
    Dox = std::make_shared<TDoxTools>();
    const int id = TOutraEstacao::Inteiro("DOC");
    const QString acao = TOutraEstacao::Variavel("ACAO");
    bool ok = false;
    QString motivo;
    try {
        if (acao == QLatin1String("transmitir")) {
            if (cte) {
                TRetornoCT r;
                ok = Dox->TransmiteCTe(id, r);
                motivo = r.xMotivo;
            } else {
                TRetornoMDF r;
                ok = Dox->TransmiteMDFe(id, r);
                motivo = r.xMotivo;
            }
        } else if (acao == QLatin1String("cancelar") || acao == QLatin1String("encerrar")) {
            // O evento pela ponte, e a consulta que o controlador faz depois.
            const QString justificativa = QStringLiteral("Documento emitido com erro nos dados do transporte");
            if (cte) {
                ok = Dox->CancelaCTe(id, justificativa, motivo);
            } else if (acao == QLatin1String("cancelar")) {
                ok = Dox->CancelaMDFe(id, justificativa, motivo);
            } else {
                ok = Dox->EncerraMDFe(id, 33, QDateTime(AgoraNaUF().date(), QTime(0, 0)), 3304557, motivo);
            }
            if (ok) ok = cte ? NovoCTController()->Consulta(id) : NovoMDFController()->Consulta(id);
            motivo += QLatin1Char(' ') + dialogos.Mensagens().join(QLatin1Char(' '));
        } else {
            ok = cte ? NovoCTController()->Consulta(id) : NovoMDFController()->Consulta(id);
            motivo = dialogos.Mensagens().join(QLatin1Char(' '));
        }
    } catch (const std::exception& e) {
        motivo = QStringLiteral("exceção: ") + QString::fromUtf8(e.what());
    }
    std::printf("transp_estacao %d %s\n", ok ? 1 : 0,
                motivo.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString()).toUtf8().constData());
    std::fflush(stdout);

    Dox.reset();
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
    TOutraEstacao::Desconecta();
    LiberaConexoesBanco();
}

using TServico = TAutorizadoraEstrita::TServico;

// O que dá errado num pedido: antes de a autorizadora gravar (nada fica com
// ela) ou depois (ela gravou e a resposta não chega como devia).
enum class TFalha {
    Perde,          // depois: fecha sem responder
    Atrasa,         // depois: fica calada até a estação desistir
    Erro500Antes,   // antes: HTTP 500, nada gravado
    Erro500Depois,  // depois: HTTP 500 no lugar da resposta
    CortaAntes,     // antes: fecha sem responder, nada gravado
    CortaNoMeio,    // depois: só a metade da resposta chega
    MataDepois,     // depois: a estação morre com o pedido gravado
    MataAntes,      // antes: a estação morre, e o pedido não fica
};

// Uma falha no n-ésimo pedido (contado a partir de 1, no caso) do serviço.
struct TFalhaNoPedido {
    TServico Servico;
    int Vez;
    TFalha Falha;
};

// Um passo é uma estação rodando uma ação; "envelhece" não roda estação: a
// posse da transmissão fica mais velha que o prazo (a estação que a tinha
// parou há tempo).
struct TCaso {
    const char* Nome;
    QList<TFalhaNoPedido> Falhas;
    QStringList Passos;
    int Situacao; // a situação final no banco
};

class TFalhasDaAutorizadora {
public:
    explicit TFalhasDaAutorizadora(TAutorizadoraEstrita& sefaz)
    {
        sefaz.AntesDeGravar = [this](const TAutorizadoraEstrita::TPedido& p) -> std::optional<TRespostaHttps> {
            const auto falha = Conta(p.Servico);
            if (!falha) return std::nullopt;
            TRespostaHttps r;
            switch (*falha) {
            case TFalha::Erro500Antes:
                r.Status = 500;
                r.Corpo = QByteArrayLiteral("Internal Server Error");
                return r;
            case TFalha::MataAntes:
                Mata();
                r.FecharSemResposta = true;
                return r;
            case TFalha::CortaAntes:
                r.FecharSemResposta = true;
                return r;
            default:
                // As falhas de depois contam o mesmo pedido lá.
                Devolve(p.Servico);
                return std::nullopt;
            }
        };
        sefaz.DepoisDeGravar = [this](const TAutorizadoraEstrita::TPedido& p, TRespostaHttps& resposta) {
            const auto falha = Pendente(p.Servico);
            if (!falha) return;
            switch (*falha) {
            case TFalha::Perde: resposta.FecharSemResposta = true; break;
            case TFalha::Atrasa: resposta.Segurar = true; break;
            case TFalha::Erro500Depois:
                resposta.Status = 500;
                resposta.Corpo = QByteArrayLiteral("Internal Server Error");
                break;
            case TFalha::CortaNoMeio: resposta.Corpo = resposta.Corpo.left(resposta.Corpo.size() / 2); break;
            case TFalha::MataDepois:
                Mata();
                resposta.FecharSemResposta = true;
                break;
            default: break;
            }
        };
    }

    void Caso(const QList<TFalhaNoPedido>& falhas)
    {
        std::lock_guard<std::mutex> g(m_trava);
        m_falhas = falhas;
        m_contagem.clear();
        m_depois.clear();
    }
    void Estacao(qint64 pid) { m_pid = pid; }

private:
    // Conta o pedido e devolve a falha marcada para ele.
    std::optional<TFalha> Conta(TServico servico)
    {
        std::lock_guard<std::mutex> g(m_trava);
        const int vez = ++m_contagem[int(servico)];
        for (const TFalhaNoPedido& f : m_falhas)
            if (f.Servico == servico && f.Vez == vez) return f.Falha;
        return std::nullopt;
    }
    void Devolve(TServico servico)
    {
        std::lock_guard<std::mutex> g(m_trava);
        m_depois[int(servico)] = true;
    }
    std::optional<TFalha> Pendente(TServico servico)
    {
        std::lock_guard<std::mutex> g(m_trava);
        if (!m_depois.value(int(servico))) return std::nullopt;
        m_depois[int(servico)] = false;
        const int vez = m_contagem.value(int(servico));
        for (const TFalhaNoPedido& f : m_falhas)
            if (f.Servico == servico && f.Vez == vez) return f.Falha;
        return std::nullopt;
    }
    void Mata()
    {
        if (m_pid > 0) ::kill(pid_t(qint64(m_pid)), SIGKILL);
    }

    std::mutex m_trava;
    QList<TFalhaNoPedido> m_falhas;
    QMap<int, int> m_contagem;
    QMap<int, bool> m_depois;
    std::atomic<qint64> m_pid{0};
};

const QList<TCaso>& CasosDeEnvio()
{
    using F = TFalha;
    const TServico A = TServico::Autorizacao, C = TServico::Consulta;
    static const QList<TCaso> casos{
        {"resposta perdida", {{A, 1, F::Perde}}, {"transmitir"}, 2},
        {"resposta atrasada", {{A, 1, F::Atrasa}}, {"transmitir"}, 2},
        {"500 antes de gravar", {{A, 1, F::Erro500Antes}}, {"transmitir"}, 2},
        {"500 depois de gravar", {{A, 1, F::Erro500Depois}}, {"transmitir"}, 2},
        {"conexão cortada antes da resposta", {{A, 1, F::CortaAntes}}, {"transmitir"}, 2},
        {"resposta cortada no meio", {{A, 1, F::CortaNoMeio}}, {"transmitir"}, 2},
        {"sem resposta nem da consulta, e Consultar adota a própria chave",
         {{A, 1, F::Perde}, {A, 2, F::Perde}, {C, 1, F::Perde}},
         {"transmitir", "consultar"},
         2},
        {"sem resposta nem da consulta, e transmitir de novo só consulta",
         {{A, 1, F::Perde}, {A, 2, F::Perde}, {C, 1, F::Perde}},
         {"transmitir", "transmitir"},
         2},
        {"estação morta depois do envio", {{A, 1, F::MataDepois}}, {"transmitir", "transmitir", "envelhece", "transmitir"}, 2},
        {"estação morta antes de o pedido sair", {{A, 1, F::MataAntes}}, {"transmitir", "envelhece", "transmitir"}, 2},
        // A posse é da conexão: caída a da estação morta, a próxima
        // transmissão consulta e retoma na hora, sem esperar prazo.
        {"estação morta depois do envio e a próxima retoma sem prazo",
         {{A, 1, F::MataDepois}},
         {"transmitir", "conexao-caiu", "transmitir"},
         2},
        {"cancelamento sem resposta", {{TServico::Evento, 1, F::Perde}}, {"transmitir", "cancelar"}, 4},
    };
    return casos;
}

class TransporteComFalhasPai : public TransporteComFalhas {
protected:
    void SetUp() override
    {
        TransporteComFalhas::SetUp();
        if (TOutraEstacao::EhFilho()) GTEST_SKIP();
        QString motivo;
        servidor = ServidorFirebirdDosTestes(motivo);
        ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString();
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        QDir().mkpath(pasta.Arquivo(QStringLiteral("servicos")));
        sefaz.GravaArquivosServicos(pasta.Arquivo(QStringLiteral("servicos")));
        banco = std::make_unique<TBancoTeste>(*servidor, true);
        IniciaConfig();
        Config->SetUF(QStringLiteral("SP"));
        Config->SetNFTipoCert(0);
        Config->SetNFSenhaCert(certs.Senha);
        Config->SetNFAmbienteProducao(false);
        Config->SetNFContingencia(false);
        Config->SetNFRNTRC(QStringLiteral("12345678"));
        EmpresaTesteNasConfiguracoes();
        chaveCifra = TArquivoIni(TConfig::CaminhoArquivo()).LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
        ASSERT_FALSE(chaveCifra.isEmpty());
    }
    void TearDown() override
    {
        Config.reset();
        LiberaConexoesBanco();
        banco.reset();
        TransporteComFalhas::TearDown();
    }

    int NovoCTe(int modelo)
    {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(modelo, ct);
        PreencheCTeCompleto(*ct, modelo);
        int id = 0;
        EXPECT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id));
        if (modelo != 57) return id;
        banco->Executa(
            QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, 'PESO BRUTO', 1234.5678)")
                .arg(id));
        banco->Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(id).arg(ChaveNFe()));
        return id;
    }
    int NovoMDFe()
    {
        const int id = Insere(
            QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, TPEMIT, MODAL, TPAMB, TPEMIS, UFINI, UFFIM, "
                           "VEIC_PLACA, VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3, VEIC_TPROD, VEIC_TPCAR, VEIC_UF, CUNID, "
                           "QCARGA, VCARGA, DATA_CADASTRO, HORA_CADASTRO) VALUES (58, 1, %1, 0, 2, 1, 2, 1, 'SP', 'RJ', "
                           "'ABC1D23', 5000, 10000, 0, 3, 2, 'SP', 1, 1000, 5000, CURRENT_DATE, CURRENT_TIME) RETURNING ID")
                .arg(++numeroMDFe));
        banco->Executa(
            QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, 3550308, 'SAO PAULO')")
                .arg(id));
        banco->Executa(
            QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOAO DA SILVA', '52998224725')")
                .arg(id));
        const int desc = Insere(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) VALUES "
                                               "(%1, 3304557, 'RIO DE JANEIRO') RETURNING ID")
                                    .arg(id));
        banco->Executa(
            QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, '%2')").arg(desc).arg(ChaveNFe()));
        return id;
    }
    static QString ChaveNFe()
    {
        return MontarChaveAcesso(35, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone("America/Sao_Paulo")),
                                 TCertificadosTeste::CNPJEmpresa(), 1, 321, 1, 10000001, 55);
    }

    // Roda uma estação com a ação; devolve a linha "<ok> <motivo>".
    QString Estacao(const QString& tipo, int id, const QString& acao)
    {
        Config.reset();
        LiberaConexoesBanco();
        TOutraEstacao estacao(*servidor, banco->Parametros().LocalBanco);
        estacao.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
        estacao.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
        estacao.Variavel(QStringLiteral("SERVICOS"), pasta.Arquivo(QStringLiteral("servicos")));
        estacao.Variavel(QStringLiteral("DOC"), id);
        estacao.Variavel(QStringLiteral("TIPO"), tipo);
        estacao.Variavel(QStringLiteral("ACAO"), acao);
        estacao.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
        estacao.Variavel(QStringLiteral("CA"), TAutorizadoraEstrita::ArquivoCA());
        EXPECT_TRUE(estacao.Inicia(QStringLiteral("TransporteComFalhas.Estacao")));
        QProcess& p = estacao.Processo();
        falhas->Estacao(p.processId());
        ultimaEstacao = p.processId();
        // Limite de segurança: cada estação termina em segundos.
        EXPECT_TRUE(p.waitForFinished(120000)) << acao.toStdString();
        falhas->Estacao(0);
        const QString saida = QString::fromUtf8(p.readAll());
        IniciaConfig();
        Config->CarregaConfig();
        const QString linha = QRegularExpression(QStringLiteral("transp_estacao ([^\\n]*)")).match(saida).captured(1);
        return linha.isEmpty() ? QStringLiteral("(sem linha; saída %1) ").arg(p.exitCode()) + saida.right(2000) : linha;
    }

    // A posse da transmissão do documento fica mais velha que o prazo.
    void Envelhece(int modelo, int id)
    {
        banco->Executa(QStringLiteral("UPDATE DOC_ENVIOS SET TENTATIVA = DATEADD(-1 HOUR TO TENTATIVA) WHERE ID_DOC = %1 "
                                      "AND MODELO = %2 AND TENTATIVA IS NOT NULL")
                           .arg(id)
                           .arg(modelo));
    }

    // O servidor deixa de listar as conexões da última estação, morta no
    // passo anterior (o kill fecha o soquete; o servidor vê em instantes).
    void EsperaConexaoCair()
    {
        const QString viva =
            QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(ultimaEstacao);
        QElapsedTimer relogio;
        relogio.start();
        while (banco->Inteiro(viva) > 0 && relogio.elapsed() < 60000) QThread::msleep(50);
        ASSERT_EQ(banco->Inteiro(viva), 0) << "o servidor ainda lista a conexão da estação morta";
    }

    // tipo "cte" (modelo 57 ou 67) ou "mdfe".
    void RodaCasos(const QString& tipo, const QList<TCaso>& casos, int modelo)
    {
        const bool cte = tipo == QLatin1String("cte");
        const QString tabela = cte ? QStringLiteral("CTE") : QStringLiteral("MDFE");
        for (const TCaso& c : casos) {
            SCOPED_TRACE(c.Nome);
            const int id = cte ? NovoCTe(modelo) : NovoMDFe();
            QStringList vistos;
            // O primeiro passo de um evento é a transmissão sem falha; as
            // falhas contam a partir dos pedidos do caso.
            falhas->Caso(c.Falhas);
            for (const QString& passo : c.Passos) {
                if (passo == QLatin1String("envelhece")) Envelhece(modelo, id);
                else if (passo == QLatin1String("conexao-caiu")) EsperaConexaoCair();
                else vistos << passo + QStringLiteral(": ") + Estacao(tipo, id, passo);
            }
            const QString historia = vistos.join(QLatin1Char('\n'));
            EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT SITUACAO FROM %1 WHERE ID = %2").arg(tabela).arg(id)), c.Situacao)
                << historia.toStdString();
            // Nenhuma versão sem desfecho sobra, e uma versão nova só foi
            // assinada depois de a anterior não ter saído ou de a SEFAZ ter
            // dito que a recusou ou não a tem.
            const QString doDoc = QStringLiteral(" FROM DOC_ENVIOS WHERE ID_DOC = %1 AND MODELO = %2").arg(id).arg(modelo);
            EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*)") + doDoc + QStringLiteral(" AND RESULTADO = 0")), 0)
                << historia.toStdString();
            EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*)") + doDoc +
                                     QStringLiteral(" AND RESULTADO NOT IN (1, 3) AND ID < (SELECT MAX(ID)") + doDoc +
                                     QStringLiteral(")")),
                      0)
                << historia.toStdString();
        }
        ConfereFim();
    }

    // Cada documento da autorizadora no banco, com a situação, o digest e o
    // processado; nenhum número com duas chaves; todo XML guardado válido e
    // assinado; nenhum pedido recusado.
    void ConfereFim()
    {
        const auto doBanco = [](int cStat) { return cStat == 100 ? 2 : cStat == 101 ? 4 : cStat == 132 ? 6 : -1; };
        const QMap<QString, TAutorizadoraEstrita::TDocumento> guardados = sefaz.Documentos();
        EXPECT_FALSE(guardados.isEmpty());
        QSet<QString> numeros;
        for (auto it = guardados.cbegin(); it != guardados.cend(); ++it) {
            const QString tabela = it->Modelo == 58 ? QStringLiteral("MDFE") : QStringLiteral("CTE");
            const QString tag = it->Modelo == 58   ? QStringLiteral("<mdfeProc")
                                : it->Modelo == 67 ? QStringLiteral("<cteOSProc")
                                                   : QStringLiteral("<cteProc");
            SCOPED_TRACE(it.key().toStdString());
            const QStringList linhas =
                Linhas(QStringLiteral("SELECT SITUACAO, XML FROM %1 WHERE CHAVE = '%2'").arg(tabela, it.key()));
            ASSERT_EQ(linhas.size(), 1) << "a autorizadora tem a chave; o banco, " << linhas.size() << " linha(s)";
            EXPECT_EQ(linhas[0].section(QLatin1Char('|'), 0, 0).toInt(), doBanco(it->Situacao));
            const QString xml = linhas[0].section(QLatin1Char('|'), 1);
            EXPECT_TRUE(xml.contains(tag)) << xml.left(200).toStdString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<DigestValue>") + it->Digest + QStringLiteral("</DigestValue>")));
            EXPECT_EQ(banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM DOC_ENVIOS WHERE CHAVE = '%1' AND DIGEST = '%2' "
                                                    "AND RESULTADO = 2")
                                         .arg(it.key(), it->Digest)),
                      1);
            const QString numero = QString::number(it->Modelo) + it.key().mid(22, 12);
            EXPECT_FALSE(numeros.contains(numero)) << "número usado duas vezes";
            numeros.insert(numero);
        }
        // Todo XML de documento guardado no banco.
        int conferidos = 0;
        for (const QString& coluna : {QStringLiteral("CTE.XML"), QStringLiteral("CTE.XML_CANCELADO"),
                                      QStringLiteral("MDFE.XML"), QStringLiteral("MDFE.XML_CANCELADO"),
                                      QStringLiteral("MDFE.XML_ENCERRADO"), QStringLiteral("DOC_ENVIOS.XML"),
                                      QStringLiteral("CTE_EVENTOS.XML"), QStringLiteral("MDFE_EVENTOS.XML")}) {
            const QString tabela = coluna.section(QLatin1Char('.'), 0, 0), campo = coluna.section(QLatin1Char('.'), 1);
            TQuorDB db;
            db.OpenSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(campo, tabela));
            for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
                const QString xml = db.Query.Fields(0).AsString();
                if (!xml.trimmed().startsWith(QLatin1Char('<'))) continue;
                ++conferidos;
                const QString esquema = ErrosPeloEsquemaDoDocumento(xml);
                EXPECT_TRUE(esquema.isEmpty()) << coluna.toStdString() << ": " << esquema.toStdString();
                const QString assinatura = ConfereAssinaturasDoXml(xml);
                EXPECT_TRUE(assinatura.isEmpty()) << coluna.toStdString() << ": " << assinatura.toStdString();
            }
        }
        EXPECT_GE(conferidos, guardados.size());
        EXPECT_TRUE(sefaz.Recusas().isEmpty()) << sefaz.Recusas().join(QLatin1Char('\n')).toStdString();
    }

    TServidorFirebird* servidor = nullptr;
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    TAutorizadoraEstrita sefaz;
    std::unique_ptr<TFalhasDaAutorizadora> falhas = std::make_unique<TFalhasDaAutorizadora>(sefaz);
    std::unique_ptr<TBancoTeste> banco;
    QString chaveCifra;
    int numeroMDFe = 0;
    qint64 ultimaEstacao = 0;
};

// Os casos de cada tipo de documento.
QList<TCaso> CasosDoCTe()
{
    return CasosDeEnvio();
}

// O CT-e OS pelo mesmo caminho: os casos da estação morta e do desfecho
// incerto, com o serviço de envio dele.
QList<TCaso> CasosDoCTeOS()
{
    QList<TCaso> casos;
    for (const TCaso& c : CasosDeEnvio())
        if (c.Passos.size() > 1 && c.Situacao == 2) casos << c;
    return casos;
}

QList<TCaso> CasosDoMDFe()
{
    QList<TCaso> casos = CasosDeEnvio();
    casos.append({"encerramento sem resposta", {{TServico::Evento, 1, TFalha::Perde}}, {"transmitir", "encerrar"}, 6});
    return casos;
}

// Um caso de um tipo; cada um é um teste (um processo no ctest), e assim os
// casos rodam em paralelo, cada um com o seu banco e a sua autorizadora.
struct TCasoDoTipo {
    const char* Documento; // nome no teste
    const char* Tipo;      // "cte" ou "mdfe", o da estação
    int Modelo;
    TCaso Caso;
};

std::vector<TCasoDoTipo> CasosDosTipos()
{
    std::vector<TCasoDoTipo> todos;
    for (const TCaso& c : CasosDoCTe()) todos.push_back({"CTe", "cte", 57, c});
    for (const TCaso& c : CasosDoCTeOS()) todos.push_back({"CTeOS", "cte", 67, c});
    for (const TCaso& c : CasosDoMDFe()) todos.push_back({"MDFe", "mdfe", 58, c});
    return todos;
}

void PrintTo(const TCasoDoTipo& c, std::ostream* os)
{
    *os << c.Documento << ": " << c.Caso.Nome;
}

// "500 depois de gravar" -> "CTe_500DepoisDeGravar": o nome do caso no teste.
std::string NomeDoCaso(const testing::TestParamInfo<TCasoDoTipo>& info)
{
    return std::string(info.param.Documento) + '_' + NomeDeTeste(QString::fromUtf8(info.param.Caso.Nome));
}

class TransporteComFalhasCaso : public TransporteComFalhasPai, public testing::WithParamInterface<TCasoDoTipo> {};

TEST_P(TransporteComFalhasCaso, AutorizadoUmaVezENoBanco)
{
    RodaCasos(QString::fromLatin1(GetParam().Tipo), {GetParam().Caso}, GetParam().Modelo);
}

INSTANTIATE_TEST_SUITE_P(Documentos, TransporteComFalhasCaso, testing::ValuesIn(CasosDosTipos()), NomeDoCaso);

// O CT-e OS passa pelos cinco casos de mais de um passo que terminam autorizados.
TEST(TransporteComFalhasCasos, CTeOSTemOsCincoCasosDeVariosPassosAutorizados)
{
    EXPECT_EQ(CasosDoCTeOS().size(), 5);
    EXPECT_EQ(CasosDoCTe().size() + 1, CasosDoMDFe().size());
}

} // namespace

}  // namespace transporte_com_falhas_test
