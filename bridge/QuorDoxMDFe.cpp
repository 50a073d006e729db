// Operações da ponte sobre o MDF-e: status do serviço e transmissão.
#include "bridge/QuorDoxMDFe.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxComum.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "fiscal/mdfe/DoxMDFeWebServices.h"
#include "issuing/mdfe/model.mdf.h"
#include "bridge/QuorDoxDocumento.h"
#include "platform/EstadosBR.h"

#include <QLocale>
#include <QStringList>

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

const QString MDFOcupado = QStringLiteral("O MDF-e já está sendo transmitido em outra estação, ou não está mais em "
                                          "rascunho/rejeitado.");
const QString MDFAlterado = QStringLiteral(
    "O MDF-e foi alterado (em outra estação ou tela) depois de montado para o envio: NADA foi enviado à SEFAZ. "
    "Confira o manifesto e transmita de novo.");
const QString MDFEmTransmissao = QStringLiteral(
    "O MDF-e está em \"transmitindo\": um envio dele começou e não terminou, e o programa que o envia (nesta ou em "
    "outra estação) está com a conexão com o banco viva. Nada foi enviado agora.\r\n\r\nSe esse programa parou sem "
    "o servidor do banco ver (computador desligado ou sem rede), a partir das %1, Transmitir o retoma: consulta a "
    "SEFAZ e, se ela não o tiver, manda de novo o MESMO documento assinado.");

// Resposta do envio: o protocolo do manifesto, senão a da recepção.
void LeRetornoEnvio(mdfe::TDoxMDFe& componente, TRetornoMDF& retorno)
{
    if (componente.Manifestos().Count() == 0) return;
    mdfe::TManifesto& m = componente.Manifestos().Items(0);
    const TProcDFe& prot = m.MDFe.procMDFe;
    retorno.cStat = prot.cStat;
    retorno.xMotivo = prot.xMotivo;
    retorno.nProt = prot.nProt;
    retorno.DataAutorizacao = prot.dhRecbto;
    retorno.Chave = TDoxTools().ExtraiChave(m.MDFe.infMDFe.Id);
    retorno.XML = m.XMLTexto();
    if (retorno.cStat == 0) {
        const mdfe::TMDFeRecepcao& r = componente.WebServices().Enviar();
        retorno.cStat = r.cStat;
        retorno.xMotivo = r.xMotivo;
    }
}

// Resultado depois de uma exceção (do envio ou de antes dele).
void LeRetornoFalha(mdfe::TDoxMDFe* componente, const std::exception& e, TRetornoMDF& retorno)
{
    retorno.Sucesso = false;
    retorno.DataAutorizacao = AgoraNaUF();
    retorno.Chave.clear();
    retorno.nProt.clear();
    retorno.cStat = 0;
    retorno.xMotivo = QStringLiteral("Falha na transmissão: ") + TextoExcecaoNF(e);
    if (!componente) return;
    const mdfe::TMDFeRecepcao& r = componente->WebServices().Enviar();
    const mdfe::TMDFeRecibo& rr = componente->WebServices().Recibo();
    if (r.cStat > 0) {
        retorno.cStat = r.cStat;
        retorno.xMotivo = r.xMotivo;
    } else if (rr.cStat > 0) {
        retorno.cStat = rr.cStat;
        retorno.xMotivo = rr.xMotivo;
    }
    if (componente->Manifestos().Count() > 0) {
        mdfe::TManifesto& m = componente->Manifestos().Items(0);
        retorno.Chave = TDoxTools().ExtraiChave(m.MDFe.infMDFe.Id);
        retorno.XML = m.XMLTexto();
    }
}

// Depois de um resultado incerto, pergunta à SEFAZ pela chave. Só adota a
// autorização do MESMO documento (digest da assinatura igual ao que a SEFAZ
// registrou). Devolve o cStat da consulta (0 sem resposta) e, em outroDigest,
// se a SEFAZ tem a chave autorizada com outro conteúdo.
int ConfirmaPorConsulta(mdfe::TDoxMDFe* componente, TRetornoMDF& retorno, bool& outroDigest)
{
    outroDigest = false;
    if (!componente || retorno.Chave.trimmed().isEmpty()) return 0;
    AtualizaStatus(QStringLiteral("Confirmando a situação do MDF-e na SEFAZ..."));
    mdfe::TMDFeConsulta& c = componente->WebServices().Consulta();
    try {
        c.Clear();
        c.SetMDFeChave(retorno.Chave);
        c.ExtrairEventos = false;
        c.Executar();
    } catch (const std::exception&) {
        // O motor recusa o protocolo de outro digest; o cStat lido continua
        // valendo para a conferência abaixo.
    }
    if (c.cStat != 100 && c.cStat != 150) return c.cStat;
    const QString local = componente->Manifestos().Count() > 0
                              ? componente->Manifestos().Items(0).MDFe.signature.DigestValue.trimmed().toUpper()
                              : QString();
    const QString sefaz = c.protMDFe ? c.protMDFe->digVal.trimmed().toUpper() : QString();
    if (local.isEmpty() || sefaz != local) {
        outroDigest = true;
        return c.cStat;
    }
    retorno.cStat = c.cStat;
    retorno.xMotivo = c.xMotivo;
    retorno.nProt = c.Protocolo;
    retorno.DataAutorizacao = c.DhRecbto;
    if (componente->Manifestos().Count() > 0) retorno.XML = componente->Manifestos().Items(0).XMLTexto();
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = AgoraNaUF();
    retorno.Situacao = SituacaoPorCStat(retorno.cStat);
    retorno.Sucesso = retorno.Situacao == 2;
    return c.cStat;
}

} // namespace

bool TDoxTools::StatusServicoMDFe(QString& texto)
{
    return ConsultaStatusServico<mdfe::TDoxMDFe>(
        PastaSchemasMDFe(Config->GetNFLocalSchemas()), QStringLiteral("MDFe"), QStringLiteral("58"),
        [](mdfe::TDoxMDFe& c) { ConfiguraMDFe(c); },
        [](mdfe::TDoxMDFe& c) -> mdfe::TMDFeStatusServico& { return c.WebServices().StatusServico(); }, texto);
}

namespace {

const TTextosDoEnvio& TextosMDFe()
{
    static const TTextosDoEnvio textos{
        QStringLiteral("MDF-e"),
        QStringLiteral("O MDF-e NÃO foi enviado à SEFAZ: nada saiu desta máquina. "),
        QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: o MDF-e pode ter sido autorizado. Ele "
                       "ficou TRANSMITINDO e não será mandado outra vez — use Consultar antes de qualquer outra ação. "),
        QStringLiteral("A SEFAZ não respondeu à consulta deste MDF-e, enviado antes sem resposta: ele pode ter sido "
                       "autorizado e NÃO foi enviado de novo. Consulte o MDF-e assim que a internet voltar."),
        QStringLiteral("A SEFAZ respondeu à consulta deste MDF-e, enviado antes sem resposta, com cStat %1. Ele NÃO "
                       "foi enviado de novo: use Consultar no MDF-e.")};
    return textos;
}

// Manda o texto assinado carregado no componente (sem assinar de novo) e
// grava o desfecho.
bool EnviaEGravaMDFe(mdfe::TDoxMDFe& componente, const TEnvioDocumento& envio, TRetornoMDF& retorno)
{
    bool naoSaiu = false;
    EnviaTextoGravado(
        TextosMDFe(), retorno,
        [&] {
            componente.WebServices().Envia(QString::number(envio.IDDoc), true);
            LeRetornoEnvio(componente, retorno);
        },
        [&](const std::exception& e) { LeRetornoFalha(&componente, e, retorno); }, naoSaiu);
    return GravaDesfechoDoEnvio(
        TextosMDFe(), envio, naoSaiu, retorno,
        [&](TRetornoMDF& r, QString& incerto) {
            bool outroDigest = false;
            const int cStat = ConfirmaPorConsulta(&componente, r, outroDigest);
            if (outroDigest)
                incerto = QStringLiteral("A SEFAZ tem esta chave autorizada com conteúdo diferente do enviado agora. O "
                                         "MDF-e NÃO foi marcado como autorizado: use Consultar.");
            return cStat;
        },
        [&envio](const TRetornoMDF& r) { return NovoMDFModel()->gravaRetorno(envio.IDDoc, r); });
}

// A versão enviada antes sem desfecho: a consulta da chave dela decide. A
// SEFAZ com ela autorizada (o mesmo digest): adotada. A SEFAZ sem ela (217):
// o mesmo texto vai de novo. Outra resposta, ou nenhuma: nada sai e o
// manifesto segue transmitindo.
bool ResolvePendenteMDFe(const TEnvioDocumento& envio, TRetornoMDF& retorno)
{
    if (!TomaEnvioPendente(envio.ID)) {
        const int resta = SegundosParaRetomarDocumento(58, envio.IDDoc);
        retorno.xMotivo = resta > 0 ? MDFEmTransmissao.arg(HoraDaRetomada(resta)) : MDFOcupado;
        return false;
    }
    int cStatConsulta = 0;
    retorno.Chave = envio.Chave;
    retorno.XML = envio.XML;
    std::unique_ptr<mdfe::TDoxMDFe> componente;
    TSoltaCertificadoDFe solta;
    try {
        componente = std::make_unique<mdfe::TDoxMDFe>();
        solta.componente = componente.get();
        ConfiguraMDFe(*componente);
        componente->Manifestos().LoadFromString(envio.XML);
        bool outroDigest = false;
        cStatConsulta = ConfirmaPorConsulta(componente.get(), retorno, outroDigest);
        if (!retorno.Sucesso && cStatConsulta == 217 && MarcaReenvioDocumento(envio.ID)) {
            retorno.cStat = 0;
            retorno.xMotivo.clear();
            const bool autorizado = EnviaEGravaMDFe(*componente, envio, retorno);
            if (autorizado) GravaArquivoAutorizado(*componente, envio.Chave, QStringLiteral("-mdfe.xml"), retorno.XML);
            return autorizado;
        }
    } catch (const std::exception&) {
        cStatConsulta = 0;
    }
    const bool adotado = FechaPendenteSemReenvio(TextosMDFe(), envio, cStatConsulta, retorno, [&envio](const TRetornoMDF& r) {
        return NovoMDFModel()->gravaRetorno(envio.IDDoc, r);
    });
    if (adotado && componente) GravaArquivoAutorizado(*componente, envio.Chave, QStringLiteral("-mdfe.xml"), retorno.XML);
    return adotado;
}

} // namespace

bool TDoxTools::TransmiteMDFe(int id, TRetornoMDF& retorno)
{
    LimpaRetornoMDF(retorno);
    auto modelo = NovoMDFModel();
    // A versão da linha antes de ler o manifesto e as linhas dele: o que for
    // gravado neles depois a muda, e a tomada para o envio recusa.
    const int64_t versao = VersaoDoDocumentoFiscal(58, id);
    const std::shared_ptr<IMDF> mdf = modelo->find(id);
    if (!mdf || mdf->GetID() == 0) {
        retorno.xMotivo = QStringLiteral("MDF-e não encontrado.");
        return false;
    }
    // Uma versão enviada sem desfecho trava o manifesto: antes de qualquer
    // envio novo, a consulta da chave dela.
    TEnvioDocumento pendente;
    const bool temPendente = EnvioPendenteDoDocumento(58, id, pendente);
    if (!temPendente && mdf->GetSITUACAO() != smRascunho && mdf->GetSITUACAO() != smRejeitado) {
        retorno.xMotivo = QStringLiteral("Somente MDF-e em rascunho ou rejeitado pode ser transmitido.");
        return false;
    }
    const QString pasta = PastaSchemasMDFe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        retorno.xMotivo = QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ") + pasta;
        return false;
    }
    if (temPendente) return ResolvePendenteMDFe(pendente, retorno);
    QString mensagem;
    if (!ValidaMDFe(mdf, mensagem)) {
        retorno.xMotivo = mensagem;
        return false;
    }
    // O instante de agora no relógio da UF do emitente (o dhEmi e o que fica
    // gravado), qualquer que seja o fuso desta máquina.
    const QDateTime emissao = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));

    std::unique_ptr<mdfe::TDoxMDFe> componente;
    TSoltaCertificadoDFe solta;
    TEnvioDocumento envio;
    try {
        componente = std::make_unique<mdfe::TDoxMDFe>();
        solta.componente = componente.get();
        ConfiguraMDFe(*componente);
        MontaMDFe(*componente, mdf, emissao);
        // Assinatura e schema antes de qualquer envio: uma falha daqui é do
        // programa ou do certificado, nada saiu e não há o que repetir.
        componente->Manifestos().Assinar();
        componente->Manifestos().Validar();
        mdfe::TManifesto& m = componente->Manifestos().Items(0);
        envio.Modelo = 58;
        envio.IDDoc = id;
        envio.Chave = ExtraiChave(m.MDFe.infMDFe.Id);
        envio.Emissao = emissao;
        envio.XML = m.XMLAssinado();
        envio.Digest = DigestDoDocumentoAssinado(envio.XML);
        envio.VersaoDoc = versao;
    } catch (const std::exception& e) {
        LeRetornoFalha(componente.get(), e, retorno);
        retorno.cStat = 0;
        retorno.Chave.clear();
        retorno.XML.clear();
        retorno.Situacao = smRejeitado;
        retorno.xMotivo = CorrigeUTF8Duplo(
            QStringLiteral("O MDF-e não foi enviado à SEFAZ: falha ao assinar ou validar o XML. ") + TextoExcecaoNF(e));
        modelo->gravaRetorno(id, retorno);
        return false;
    }
    // O que vai ser enviado fica gravado (o manifesto em transmitindo e a
    // versão no diário) antes de o primeiro byte sair; quem chegou antes
    // fica com ele.
    envio.ID = RegistraEnvioDocumento(envio);
    if (envio.ID <= 0) {
        retorno.xMotivo = envio.ID == RegistroDocumentoAlterado ? MDFAlterado : MDFOcupado;
        return false;
    }
    retorno.Chave = envio.Chave;
    try {
        return EnviaEGravaMDFe(*componente, envio, retorno);
    } catch (const std::exception& e) {
        // Falha fora do envio (a gravação da resposta): a versão fica sem
        // desfecho e o manifesto travado até a consulta.
        DeixaSemDesfecho(envio, retorno, TextosMDFe().SemRespostaNemConsulta + TextoExcecaoNF(e));
        return false;
    }
}
