// Transmissão do CT-e gravado: conferência, posse da linha, documento
// assinado gravado antes do envio, uma nova tentativa depois de 7 s sem
// resposta, confirmação pela chave quando o desfecho é incerto e a resposta
// gravada no CT-e.
#include "bridge/QuorDoxCTe.h"
#include "bridge/QuorDoxComum.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/cte/DoxCTeWebServices.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/cte/model.cte.h"
#include "issuing/documento/model.documento_comum.h"
#include "bridge/QuorDoxDocumento.h"
#include "platform/EstadosBR.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QTimeZone>

namespace {

const QString Ocupado = QStringLiteral(
    "O CT-e já está sendo transmitido em outra estação, ou não está mais em rascunho/rejeitado.");
const QString Alterado = QStringLiteral(
    "O CT-e foi alterado (em outra estação ou tela) depois de montado para o envio: NADA foi enviado à SEFAZ. "
    "Confira o CT-e e transmita de novo.");
const QString EmTransmissao = QStringLiteral(
    "O CT-e está em \"transmitindo\": um envio dele começou e não terminou, e o programa que o envia (nesta ou em "
    "outra estação) está com a conexão com o banco viva. Nada foi enviado agora.\r\n\r\nSe esse programa parou sem "
    "o servidor do banco ver (computador desligado ou sem rede), a partir das %1, Transmitir o retoma: consulta a "
    "SEFAZ e, se ela não o tiver, manda de novo o MESMO documento assinado.");

QString TextoDoConhecimento(cte::Conhecimento& c)
{
    const QString atual = c.XMLAtual();
    return atual.trimmed().isEmpty() ? c.XMLAssinado() : atual;
}

// Resposta do envio: o protocolo do primeiro documento, senão a do lote.
void PreencheRetornoEnvioCTe(cte::TDoxCTe& componente, TRetornoCT& r)
{
    cte::Conhecimento& c = componente.Conhecimentos().Items(0);
    r.cStat = c.CTe.procCTe.cStat;
    r.xMotivo = c.CTe.procCTe.xMotivo;
    r.nProt = c.CTe.procCTe.nProt;
    r.DataAutorizacao = c.CTe.procCTe.dhRecbto;
    r.Chave = RetirarPrefixoChave(c.CTe.infCTe.Id);
    r.XML = TextoDoConhecimento(c);
    if (r.cStat == 0) {
        r.cStat = componente.WebServices().Enviar().cStat;
        r.xMotivo = componente.WebServices().Enviar().xMotivo;
    }
}

// Resposta depois de uma exceção do envio.
void PreencheRetornoFalhaCTe(cte::TDoxCTe* componente, const std::exception& e, TRetornoCT& r)
{
    r.Sucesso = false;
    r.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
    r.Chave.clear();
    r.nProt.clear();
    r.cStat = 0;
    r.xMotivo = QStringLiteral("Falha na transmissão: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
    if (!componente) return;
    const int lote = componente->WebServices().Enviar().cStat;
    const int retorno = componente->WebServices().Retorno().cStat;
    if (lote >= 1) {
        r.cStat = lote;
        r.xMotivo = componente->WebServices().Enviar().xMotivo;
    } else if (retorno > 0) {
        r.cStat = retorno;
        r.xMotivo = componente->WebServices().Retorno().xMotivo;
    }
    // Uma autorização que o documento não recebeu (o protocolo não conferiu
    // com ele) não é adotada pelo código do lote: o desfecho fica incerto e
    // a consulta pela chave decide.
    if (SituacaoPorCStat(r.cStat) == 2) {
        r.cStat = 0;
        r.xMotivo = QStringLiteral("Falha na transmissão: ") + GaranteUTF8(TextoExcecaoNF(e).toUtf8());
    }
    if (componente->Conhecimentos().Count() > 0) {
        cte::Conhecimento& c = componente->Conhecimentos().Items(0);
        r.Chave = RetirarPrefixoChave(c.CTe.infCTe.Id);
        r.XML = TextoDoConhecimento(c);
    }
}

// Pergunta à SEFAZ pela chave; uma autorização com o digest do documento
// carregado é adotada (o motor recusa outro digest). Outra resposta, ou
// nenhuma, deixa o retorno como está. Devolve o cStat da consulta (0 sem resposta).
int ConfirmaSituacaoCTe(cte::TDoxCTe& componente, TRetornoCT& r)
{
    if (r.Chave.trimmed().isEmpty()) return 0;
    AtualizaStatus(QStringLiteral("Confirmando a situação do CT-e na SEFAZ..."));
    cte::TCTeConsulta& consulta = componente.WebServices().Consulta();
    try {
        consulta.Clear();
        consulta.SetCTeChave(r.Chave);
        consulta.ExtrairEventos = false;
        componente.Configuracoes().Geral().SetValidarDigest(true);
        consulta.Executar();
    } catch (const std::exception&) {
        // Sem resposta, ou outra assinatura na SEFAZ: nada é adotado.
        return 0;
    }
    if (consulta.cStat == 100 || consulta.cStat == 150) {
        r.cStat = consulta.cStat;
        r.xMotivo = consulta.xMotivo;
        r.nProt = consulta.Protocolo;
        r.DataAutorizacao = consulta.dhRecbto.isValid() ? consulta.dhRecbto : NFComum::AgoraNaUFDaEmpresa();
        if (componente.Conhecimentos().Count() > 0) r.XML = TextoDoConhecimento(componente.Conhecimentos().Items(0));
        r.Situacao = SituacaoPorCStat(r.cStat);
        r.Sucesso = r.Situacao == 2;
    }
    return consulta.cStat;
}

bool EnviaComponente(cte::TDoxCTe& componente, const QString& lote)
{
    componente.WebServices().Enviar().Clear();
    componente.WebServices().Retorno().Clear();
    return componente.Configuracoes().Geral().ModeloDF() == cte::TModeloCTe::moCTeOS
               ? componente.WebServices().EnviaOS(lote)
               : componente.WebServices().Envia(lote, true);
}

bool SemResposta(int cStat)
{
    return SemRespostaDaSefaz(cStat);
}

const TTextosDoEnvio& TextosCTe()
{
    static const TTextosDoEnvio textos{
        QStringLiteral("CT-e"),
        QStringLiteral("O CT-e NÃO foi enviado à SEFAZ: nada saiu desta máquina. "),
        QStringLiteral("A SEFAZ não respondeu ao envio nem à consulta da chave: o CT-e pode ter sido autorizado. Ele "
                       "ficou TRANSMITINDO e não será mandado outra vez — use Consultar antes de qualquer outra ação. "),
        QStringLiteral("A SEFAZ não respondeu à consulta deste CT-e, enviado antes sem resposta: ele pode ter sido "
                       "autorizado e NÃO foi enviado de novo. Consulte o CT-e assim que a internet voltar."),
        QStringLiteral("A SEFAZ respondeu à consulta deste CT-e, enviado antes sem resposta, com cStat %1. Ele NÃO foi "
                       "enviado de novo: use Consultar no CT-e.")};
    return textos;
}

// Manda o texto assinado carregado no componente e grava o desfecho.
bool EnviaEGravaCTe(cte::TDoxCTe& componente, const TEnvioDocumento& envio, TRetornoCT& retorno)
{
    bool naoSaiu = false;
    EnviaTextoGravado(
        TextosCTe(), retorno,
        [&] {
            EnviaComponente(componente, QString::number(envio.IDDoc));
            PreencheRetornoEnvioCTe(componente, retorno);
        },
        [&](const std::exception& e) { PreencheRetornoFalhaCTe(&componente, e, retorno); }, naoSaiu);
    return GravaDesfechoDoEnvio(
        TextosCTe(), envio, naoSaiu, retorno,
        [&](TRetornoCT& r, QString&) { return ConfirmaSituacaoCTe(componente, r); },
        [&envio](const TRetornoCT& r) { return NovoCTModel()->gravaRetorno(envio.IDDoc, r); });
}

// A versão enviada antes sem desfecho: a consulta da chave dela decide. A
// SEFAZ com ela autorizada (o mesmo digest): adotada. A SEFAZ sem ela (217):
// o mesmo texto vai de novo. Outra resposta, ou nenhuma: nada sai e o CT-e
// segue transmitindo.
bool ResolvePendenteCTe(int modeloDoc, const TEnvioDocumento& envio, TRetornoCT& retorno)
{
    if (!TomaEnvioPendente(envio.ID)) {
        const int resta = SegundosParaRetomarDocumento(modeloDoc, envio.IDDoc);
        retorno.xMotivo = resta > 0 ? EmTransmissao.arg(HoraDaRetomada(resta)) : Ocupado;
        return false;
    }
    std::unique_ptr<cte::TDoxCTe> componente;
    TSoltaCertificadoDFe solta;
    int cStatConsulta = 0;
    retorno.Chave = envio.Chave;
    retorno.XML = envio.XML;
    try {
        componente = NovoComponenteCTe(modeloDoc);
        solta.componente = componente.get();
        componente->Conhecimentos().LoadFromString(envio.XML);
        cStatConsulta = ConfirmaSituacaoCTe(*componente, retorno);
        if (!retorno.Sucesso && cStatConsulta == 217 && MarcaReenvioDocumento(envio.ID)) {
            retorno.cStat = 0;
            retorno.xMotivo.clear();
            const bool autorizado = EnviaEGravaCTe(*componente, envio, retorno);
            if (autorizado) GravaArquivoAutorizado(*componente, envio.Chave, QStringLiteral("-cte.xml"), retorno.XML);
            return autorizado;
        }
    } catch (const std::exception&) {
        cStatConsulta = 0;
    }
    const bool adotado = FechaPendenteSemReenvio(TextosCTe(), envio, cStatConsulta, retorno, [&envio](const TRetornoCT& r) {
        return NovoCTModel()->gravaRetorno(envio.IDDoc, r);
    });
    if (adotado && componente) GravaArquivoAutorizado(*componente, envio.Chave, QStringLiteral("-cte.xml"), retorno.XML);
    return adotado;
}

} // namespace

bool TDoxTools::TransmiteCTe(int id, TRetornoCT& retorno)
{
    LimpaRetornoCT(retorno);
    // A versão da linha antes de ler o CT-e e as linhas dele: o que for
    // gravado neles depois a muda, e a tomada para o envio recusa.
    const int64_t versao = VersaoDoDocumentoFiscal(57, id);
    const auto ct = CarregaCTe(id, retorno.xMotivo);
    if (!ct) return false;
    const int modeloDoc = ct->GetMODELO();
    // Uma versão enviada sem desfecho trava o CT-e: antes de qualquer envio
    // novo, a consulta da chave dela.
    TEnvioDocumento pendente;
    const bool temPendente = EnvioPendenteDoDocumento(modeloDoc, id, pendente);
    if (!temPendente && ct->GetSITUACAO() != 0 && ct->GetSITUACAO() != 3) {
        retorno.xMotivo = QStringLiteral("Somente CT-e em rascunho ou rejeitado pode ser transmitido.");
        return false;
    }
    const QString pasta = PastaSchemasCTe(Config->GetNFLocalSchemas());
    if (!ExisteSchema(pasta)) {
        retorno.xMotivo = QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ") + pasta;
        return false;
    }
    if (temPendente) return ResolvePendenteCTe(modeloDoc, pendente, retorno);

    const TFilhosCTe filhos = LeFilhosCTe(id);
    QString mensagem;
    if (!ValidaCTe(*ct, filhos, mensagem)) {
        retorno.xMotivo = mensagem;
        return false;
    }
    auto modelo = NovoCTModel();
    const QTimeZone fuso = FusoDaUF(Config->GetUF());
    // Um CT-e enviado sem desfecho antes do diário de envios ficou rejeitado
    // com o documento assinado e cStat 0: o texto dele entra no diário como a
    // versão sem resposta, e a consulta da chave decide.
    const int cStatGravado = ct->GetCSTAT();
    if (ct->GetSITUACAO() == 3 && !Tools->TextoVazio(ct->GetXML()) && ValidaChave(ct->GetCHAVE(), false) &&
        SemResposta(cStatGravado) && EnviosDoDocumento(modeloDoc, id).empty()) {
        TEnvioDocumento antigo;
        antigo.Modelo = modeloDoc;
        antigo.IDDoc = id;
        antigo.Chave = ExtraiChave(ct->GetCHAVE());
        antigo.Emissao = QDateTime(ct->GetDATA_EMISSAO(), ct->GetHORA_EMISSAO(), fuso);
        antigo.XML = ct->GetXML();
        antigo.Digest = DigestDoDocumentoAssinado(antigo.XML);
        if (!antigo.Digest.isEmpty()) {
            antigo.ID = RegistraEnvioDocumento(antigo);
            if (antigo.ID <= 0) {
                retorno.xMotivo = Ocupado;
                return false;
            }
            SoltaEnvioPendente(antigo.ID);
            return ResolvePendenteCTe(modeloDoc, antigo, retorno);
        }
    }

    // O instante de agora no relógio da UF do emitente, qualquer que seja o
    // fuso desta máquina: é o do dhEmi e o que fica gravado no CT-e.
    const QDateTime emissao = AgoraNoFusoUF(UFParaCodigoIBGE(Config->GetUF()));
    std::unique_ptr<cte::TDoxCTe> componente;
    TSoltaCertificadoDFe solta;
    TEnvioDocumento envio;
    try {
        componente = std::make_unique<cte::TDoxCTe>();
        solta.componente = componente.get();
        ConfiguraCTe(*componente, modeloDoc);
        MontaCTe(*componente, *ct, filhos, emissao);

        // Assinatura e schema antes de qualquer envio: uma falha daqui é do
        // programa ou do certificado, e nada foi enviado.
        try {
            componente->Conhecimentos().Assinar();
            componente->Conhecimentos().Validar();
        } catch (const std::exception& e) {
            retorno.xMotivo = QStringLiteral("O CT-e não foi enviado à SEFAZ: falha ao assinar ou validar o XML. ") +
                              GaranteUTF8(TextoExcecaoNF(e).toUtf8());
            retorno.cStat = 0;
            retorno.Situacao = 3;
            retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
            modelo->gravaRetorno(id, retorno);
            return false;
        }
        cte::Conhecimento& doc = componente->Conhecimentos().Items(0);
        envio.Modelo = modeloDoc;
        envio.IDDoc = id;
        envio.Chave = RetirarPrefixoChave(doc.CTe.infCTe.Id);
        envio.Emissao = emissao;
        envio.XML = doc.XMLAssinado();
        envio.Digest = DigestDoDocumentoAssinado(envio.XML);
        envio.VersaoDoc = versao;
    } catch (const std::exception& e) {
        PreencheRetornoFalhaCTe(componente.get(), e, retorno);
        retorno.cStat = 0;
        retorno.Situacao = 3;
        retorno.Chave.clear();
        retorno.XML.clear();
        retorno.Sucesso = false;
        retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
        modelo->gravaRetorno(id, retorno);
        return false;
    }
    // O que vai à SEFAZ fica gravado (o CT-e em transmitindo e a versão no
    // diário) antes do primeiro byte sair; quem chegou antes fica com ele.
    envio.ID = RegistraEnvioDocumento(envio);
    if (envio.ID <= 0) {
        retorno.xMotivo = envio.ID == RegistroDocumentoAlterado ? Alterado : Ocupado;
        return false;
    }
    retorno.Chave = envio.Chave;
    try {
        return EnviaEGravaCTe(*componente, envio, retorno);
    } catch (const std::exception& e) {
        // Falha fora do envio (a gravação da resposta): a versão fica sem
        // desfecho e o CT-e travado até a consulta.
        DeixaSemDesfecho(envio, retorno, TextosCTe().SemRespostaNemConsulta + TextoExcecaoNF(e));
        return false;
    }
}

// ---------------------------------------------------------------- consulta

bool TDoxTools::ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem)
{
    LimpaRetornoCT(retorno);
    retorno.Situacao = 0;
    mensagem.clear();
    const auto ct = CarregaCTe(id, mensagem);
    if (!ct) return false;
    const int gravada = ct->GetSITUACAO();
    if (gravada == 0) {
        mensagem = QStringLiteral("Só dá para consultar CT-e que já foi enviado à SEFAZ.");
        return false;
    }
    QString chave = ExtraiChave(ct->GetCHAVE());
    const QString chaveNoMotivo = ProcuraChaveNoTexto(ct->GetXMOTIVO());
    const bool duplicado = ct->GetCSTAT() == 204 && !chaveNoMotivo.isEmpty() && chaveNoMotivo != chave;
    if (duplicado) chave = chaveNoMotivo;

    std::unique_ptr<cte::TDoxCTe> componente;
    TSoltaCertificadoDFe solta;
    try {
        componente = NovoComponenteCTe(ct->GetMODELO());
        solta.componente = componente.get();
        cte::TConhecimentos& lista = componente->Conhecimentos();
        bool refeito = false;
        if (!duplicado) {
            // O documento enviado: o guardado no CT-e, senão a versão mais
            // nova do diário de envios.
            QString guardado = ct->GetXML();
            if (Tools->TextoVazio(guardado)) {
                const auto envios = EnviosDoDocumento(ct->GetMODELO(), id);
                if (!envios.empty()) guardado = envios.back().XML;
            }
            if (!Tools->TextoVazio(guardado)) {
                AtualizaStatus(QStringLiteral("Lendo o XML guardado..."));
                lista.LoadFromString(guardado);
            }
            if (lista.Count() == 0 && ValidaChave(chave, false)) {
                const QString arquivo = ProcuraArquivoXML(chave, QStringLiteral("-cte.xml"));
                if (!arquivo.isEmpty()) {
                    AtualizaStatus(QStringLiteral("Lendo o XML gravado em disco..."));
                    lista.LoadFromFile(arquivo);
                }
            }
            if (lista.Count() == 0 && ct->GetDATA_EMISSAO().isValid()) {
                AtualizaStatus(QStringLiteral("Refazendo o XML do CT-e..."));
                lista.Clear();
                MontaCTe(*componente, *ct,
                         QDateTime(ct->GetDATA_EMISSAO(), ct->GetHORA_EMISSAO(), FusoDaUF(Config->GetUF())));
                lista.Assinar();
                refeito = lista.Count() > 0;
            }
        }
        const bool carregado = lista.Count() > 0;
        if (!ValidaChave(chave, false) && carregado) chave = ExtraiChave(lista.Items(0).CTe.infCTe.Id);
        if (!ValidaChave(chave, false)) {
            mensagem = MotivoSemChaveParaConsultar(ct->GetCHAVE(), QStringLiteral("neste CT-e")).join(QStringLiteral("\r\n"));
            return false;
        }

        AtualizaStatus(QStringLiteral("Consultando a situação do CT-e na SEFAZ..."));
        cte::TCTeConsulta& consulta = componente->WebServices().Consulta();
        consulta.Clear();
        consulta.SetCTeChave(chave);
        consulta.ExtrairEventos = false;
        componente->Configuracoes().Geral().SetValidarDigest(true);
        bool confere = true;
        try {
            consulta.Executar();
        } catch (const std::exception& e) {
            const QString local = carregado ? lista.Items(0).CTe.signature.DigestValue.trimmed().toUpper() : QString();
            const QString remoto = consulta.protCTe ? consulta.protCTe->digVal.trimmed() : QString();
            confere = local.isEmpty() || remoto.isEmpty() || local == remoto.toUpper();
            if (confere && consulta.cStat == 0) {
                mensagem = QStringLiteral("Não foi possível consultar o CT-e na SEFAZ: ") + TextoExcecaoNF(e);
                return false;
            }
            // A SEFAZ tem outra assinatura: vale se for a de uma versão
            // mandada daqui, que é carregada e consultada de novo.
            TEnvioDocumento versao;
            if (!confere && !duplicado && EnvioDoDocumentoComDigest(ct->GetMODELO(), id, chave, remoto, versao)) {
                lista.Clear();
                lista.LoadFromString(versao.XML);
                consulta.Clear();
                consulta.SetCTeChave(chave);
                consulta.ExtrairEventos = false;
                consulta.Executar();
                confere = true;
            }
        }
        retorno.cStat = consulta.cStat;
        retorno.xMotivo = CorrigeUTF8Duplo(consulta.xMotivo);
        retorno.nProt = consulta.Protocolo;
        if (consulta.protCTe) retorno.nProtAutorizacao = consulta.protCTe->nProt.trimmed();
        retorno.DataAutorizacao = consulta.dhRecbto;
        retorno.Chave = chave;
        if (retorno.cStat == 0) {
            mensagem = QStringLiteral("A SEFAZ não respondeu à consulta.\r\nConfira a internet e tente de novo — nada "
                                      "foi alterado neste CT-e.");
            return false;
        }
        if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();

        const int c = retorno.cStat;
        if (c == 100 || c == 150) retorno.Situacao = 2;
        else if (cte::TDoxCTe::CstatCancelado(c)) retorno.Situacao = 4;
        else if (c == 110 || c == 301 || c == 302 || c == 303) retorno.Situacao = 5;
        else if (c == 217) retorno.Situacao = 3;
        else retorno.Situacao = 0;
        if (retorno.Situacao == 3 && (gravada == 2 || gravada == 4)) retorno.Situacao = 0;
        if (duplicado) retorno.Situacao = 0;
        // Autorizado na SEFAZ com outro conteúdo: os fatos da SEFAZ ficam no
        // CT-e (cStat, protocolo, o digest no motivo), nunca os valores daqui
        // como autorizados.
        const QString digestSefaz = consulta.protCTe ? consulta.protCTe->digVal.trimmed() : QString();
        const bool outroConteudo = carregado && !confere && retorno.Situacao == 2;
        if (outroConteudo) {
            retorno.Situacao = scOutroConteudo;
            retorno.xMotivo = DocumentoComum::MotivoOutroConteudo(retorno.xMotivo, digestSefaz);
        }
        retorno.Sucesso = retorno.Situacao == 2;

        const bool definitivo = retorno.Situacao == 2 || retorno.Situacao == 4 || outroConteudo;
        if (carregado && confere && definitivo && !outroConteudo) {
            cte::Conhecimento& doc = lista.Items(0);
            retorno.XML = TextoDoConhecimento(doc);
            if (retorno.Situacao == 4) {
                doc.CTe.procCTe.nProt = retorno.nProt;
                doc.CTe.procCTe.cStat = retorno.cStat;
                doc.CTe.procCTe.xMotivo = retorno.xMotivo;
                doc.CTe.procCTe.dhRecbto = retorno.DataAutorizacao;
                retorno.XMLCancelado = doc.GerarXML();
            }
        }
        // Outra assinatura na SEFAZ: o XML que a linha tem não é o documento
        // autorizado e não fica nela (a situação é gravada, o arquivo sai).
        if (carregado && !confere && definitivo) retorno.SemArquivo = true;
        if (!duplicado && definitivo)
            AtualizaArquivoDaConsulta(*componente, chave, QStringLiteral("-cte.xml"), retorno.XML, retorno.SemArquivo);

        // O diário de envios acompanha: a versão que a SEFAZ tem fica
        // autorizada; com outra autorizada lá, as versões sem desfecho (e sem
        // posse viva de outra estação) ficam recusadas; sem nenhuma (217),
        // seguem à espera do reenvio do mesmo texto.
        bool reenvio = false;
        if (!duplicado) {
            TEnvioDocumento versao;
            const QString digest = carregado ? lista.Items(0).CTe.signature.DigestValue.trimmed() : QString();
            if (definitivo && confere &&
                EnvioDoDocumentoComDigest(ct->GetMODELO(), id, chave, digest, versao))
                GravaResultadoEnvioDocumento(versao.ID, rdAutorizado, retorno.cStat, retorno.xMotivo, retorno.nProt);
            else if (definitivo)
                ResolvePendentesDoDocumento(ct->GetMODELO(), id, rdRecusado, retorno.cStat, retorno.xMotivo);
            else if (retorno.cStat == 217)
                reenvio = SoltaPendentesNaoRecebidos(ct->GetMODELO(), id) > 0;
            // Uma versão ainda com a posse de outra estação: o CT-e segue como está.
            if (retorno.Situacao == 3 && DocumentoComEnvioPendente(ct->GetMODELO(), id)) retorno.Situacao = 0;
        }

        // Os cancelamentos e cartas de correção que só a SEFAZ tinha entram
        // na tabela de eventos; uma falha aqui não derruba a consulta.
        int registrados = 0, ignorados = 0;
        if (!duplicado) {
            try {
                registrados = RegistraEventosConsultaCTe(*componente, id, chave, ct->GetTPAMB(), ignorados);
            } catch (const std::exception&) {
                registrados = 0;
            }
        }

        mensagem = QStringLiteral("cStat %1 - %2").arg(retorno.cStat).arg(retorno.xMotivo);
        const QString separa = QStringLiteral("\r\n\r\n");
        if (duplicado)
            mensagem += separa + QStringLiteral("Esta é a situação do CT-e que JÁ OCUPOU a sua numeração (chave ") +
                        chave +
                        QStringLiteral(").\r\nO seu CT-e continua como está — troque a SÉRIE ou o NÚMERO e transmita "
                                       "de novo.\r\nO número perdido fica como buraco na sequência: o CT-e 4.00 NÃO tem "
                                       "inutilização.");
        else if (outroConteudo)
            mensagem += separa + DocumentoComum::AvisoOutroConteudo(
                                     QStringLiteral("Este CT-e"), digestSefaz,
                                     lista.Items(0).CTe.signature.DigestValue.trimmed())
                                     .join(QStringLiteral("\r\n"));
        else if (carregado && !confere)
            mensagem += separa + QStringLiteral("ATENÇÃO: o XML que temos NÃO é o documento autorizado (a assinatura "
                                                "não confere).\r\nA situação foi atualizada, mas este CT-e ficou SEM "
                                                "ARQUIVO — avise a contabilidade.");
        else if (refeito && !retorno.XML.trimmed().isEmpty())
            mensagem += separa + QStringLiteral("O XML deste CT-e foi REFEITO e conferido com a assinatura registrada "
                                                "na SEFAZ.");
        else if (reenvio && SegundosParaRetomarDocumento(ct->GetMODELO(), id) > 0)
            mensagem += separa + QStringLiteral("Este CT-e foi enviado e ficou sem resposta; a SEFAZ não o tem.\r\nO "
                                                "envio interrompido ainda pode estar em andamento (nesta ou em outra "
                                                "estação): a partir das %1, Transmitir manda de novo o MESMO documento "
                                                "assinado, depois de uma nova consulta (ele não é assinado de novo).")
                                     .arg(HoraDaRetomada(SegundosParaRetomarDocumento(ct->GetMODELO(), id)));
        else if (reenvio)
            mensagem += separa + QStringLiteral("Este CT-e foi enviado e ficou sem resposta; a SEFAZ não o tem.\r\nUse "
                                                "Transmitir: o MESMO documento assinado vai de novo, depois de uma nova "
                                                "consulta (ele não é assinado de novo).");
        else if (retorno.Situacao == 3 && gravada == 1)
            mensagem += separa + QStringLiteral("Este CT-e não chegou a ser autorizado e estava travado em "
                                                "\"transmitindo\".\r\nEle voltou para REJEITADO — dá para corrigir e "
                                                "transmitir de novo.");
        if (registrados > 0)
            mensagem += separa +
                        QStringLiteral("%1 evento(s) que estavam só na SEFAZ foram registrados neste CT-e.").arg(registrados);
        if (ignorados > 0)
            mensagem += separa +
                        QStringLiteral("A SEFAZ tem ainda %1 evento(s) deste CT-e que o sistema não registra").arg(ignorados) +
                        QStringLiteral("\r\n(EPEC, prestação em desacordo, comprovante de entrega e afins).");
        return true;
    } catch (const std::exception& e) {
        retorno.Situacao = 0;
        mensagem = QStringLiteral("Falha ao consultar o CT-e: ") + TextoExcecaoNF(e);
        return false;
    }
}
