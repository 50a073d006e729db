// Transmissão de um MDF-e gravado contra uma autorizadora falsa em 127.0.0.1:
// autorização, rejeição e denegação, nova tentativa depois de 7 s sem
// resposta, duplicidade confirmada pela consulta (só com o mesmo digest),
// envio sem desfecho que fica transmitindo com o que foi enviado, recusas
// antes de qualquer contato e o status do serviço.
#include "bridge/QuorDoxMDFe.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"
#include "tests/bridge/SefazFalsaMDFe.h"
#include "tests/support/FusoDaMaquina.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>

#include <gtest/gtest.h>

namespace md_fe_transmissao_test {

using namespace SefazFalsaMDFe;

namespace {

class MDFeTransmissao : public TestePonteMDFe {
protected:
    int Envios()
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        return sefaz.quantosEnvios;
    }
    int Consultas()
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        return sefaz.quantasConsultas;
    }
    QString Recusas() { return QStringList(sefaz.servidor.Recusas()).join(QLatin1Char('\n')); }
};

} // namespace

TEST_F(MDFeTransmissao, RascunhoAutorizadoGravaChaveProtocoloEXML)
{
    const int id = MDFPronto();
    sefaz.envios = {sefaz.Autoriza()};
    TRetornoMDF r;
    ASSERT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString() << Recusas().toStdString();
    EXPECT_EQ(Recusas(), QString());
    EXPECT_EQ(Envios(), 1);
    EXPECT_TRUE(sefaz.servidor.UltimaRequisicao().ComCertificadoCliente);
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.cStat, 100);

    const auto m = Linha(id);
    EXPECT_EQ(m->GetSITUACAO(), smAutorizado);
    EXPECT_EQ(m->GetCHAVE(), sefaz.chave);
    EXPECT_EQ(m->GetNPROT(), QStringLiteral("935260000000001"));
    EXPECT_TRUE(m->GetXML().startsWith(QStringLiteral("<mdfeProc"))) << m->GetXML().left(80).toStdString();
    EXPECT_TRUE(m->GetXML().contains(sefaz.digest));
    EXPECT_TRUE(m->GetDATA_AUTORIZACAO().isValid());
    // O dhEmi é a hora de São Paulo, e é a emissão gravada.
    EXPECT_TRUE(sefaz.mdfeRecebido.contains(QStringLiteral("-03:00</dhEmi>")));
    EXPECT_TRUE(m->GetDATA_EMISSAO().isValid());
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Transmitindo o MDF-e para a SEFAZ...")));
}

// Instalação nova: os schemas que o programa leva ao lado dele e "Local
// Schemas" no valor padrão (o pacote da NF-e); o MDF-e acha o seu pacote.
TEST_F(MDFeTransmissao, SaiComOsSchemasEAPastaPadraoDoPrograma)
{
    ASSERT_TRUE(QFile::link(PastaDados() + QStringLiteral("/schemas"), PastaPrograma() + QStringLiteral("/Schemas")));
    Config->SetNFLocalSchemas(PastaSchemasNFePadrao);
    const int id = MDFPronto();
    sefaz.envios = {sefaz.Autoriza()};
    TRetornoMDF r;
    ASSERT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString() << Recusas().toStdString();
    EXPECT_EQ(Recusas(), QString());
    EXPECT_EQ(Envios(), 1);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
}

TEST_F(MDFeTransmissao, SemRespostaEsperaSeteSegundosEEnviaOutraVez)
{
    const int id = MDFPronto();
    sefaz.envios = {TAutorizadora::Lote(108, QStringLiteral("Servico paralisado momentaneamente")), sefaz.Autoriza()};
    TRetornoMDF r;
    ASSERT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 2);
    EXPECT_EQ(Esperas, QList<int>{7000});
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Sem resposta. Tentativa 2 de 2...")));
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Aguardando 7 segundos para tentar de novo...")));
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
}

TEST_F(MDFeTransmissao, RespostaDefinitivaNaoRepeteNemConsulta)
{
    struct Caso {
        int cStat;
        int situacao;
    };
    for (const Caso c : {Caso{539, smRejeitado}, Caso{301, smDenegado}}) {
        const int id = MDFPronto();
        const int antes = Envios();
        sefaz.envios = {TAutorizadora::Lote(c.cStat, QStringLiteral("Rejeicao: motivo %1").arg(c.cStat))};
        TRetornoMDF r;
        EXPECT_FALSE(dox->TransmiteMDFe(id, r));
        EXPECT_EQ(Envios() - antes, 1) << c.cStat;
        EXPECT_EQ(r.Situacao, c.situacao);
        const auto m = Linha(id);
        EXPECT_EQ(m->GetSITUACAO(), c.situacao) << c.cStat;
        EXPECT_EQ(m->GetCSTAT(), c.cStat);
        EXPECT_EQ(m->GetXMOTIVO(), QStringLiteral("REJEICAO: MOTIVO %1").arg(c.cStat).left(255))
            << m->GetXMOTIVO().toStdString();
    }
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_EQ(Consultas(), 0);
}

TEST_F(MDFeTransmissao, DuplicidadeSoViraAutorizacaoComOMesmoDigest)
{
    // 204 não é repetido; a consulta da chave decide.
    const int id = MDFPronto();
    sefaz.envios = {TAutorizadora::Lote(204, QStringLiteral("Rejeicao: Duplicidade de MDF-e"))};
    sefaz.consulta = sefaz.ConsultaAutorizada(true);
    TRetornoMDF r;
    EXPECT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 1);
    EXPECT_EQ(Consultas(), 1);
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_EQ(sefaz.chaveConsultada, sefaz.chave);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
    EXPECT_EQ(Linha(id)->GetNPROT(), QStringLiteral("935260000000001"));

    // Outro documento autorizado com esta chave: o nosso não vira autorizado.
    const int outro = MDFPronto();
    sefaz.consulta = sefaz.ConsultaAutorizada(false);
    EXPECT_FALSE(dox->TransmiteMDFe(outro, r));
    const auto m = Linha(outro);
    EXPECT_EQ(m->GetSITUACAO(), smRejeitado);
    EXPECT_EQ(m->GetCSTAT(), 204);
    EXPECT_TRUE(m->GetNPROT().isEmpty());
}

TEST_F(MDFeTransmissao, EnvioSemDesfechoFicaTransmitindoComOQueFoiEnviado)
{
    const int id = MDFPronto();
    sefaz.envios = {[] { return Perdida(); }};
    sefaz.consulta = [] { return Perdida(); };
    TRetornoMDF r;
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    EXPECT_EQ(Envios(), 2);
    EXPECT_EQ(Esperas, QList<int>{7000});
    EXPECT_GE(Consultas(), 1);
    // O mesmo arquivo saiu duas vezes: a mensagem não diz que não foi reenviado.
    EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("NÃO foi enviado de novo"))) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("não será mandado outra vez"))) << r.xMotivo.toStdString();

    // O documento enviado ficou gravado, e o manifesto não virou editável.
    const auto m = Linha(id);
    EXPECT_EQ(m->GetSITUACAO(), smTransmitindo);
    EXPECT_EQ(m->GetCHAVE(), sefaz.chave);
    EXPECT_TRUE(m->GetXML().contains(sefaz.digest));
    // Transmitir de novo só consulta a chave do que foi enviado: nada sai.
    const int enviosAntes = Envios();
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("NÃO foi enviado de novo"))) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), enviosAntes);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smTransmitindo);

    // A consulta: a SEFAZ não tem a chave (217). Não é recusa: o documento
    // enviado segue travado, à espera do reenvio do mesmo texto.
    const QString digestEnviado = sefaz.digest;
    sefaz.consulta = nullptr;
    QString mensagem;
    EXPECT_TRUE(dox->ConsultaMDFe(id, r, mensagem)) << mensagem.toStdString();
    EXPECT_EQ(sefaz.chaveConsultada, sefaz.chave);
    EXPECT_EQ(r.Situacao, 0);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Use Transmitir: o MESMO documento assinado"))) << mensagem.toStdString();
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smTransmitindo);

    // Transmitir consulta de novo e manda o mesmo documento, sem assinar outro.
    sefaz.envios = {sefaz.Autoriza()};
    const int enviosAntesDoReenvio = Envios();
    EXPECT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), enviosAntesDoReenvio + 1);
    EXPECT_EQ(sefaz.digest, digestEnviado);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
    EXPECT_TRUE(Linha(id)->GetXML().contains(digestEnviado));
    EXPECT_EQ(EnviosDoDocumento(58, id).size(), 1u);
}

// O programa parou no meio do envio (a posse da tentativa segue viva no
// banco). Dentro do prazo da posse, Transmitir não manda nada e diz a hora em
// que a retomada vale, sem culpar outra estação; o Consultar que ouve 217 não
// manda o usuário a um Transmitir que recusa. Vencida a posse, Transmitir
// manda o mesmo documento.
TEST_F(MDFeTransmissao, PosseVivaDizAHoraDaRetomadaNoTransmitirENoConsultar)
{
    const int id = MDFPronto();
    sefaz.envios = {[] { return Perdida(); }};
    sefaz.consulta = [] { return Perdida(); };
    TRetornoMDF r;
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    ASSERT_EQ(Linha(id)->GetSITUACAO(), smTransmitindo);
    banco.Executa(QStringLiteral("UPDATE DOC_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP WHERE MODELO = 58 AND ID_DOC = %1")
                      .arg(id));
    const QRegularExpression hora(QStringLiteral("[Aa] partir das \\d\\d:\\d\\d, Transmitir"));

    sefaz.consulta = nullptr; // 217
    const int enviosAntes = Envios();
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    EXPECT_EQ(Envios(), enviosAntes);
    EXPECT_TRUE(hora.match(r.xMotivo).hasMatch()) << r.xMotivo.toStdString();
    EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("já está sendo transmitido em outra estação"))) << r.xMotivo.toStdString();

    QString mensagem;
    EXPECT_TRUE(dox->ConsultaMDFe(id, r, mensagem)) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(QStringLiteral("Use Transmitir"))) << mensagem.toStdString();
    EXPECT_TRUE(hora.match(mensagem).hasMatch()) << mensagem.toStdString();

    banco.Executa(QStringLiteral("UPDATE DOC_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) WHERE "
                                 "MODELO = 58 AND ID_DOC = %2")
                      .arg(PrazoPosseDocumentoSegundos + 60)
                      .arg(id));
    sefaz.envios = {sefaz.Autoriza()};
    EXPECT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), enviosAntes + 1);
    EXPECT_EQ(EnviosDoDocumento(58, id).size(), 1u);
}

TEST_F(MDFeTransmissao, SemRespostaDuasVezesEConsultaAutorizada)
{
    const int id = MDFPronto();
    sefaz.envios = {TAutorizadora::Lote(109, QStringLiteral("Servico paralisado sem previsao"))};
    sefaz.consulta = sefaz.ConsultaAutorizada(true);
    TRetornoMDF r;
    EXPECT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 2);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
    EXPECT_EQ(Linha(id)->GetNPROT(), QStringLiteral("935260000000001"));
    // O documento guardado é o enviado, com o protocolo que a consulta trouxe.
    EXPECT_TRUE(Linha(id)->GetXML().startsWith(QStringLiteral("<mdfeProc")));
    EXPECT_TRUE(Linha(id)->GetXML().contains(sefaz.digest));
}

TEST_F(MDFeTransmissao, RecusasAntesDeQualquerContato)
{
    TRetornoMDF r;
    EXPECT_FALSE(dox->TransmiteMDFe(99999, r));
    EXPECT_EQ(r.xMotivo, QStringLiteral("MDF-e não encontrado."));
    for (const int situacao : {1, 2, 4, 5, 6}) {
        const int id = MDFPronto(situacao);
        EXPECT_FALSE(dox->TransmiteMDFe(id, r));
        EXPECT_EQ(r.xMotivo, QStringLiteral("Somente MDF-e em rascunho ou rejeitado pode ser transmitido."));
        EXPECT_EQ(Linha(id)->GetSITUACAO(), situacao);
    }
    // Regra quebrada: a mensagem inteira e nada gravado.
    const int id = MDFPronto(0, QStringLiteral("VEIC_TARA"), QStringLiteral("0"));
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    EXPECT_EQ(r.xMotivo, QStringLiteral("O MDF-e não pode ser transmitido:\r\n\r\n- Veículo: tara não informada.\r\n"));
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smRascunho);
    EXPECT_FALSE(Linha(id)->GetDATA_EMISSAO().isValid());
    // Sem schemas.
    Config->SetNFLocalSchemas(pasta.Arquivo(QStringLiteral("vazia")));
    EXPECT_FALSE(dox->TransmiteMDFe(MDFPronto(), r));
    EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ")));
    EXPECT_EQ(Envios(), 0);
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 0);
}

TEST_F(MDFeTransmissao, FalhaLocalNaoEnviaNemRepete)
{
    // Certificado ilegível: nada sai, e a falha não passa por falta de resposta.
    const int id = MDFPronto();
    sefaz.envios = {sefaz.Autoriza()};
    Config->SetNFSenhaCert(QStringLiteral("senha-errada"));
    TRetornoMDF r;
    EXPECT_FALSE(dox->TransmiteMDFe(id, r));
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 0);
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("O MDF-e não foi enviado à SEFAZ"))) << r.xMotivo.toStdString();
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smRejeitado);
}

TEST_F(MDFeTransmissao, StatusDoServicoDoMDFe)
{
    sefaz.servidor.RespondeCom(RotaStatus, [](const TRequisicaoHttps&) {
        return Soap(QStringLiteral("mdfeStatusServicoMDFResult"),
                    QStringLiteral("<retConsStatServMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"
                                   "<tpAmb>2</tpAmb><verAplic>RS1</verAplic><cStat>107</cStat><xMotivo>Servico em "
                                   "Operacao</xMotivo><cUF>35</cUF><dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto>"
                                   "<tMed>1</tMed></retConsStatServMDFe>"));
    });
    Config->SetNFAtiva65(true); // o modelo da NF não conta: o relatório diz 58
    QString texto;
    EXPECT_TRUE(dox->StatusServicoMDFe(texto)) << texto.toStdString() << Recusas().toStdString();
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    ASSERT_GE(linhas.size(), 5);
    EXPECT_EQ(linhas[0], QStringLiteral("cStat 107 - Servico em Operacao"));
    EXPECT_EQ(linhas[1], QStringLiteral("Ambiente: HOMOLOGAÇÃO"));
    EXPECT_EQ(linhas[2], QStringLiteral("UF: SP   Modelo: 58"));
    EXPECT_EQ(sefaz.servidor.UltimaRequisicao().Rota, RotaStatus);
    EXPECT_TRUE(sefaz.servidor.UltimaRequisicao().ComCertificadoCliente);

    Config->SetNFLocalSchemas(pasta.Arquivo(QStringLiteral("vazia")));
    EXPECT_FALSE(dox->StatusServicoMDFe(texto));
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("Copie a pasta Schemas\\MDFe do Dox e confira o caminho em Configurações > Fiscal.")));
}

TEST_F(MDFeTransmissao, HorasNoFusoDoEstadoEmQualquerFusoDaMaquina)
{
    const QTimeZone sp("America/Sao_Paulo");
    // Uma data e hora gravadas, lidas como relógio de São Paulo, a até 5 min de agora.
    auto perto = [&sp](const QDate& d, const QTime& t) {
        const QDateTime lida(d, t, sp);
        return lida.isValid() && std::abs(lida.secsTo(QDateTime::currentDateTimeUtc())) < 5 * 60;
    };
    for (const char* zona : {"Asia/Tokyo", "America/Rio_Branco"}) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const int id = MDFPronto();
        sefaz.envios = {TAutorizadora::Lote(539, QStringLiteral("Rejeicao: Duplicidade com diferenca na chave"))};
        TRetornoMDF r;
        EXPECT_FALSE(dox->TransmiteMDFe(id, r));
        const QString dh = QRegularExpression(QStringLiteral("<dhEmi>([^<]+)</dhEmi>")).match(sefaz.mdfeRecebido).captured(1);
        EXPECT_TRUE(dh.endsWith(QStringLiteral("-03:00"))) << dh.toStdString();
        const QDateTime emitido = QDateTime::fromString(dh, Qt::ISODate);
        EXPECT_LT(std::abs(emitido.secsTo(QDateTime::currentDateTimeUtc())), 5 * 60) << dh.toStdString();
        const auto m = Linha(id);
        EXPECT_TRUE(perto(m->GetDATA_EMISSAO(), m->GetHORA_EMISSAO()));
        // Sem data na resposta, a da tentativa: também no relógio do estado.
        EXPECT_TRUE(perto(m->GetDATA_AUTORIZACAO().date(), m->GetDATA_AUTORIZACAO().time()));
    }
}

}  // namespace md_fe_transmissao_test
