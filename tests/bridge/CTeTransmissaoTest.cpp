// Transmissão do CT-e pela ponte contra a autorizadora falsa: recusas sem
// mudar o banco, o documento gravado antes do envio, a nova tentativa depois
// de 7 s, a confirmação pela chave, o que fica gravado em cada desfecho e o
// documento de desfecho incerto que não é montado de novo.
#include "tests/bridge/CTePonteApoio.h"

#include "bridge/QuorDoxCTe.h"
#include "issuing/documento/model.documento_envio.h"
#include "tests/support/DataHoraGravada.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace c_te_transmissao_test {

namespace {

using SefazFalsaCTe::TAutorizadoraCTe;

class CTeTransmissaoTeste : public CTePonteTeste {
protected:
    QString Coluna(int id, const QString& coluna)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT %1 FROM CTE WHERE ID = %2").arg(coluna).arg(id));
        db.Query.Open();
        return db.Query.Fields(0).IsNull() ? QStringLiteral("<NULL>") : db.Query.Fields(0).AsString();
    }
};

TEST_F(CTeTransmissaoTeste, AutorizadoGravaOProcessadoEConfereOPedido)
{
    const int id = CTeCompleto();
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
    TRetornoCT r;
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.nProt, QStringLiteral("135260000000001"));
    EXPECT_EQ(r.Chave, sefaz.chave);
    EXPECT_EQ(sefaz.quantosEnvios, 1);
    // O pedido passou pelo schema oficial (a autorizadora é estrita) e o
    // documento enviado é o CT-e montado da linha.
    EXPECT_TRUE(sefaz.pedidoAutorizacao.contains(QStringLiteral("<xNome>TOMADOR TESTE SA</xNome>")) ||
                sefaz.pedidoAutorizacao.contains(QStringLiteral("TOMADOR")))
        << sefaz.pedidoAutorizacao.left(300).toStdString();
    EXPECT_EQ(ErrosPeloEsquema(sefaz.pedidoAutorizacao,
                               PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/cte_v4.00.xsd")),
              QString());

    EXPECT_EQ(SituacaoCTe(id), 2);
    EXPECT_EQ(Coluna(id, QStringLiteral("CHAVE")), sefaz.chave);
    EXPECT_EQ(Coluna(id, QStringLiteral("NPROT")), QStringLiteral("135260000000001"));
    EXPECT_TRUE(Coluna(id, QStringLiteral("XML")).contains(QStringLiteral("<cteProc")));
    EXPECT_EQ(ErrosPeloEsquema(Coluna(id, QStringLiteral("XML")),
                               PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/procCTe_v4.00.xsd")),
              QString());
    EXPECT_EQ(Esperas, QList<int>{});
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Transmitindo o CT-e para a SEFAZ...")));
}

// A cópia do CT-e autorizado na pasta dos XML (o processado não espera o
// disco) que sumiu ou ficou vazia volta do banco na exportação.
TEST_F(CTeTransmissaoTeste, CopiaQueFaltaNaPastaVoltaDoBanco)
{
    const auto procura = [this](const QString& chave) {
        QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {chave + QStringLiteral("-cte.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    };
    for (const bool vazia : {false, true}) {
        SCOPED_TRACE(vazia ? "vazia" : "apagada");
        const int id = CTeCompleto();
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
        TRetornoCT r;
        ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
        const QString arquivo = procura(r.Chave);
        ASSERT_FALSE(arquivo.isEmpty());
        if (vazia) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else {
            ASSERT_TRUE(QFile::remove(arquivo));
        }
        const QString destino = pasta.Arquivo(QStringLiteral("exportados"));
        ASSERT_TRUE(QDir().mkpath(destino));
        QString msg;
        ASSERT_TRUE(dox->ExportaCTe(id, destino, msg)) << msg.toStdString();
        QFile volta(procura(r.Chave));
        ASSERT_TRUE(volta.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(volta.readAll());
        EXPECT_TRUE(texto.contains(QStringLiteral("<cteProc")));
        EXPECT_TRUE(texto.contains(sefaz.digest));
    }
}

// Instalação nova: os schemas que o programa leva ao lado dele e "Local
// Schemas" no valor padrão (o pacote da NF-e); o CT-e acha o seu pacote.
TEST_F(CTeTransmissaoTeste, SaiComOsSchemasEAPastaPadraoDoPrograma)
{
    ASSERT_TRUE(QFile::link(PastaDados() + QStringLiteral("/schemas"), PastaPrograma() + QStringLiteral("/Schemas")));
    Config->SetNFLocalSchemas(PastaSchemasNFePadrao);
    const int id = CTeCompleto();
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
    TRetornoCT r;
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(sefaz.quantosEnvios, 1);
    EXPECT_EQ(SituacaoCTe(id), 2);
}

// Sequências de respostas da autorizadora e o que fica gravado.
TEST_F(CTeTransmissaoTeste, SequenciasDeRespostaEOQueFicaGravado)
{
    struct Caso {
        const char* nome;
        std::function<void(TAutorizadoraCTe&)> roteiro;
        int envios;
        QList<int> esperas;
        int situacao;
        int cStat;
        bool consultou;
    };
    const Caso casos[] = {
        {"108 e depois 100",
         [](TAutorizadoraCTe& s) { s.envios = {TAutorizadoraCTe::Lote(108), s.Protocolo(100, QStringLiteral("Ok"))}; },
         2, {7000}, 2, 100, false},
        {"108 duas vezes, a consulta não acha",
         [](TAutorizadoraCTe& s) { s.envios = {TAutorizadoraCTe::Lote(108)}; }, 2, {7000}, 3, 108, true},
        {"sem resposta e depois 100",
         [](TAutorizadoraCTe& s) { s.envios = {TAutorizadoraCTe::Perdida(), s.Protocolo(100, QStringLiteral("Ok"))}; },
         2, {7000}, 2, 100, false},
        {"204 e a consulta autorizada com o mesmo digest",
         [](TAutorizadoraCTe& s) {
             s.envios = {TAutorizadoraCTe::Lote(204)};
             s.consulta = [&s](const QString& chave) { return TAutorizadoraCTe::Consulta(chave, 100, s.digest); };
         },
         1, {}, 2, 100, true},
        {"rejeitado 539", [](TAutorizadoraCTe& s) { s.envios = {TAutorizadoraCTe::Lote(539)}; }, 1, {}, 3, 539, false},
        {"denegado 301",
         [](TAutorizadoraCTe& s) { s.envios = {s.Protocolo(301, QStringLiteral("Uso denegado"))}; }, 1, {}, 5, 301,
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sefaz.quantosEnvios = 0;
        sefaz.consulta = nullptr;
        sefaz.chaveConsultada.clear();
        Esperas.clear();
        c.roteiro(sefaz);
        const int id = CTeCompleto();
        TRetornoCT r;
        EXPECT_EQ(dox->TransmiteCTe(id, r), c.situacao == 2) << r.xMotivo.toStdString();
        EXPECT_EQ(sefaz.quantosEnvios, c.envios);
        EXPECT_EQ(Esperas, c.esperas);
        EXPECT_EQ(SituacaoCTe(id), c.situacao);
        EXPECT_EQ(Coluna(id, QStringLiteral("CSTAT")).toInt(), c.cStat);
        EXPECT_EQ(!sefaz.chaveConsultada.isEmpty(), c.consultou);
        if (c.consultou) {
            EXPECT_EQ(sefaz.chaveConsultada, sefaz.chave);
        }
        // A chave e o documento enviado ficam na linha em todo desfecho.
        EXPECT_EQ(Coluna(id, QStringLiteral("CHAVE")), sefaz.chave);
        EXPECT_TRUE(Coluna(id, QStringLiteral("XML")).contains(sefaz.digest));
        if (c.situacao == 2) {
            EXPECT_EQ(r.nProt.isEmpty(), false);
        }
    }
}

// A autorização confirmada por uma consulta que não traz a data do
// recebimento fica com a hora do relógio do estado (SP), com a máquina em
// qualquer fuso.
TEST_F(CTeTransmissaoTeste, AutorizacaoSemDataFicaComAHoraDoEstadoEmQualquerFuso)
{
    sefaz.envios = {TAutorizadoraCTe::Lote(204)};
    sefaz.consulta = [this](const QString& chave) {
        TRespostaHttps r = TAutorizadoraCTe::Consulta(chave, 100, sefaz.digest);
        r.Corpo = QString::fromUtf8(r.Corpo)
                      .remove(QRegularExpression(QStringLiteral("<dhRecbto>[^<]*</dhRecbto>")))
                      .toUtf8();
        return r;
    };
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const int id = CTeCompleto();
        TRetornoCT r;
        ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
        EXPECT_EQ(SituacaoCTe(id), 2);
        EXPECT_TRUE(GravadaAgoraNoFuso(QStringLiteral("CTE"), id, QStringLiteral("CAST(DATA_AUTORIZACAO AS DATE)"),
                                       QStringLiteral("CAST(DATA_AUTORIZACAO AS TIME)"), "America/Sao_Paulo"));
    }
}

// Um protocolo de autorização que não é do documento enviado (outro digest)
// não autoriza a linha: a consulta pela chave decide, e sem ela o CT-e fica
// rejeitado com o documento enviado guardado.
TEST_F(CTeTransmissaoTeste, ProtocoloDeOutroDocumentoNaoAutoriza)
{
    const int id = CTeCompleto();
    sefaz.envios = {[this] {
        return TAutorizadoraCTe::Sincrona(
            100, SefazFalsaCTe::ProtCTe(sefaz.chave, 100, QStringLiteral("Autorizado"), QStringLiteral("b3V0cm8="),
                                        QStringLiteral("135260000000009")));
    }};
    TRetornoCT r;
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    EXPECT_NE(SituacaoCTe(id), 2);
    EXPECT_EQ(sefaz.chaveConsultada, sefaz.chave);
    EXPECT_EQ(Coluna(id, QStringLiteral("NPROT")), QStringLiteral("<NULL>"));
    EXPECT_TRUE(Coluna(id, QStringLiteral("XML")).contains(sefaz.digest));
}

// O documento enviado sem desfecho não é montado nem assinado de novo, e o
// CT-e fica travado em transmitindo (não dá para editar): a transmissão
// seguinte consulta a chave dele.
TEST_F(CTeTransmissaoTeste, DesfechoIncertoConsultaAntesDeMontarOutro)
{
    const int id = CTeCompleto();
    sefaz.envios = {TAutorizadoraCTe::Perdida()};
    sefaz.consulta = [](const QString&) {
        TRespostaHttps r;
        r.FecharSemResposta = true;
        return r;
    };
    TRetornoCT r;
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    EXPECT_EQ(sefaz.quantosEnvios, 2);
    EXPECT_EQ(SituacaoCTe(id), 1);
    EXPECT_FALSE(CTEmEdicao(id));
    // O mesmo arquivo saiu duas vezes: a mensagem não diz que não foi reenviado.
    EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("NÃO foi enviado de novo"))) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("não será mandado outra vez"))) << r.xMotivo.toStdString();
    const QString enviado = Coluna(id, QStringLiteral("XML"));
    EXPECT_TRUE(enviado.contains(sefaz.digest));
    const QString chave = sefaz.chave;

    // A consulta continua sem resposta: nada sai, e a mensagem diz por quê.
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    EXPECT_EQ(sefaz.quantosEnvios, 2);
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("NÃO foi enviado de novo"))) << r.xMotivo.toStdString();
    EXPECT_EQ(SituacaoCTe(id), 1);
    EXPECT_EQ(Coluna(id, QStringLiteral("XML")), enviado);

    // A SEFAZ tinha autorizado: a autorização é adotada sem outro envio.
    const QString digest = sefaz.digest;
    sefaz.consulta = [digest](const QString& c) { return TAutorizadoraCTe::Consulta(c, 100, digest); };
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(sefaz.quantosEnvios, 2);
    EXPECT_EQ(SituacaoCTe(id), 2);
    EXPECT_EQ(Coluna(id, QStringLiteral("CHAVE")), chave);
    EXPECT_EQ(Coluna(id, QStringLiteral("NPROT")), QStringLiteral("135260000000777"));
    EXPECT_TRUE(Coluna(id, QStringLiteral("XML")).contains(QStringLiteral("<cteProc")));
}

TEST_F(CTeTransmissaoTeste, RecusasAntesDeEnviarNaoMudamOBanco)
{
    const int autorizado = CTeCompleto();
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 2 WHERE ID = %1").arg(autorizado));
    const int invalido = CTeCompleto(57, [](ICT& ct) { ct.SetNATOP(QString()); });
    const int semSchema = CTeCompleto();
    struct Caso {
        int id;
        QString inicio;
        int situacao;
        std::function<void()> antes;
    };
    const Caso casos[] = {
        {999999, QStringLiteral("CT-e não encontrado."), -1, nullptr},
        {autorizado, QStringLiteral("Somente CT-e em rascunho ou rejeitado pode ser transmitido."), 2, nullptr},
        {invalido,
         QStringLiteral("O CT-e não pode ser transmitido:\r\n\r\n- Natureza da operação não preenchida.\r\n"), 0,
         nullptr},
        {semSchema, QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: "), 0,
         [] { Config->SetNFLocalSchemas(QStringLiteral("vazia")); }},
    };
    for (const Caso& c : casos) {
        if (c.antes) c.antes();
        TRetornoCT r;
        EXPECT_FALSE(dox->TransmiteCTe(c.id, r));
        EXPECT_TRUE(r.xMotivo.startsWith(c.inicio)) << r.xMotivo.toStdString();
        EXPECT_EQ(r.Situacao, 3);
        EXPECT_EQ(r.cStat, 0);
        if (c.situacao >= 0) {
            EXPECT_EQ(SituacaoCTe(c.id), c.situacao);
        }
        if (c.situacao >= 0) {
            EXPECT_EQ(Coluna(c.id, QStringLiteral("XML")), QStringLiteral("<NULL>"));
        }
    }
    EXPECT_EQ(sefaz.quantosEnvios, 0);
}

// ------------------------------------------------------------------ consulta

TEST_F(CTeTransmissaoTeste, ConsultaDestravaERecusaRascunho)
{
    const int rascunho = CTeCompleto();
    TRetornoCT r;
    QString msg;
    EXPECT_FALSE(dox->ConsultaCTe(rascunho, r, msg));
    EXPECT_EQ(msg, QStringLiteral("Só dá para consultar CT-e que já foi enviado à SEFAZ."));
    EXPECT_EQ(r.Situacao, 0);

    // Enviado sem resposta e travado em "transmitindo": a SEFAZ não o tem (217).
    const int id = CTeCompleto();
    sefaz.envios = {TAutorizadoraCTe::Perdida()};
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 1 WHERE ID = %1").arg(id));
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, 3);
    EXPECT_EQ(sefaz.chaveConsultada, sefaz.chave);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 217 - ")));
    EXPECT_TRUE(msg.endsWith(QStringLiteral("Ele voltou para REJEITADO — dá para corrigir e transmitir de novo.")))
        << msg.toStdString();
    EXPECT_TRUE(NovoCTModel()->gravaConsulta(id, r));
    EXPECT_EQ(SituacaoCTe(id), 3);
}

// Enviado sem resposta nem na consulta (o CT-e fica travado em
// "transmitindo" com a versão sem desfecho). Consultar depois ouve 217: não é
// recusa, e o documento enviado segue à espera do reenvio; Transmitir manda o
// mesmo texto, sem assinar outro.
TEST_F(CTeTransmissaoTeste, EnviadoSemRespostaE217VaiDeNovoComoFoiAssinado)
{
    const int id = CTeCompleto();
    sefaz.envios = {TAutorizadoraCTe::Perdida()};
    sefaz.consulta = [](const QString&) { return TAutorizadoraCTe::Perdida()(); };
    TRetornoCT r;
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    const QString digestEnviado = sefaz.digest;
    EXPECT_EQ(SituacaoCTe(id), 1);

    sefaz.consulta = nullptr; // 217
    QString msg;
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, 0);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("cStat 217 - ")));
    EXPECT_TRUE(msg.endsWith(QStringLiteral("(ele não é assinado de novo)."))) << msg.toStdString();
    EXPECT_EQ(SituacaoCTe(id), 1);

    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
    const int enviosAntes = sefaz.quantosEnvios;
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(sefaz.quantosEnvios, enviosAntes + 1);
    EXPECT_EQ(sefaz.digest, digestEnviado);
    EXPECT_EQ(SituacaoCTe(id), 2);
    EXPECT_EQ(EnviosDoDocumento(57, id).size(), 1u);
}

// A resposta da autorização se perdeu: o Consultar adota a autorização e o
// arquivo do CT-e em disco deixa de ser o assinado sem protocolo e passa a
// ser o processado (procCTe), válido pelo esquema.
TEST_F(CTeTransmissaoTeste, ConsultaQueAdotaAAutorizacaoRegravaOArquivoProcessado)
{
    const int id = CTeCompleto();
    sefaz.envios = {TAutorizadoraCTe::Perdida()};
    TRetornoCT r;
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    const QString chave = Coluna(id, QStringLiteral("CHAVE"));
    QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {chave + QStringLiteral("-cte.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext()) << "a transmissão não gravou o CT-e assinado";
    const QString arquivo = it.next();
    const auto texto = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_FALSE(texto().contains(QStringLiteral("<protCTe")));

    const QString digest = sefaz.digest;
    sefaz.consulta = [digest](const QString& c) { return TAutorizadoraCTe::Consulta(c, 100, digest); };
    QString msg;
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_TRUE(texto().startsWith(QStringLiteral("<?xml"))) << texto().left(80).toStdString();
    EXPECT_TRUE(texto().contains(QStringLiteral("<cteProc")));
    EXPECT_TRUE(texto().contains(QStringLiteral("<protCTe")));
    EXPECT_EQ(ErrosPeloEsquema(texto(), PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/procCTe_v4.00.xsd")),
              QString());
}

// O envio que parou sem resposta é retomado pelo Transmitir (a consulta diz
// que a SEFAZ não o tem, e o mesmo texto vai de novo): autorizado, o arquivo
// do CT-e em disco deixa de ser o assinado sem protocolo e passa a ser o
// processado, válido pelo esquema, como na consulta.
TEST_F(CTeTransmissaoTeste, RetomadaQueAutorizaRegravaOArquivoProcessado)
{
    const int id = CTeCompleto();
    sefaz.envios = {TAutorizadoraCTe::Perdida()};
    sefaz.consulta = [](const QString&) { return TAutorizadoraCTe::Perdida()(); };
    TRetornoCT r;
    EXPECT_FALSE(dox->TransmiteCTe(id, r));
    ASSERT_EQ(SituacaoCTe(id), 1);
    const QString chave = Coluna(id, QStringLiteral("CHAVE"));
    QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {chave + QStringLiteral("-cte.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext()) << "a transmissão não gravou o CT-e assinado";
    const QString arquivo = it.next();
    const auto texto = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_FALSE(texto().contains(QStringLiteral("<protCTe")));

    sefaz.consulta = nullptr; // 217
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(SituacaoCTe(id), 2);
    EXPECT_EQ(EnviosDoDocumento(57, id).size(), 1u);
    EXPECT_TRUE(texto().contains(QStringLiteral("<cteProc"))) << texto().left(120).toStdString();
    EXPECT_TRUE(texto().contains(QStringLiteral("<protCTe")));
    EXPECT_EQ(ErrosPeloEsquema(texto(), PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/procCTe_v4.00.xsd")),
              QString());
}

// A SEFAZ autorizou outra versão da chave: o CT-e fica autorizado na SEFAZ com
// outro conteúdo, com o protocolo e o digest de lá; o XML da linha (nunca
// autorizado) sai dela, e do disco também (guardado com outro nome).
TEST_F(CTeTransmissaoTeste, ConsultaComOutraAssinaturaDeixaOCTeSemArquivo)
{
    const int id = CTeCompleto();
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
    TRetornoCT r;
    ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
    const auto noDisco = [this, &r](const QString& sufixo) {
        QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {r.Chave + sufixo}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext();
    };
    ASSERT_TRUE(noDisco(QStringLiteral("-cte.xml")));
    sefaz.consulta = [](const QString& c) { return TAutorizadoraCTe::Consulta(c, 100, QStringLiteral("b3V0cm8=")); };
    QString msg;
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
    EXPECT_EQ(r.Situacao, int(scOutroConteudo));
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.SemArquivo);
    EXPECT_TRUE(r.XML.isEmpty());
    EXPECT_TRUE(msg.contains(QStringLiteral("a SEFAZ autorizou esta chave com OUTRO CONTEÚDO"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("baixe o XML autorizado pela chave no portal da SEFAZ"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("use Importar XMLs"))) << msg.toStdString();
    EXPECT_TRUE(NovoCTModel()->gravaConsulta(id, r));
    EXPECT_EQ(SituacaoCTe(id), int(scOutroConteudo));
    EXPECT_EQ(Coluna(id, QStringLiteral("XML")), QStringLiteral("<NULL>"));
    EXPECT_TRUE(Coluna(id, QStringLiteral("XMOTIVO")).contains(QStringLiteral("O DIGEST AUTORIZADO NA SEFAZ É 6F7574726F")))
        << Coluna(id, QStringLiteral("XMOTIVO")).toStdString();
    EXPECT_NE(Coluna(id, QStringLiteral("NPROT")), QStringLiteral("<NULL>"));
    // não é impresso com os valores daqui
    QString impressao;
    EXPECT_FALSE(dox->ImprimeCTe(id, impressao));
    EXPECT_TRUE(impressao.contains(QStringLiteral("OUTRO CONTEÚDO"))) << impressao.toStdString();
    EXPECT_FALSE(noDisco(QStringLiteral("-cte.xml")));
    EXPECT_TRUE(noDisco(QStringLiteral("-cte.xml.nao-autorizado")));
}

// Sem XML na linha nem no disco, o documento enviado vem do diário de envios,
// sem assinar nada de novo; sem ele também (um banco de antes do diário), é
// refeito com a emissão gravada. Nos dois, é conferido com o digest registrado.
TEST_F(CTeTransmissaoTeste, ConsultaRecuperaOXMLPerdido)
{
    for (const bool semDiario : {false, true}) {
        SCOPED_TRACE(semDiario ? "sem o diário" : "com o diário");
        Situacoes.clear();
        const int id = CTeCompleto();
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso do CT-e"))};
        sefaz.consulta = nullptr;
        TRetornoCT r;
        ASSERT_TRUE(dox->TransmiteCTe(id, r)) << r.xMotivo.toStdString();
        banco.Executa(QStringLiteral("UPDATE CTE SET XML = NULL WHERE ID = %1").arg(id));
        if (semDiario) banco.Executa(QStringLiteral("DELETE FROM DOC_ENVIOS WHERE ID_DOC = %1 AND MODELO = 57").arg(id));
        QDir(pasta.Arquivo(QStringLiteral("XMLs"))).removeRecursively();
        const QString digest = sefaz.digest;
        sefaz.consulta = [digest](const QString& c) { return TAutorizadoraCTe::Consulta(c, 100, digest); };
        QString msg;
        ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
        EXPECT_EQ(r.Situacao, 2);
        EXPECT_FALSE(r.SemArquivo);
        EXPECT_TRUE(r.XML.contains(digest));
        EXPECT_EQ(Situacoes.contains(QStringLiteral("Refazendo o XML do CT-e...")), semDiario);
        EXPECT_EQ(msg.endsWith(QStringLiteral("O XML deste CT-e foi REFEITO e conferido com a assinatura registrada na "
                                              "SEFAZ.")),
                  semDiario)
            << msg.toStdString();
    }
}

} // namespace

}  // namespace c_te_transmissao_test
