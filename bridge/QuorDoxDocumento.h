#pragma once
// A transmissão igual no CT-e (e CT-e OS) e no MDF-e, sobre o diário de
// envios (issuing/documento): o texto gravado mandado até duas vezes, o
// desfecho da versão no diário e no documento, e a versão sem desfecho que a
// consulta da chave não resolveu. Cada tipo diz como manda, como lê a
// resposta, como consulta a chave e como grava o retorno no documento; os
// retornos (TRetornoCT, TRetornoMDF) têm os mesmos campos.
#include "bridge/QuorDoxConfigura.h"
#include "fiscal/engine/DoxExcecao.h"
#include "issuing/documento/model.documento_envio.h"
#include "issuing/nfe/model.nf_comum.h"

#include <QString>

#include <exception>

// Sem resposta: nenhuma (0) ou o serviço parado (108, 109).
inline bool SemRespostaDaSefaz(int cStat)
{
    return cStat == 0 || cStat == 108 || cStat == 109;
}

// Os textos de cada tipo ("o CT-e", "o MDF-e").
struct TTextosDoEnvio {
    QString Documento;              // "CT-e"
    QString NaoSaiu;                // nada saiu da máquina (vai antes do motivo)
    QString SemRespostaNemConsulta; // enviado sem resposta, e a consulta também sem (vai antes do motivo)
    QString ConsultaSemResposta;    // a versão pendente: a consulta não respondeu
    QString ConsultaComCStat;       // a versão pendente: a consulta respondeu outra coisa (%1: o cStat)
};

// Manda o texto já carregado no componente (o gravado na versão), com uma
// segunda tentativa depois de 7 s sem resposta. envia() manda e lê a resposta
// em retorno; falha(e) lê o que houver depois de uma exceção. naoSaiu:
// nenhuma tentativa deixou a máquina.
template <typename TRetorno, typename FEnvia, typename FFalha>
void EnviaTextoGravado(const TTextosDoEnvio& textos, TRetorno& retorno, FEnvia envia, FFalha falha, bool& naoSaiu)
{
    bool saiu = false;
    const int tentativas = 2;
    for (int n = 1; n <= tentativas; ++n) {
        AtualizaStatus(n == 1 ? QStringLiteral("Transmitindo o %1 para a SEFAZ...").arg(textos.Documento)
                              : QStringLiteral("Sem resposta. Tentativa %1 de %2...").arg(n).arg(tentativas));
        try {
            envia();
            saiu = true;
        } catch (const EDoxDFeExceptionNaoEnviado& e) {
            falha(e);
        } catch (const std::exception& e) {
            falha(e);
            saiu = true;
        }
        if (!SemRespostaDaSefaz(retorno.cStat) || n == tentativas) break;
        AtualizaStatus(QStringLiteral("Aguardando %1 segundos para tentar de novo...").arg(7));
        Aguarda(7000);
    }
    naoSaiu = !saiu && retorno.cStat == 0;
}

// A versão enviada segue sem desfecho: a posse é solta e o documento fica
// travado em transmitindo (situação 1) com o motivo, até a consulta.
template <typename TRetorno>
void DeixaSemDesfecho(const TEnvioDocumento& envio, TRetorno& retorno, const QString& motivo)
{
    retorno.Situacao = 1;
    retorno.Sucesso = false;
    retorno.cStat = 0;
    retorno.xMotivo = CorrigeUTF8Duplo(motivo);
    SoltaEnvioPendente(envio.ID);
    GravaSemDesfechoDocumento(envio.Modelo, envio.IDDoc, retorno.xMotivo);
}

// O desfecho da versão enviada, no diário e no documento: autorizada (pela
// resposta, ou pela consulta da chave com o mesmo digest), recusada, não saiu
// da máquina, ou sem desfecho (fica transmitindo até a consulta).
// consulta(retorno, motivoIncerto) confirma pela chave (adota só o mesmo
// digest), devolve o cStat dela (0 sem resposta) e pode trocar o texto do
// desfecho incerto; grava(retorno) grava o retorno no documento.
template <typename TRetorno, typename FConsulta, typename FGrava>
bool GravaDesfechoDoEnvio(const TTextosDoEnvio& textos, const TEnvioDocumento& envio, bool naoSaiu,
                          TRetorno& retorno, FConsulta consulta, FGrava grava)
{
    if (retorno.XML.trimmed().isEmpty()) retorno.XML = envio.XML;
    if (retorno.Chave.trimmed().isEmpty()) retorno.Chave = envio.Chave;
    if (!retorno.DataAutorizacao.isValid()) retorno.DataAutorizacao = NFComum::AgoraNaUFDaEmpresa();
    if (naoSaiu) {
        retorno.cStat = 0;
        retorno.Situacao = 3;
        retorno.Sucesso = false;
        retorno.xMotivo = CorrigeUTF8Duplo(textos.NaoSaiu + retorno.xMotivo);
        GravaResultadoEnvioDocumento(envio.ID, rdNaoEnviado, 0, retorno.xMotivo, QString());
        grava(retorno);
        return false;
    }
    retorno.Situacao = SituacaoPorCStat(retorno.cStat);
    retorno.Sucesso = retorno.Situacao == 2;
    const int cStatEnvio = retorno.cStat;
    if (!retorno.Sucesso && (SemRespostaDaSefaz(cStatEnvio) || cStatEnvio == 204)) {
        QString incerto = textos.SemRespostaNemConsulta + retorno.xMotivo;
        const int cStatConsulta = consulta(retorno, incerto);
        // Enviado e sem desfecho: pode estar autorizado. Não fica rejeitado
        // (editável) nem é mandado de novo.
        if (!retorno.Sucesso && SemRespostaDaSefaz(cStatEnvio) && cStatConsulta != 217) {
            DeixaSemDesfecho(envio, retorno, incerto);
            return false;
        }
    }
    retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
    const int resultado = retorno.Sucesso ? rdAutorizado : retorno.Situacao == 5 ? rdDenegado : rdRecusado;
    GravaResultadoEnvioDocumento(envio.ID, resultado, retorno.cStat, retorno.xMotivo, retorno.nProt);
    grava(retorno);
    return retorno.Sucesso;
}

// A versão pendente depois da consulta da chave, quando nada foi reenviado:
// autorizada com o mesmo digest é adotada; senão segue sem desfecho, e o
// motivo diz se a consulta não respondeu ou respondeu outra coisa.
template <typename TRetorno, typename FGrava>
bool FechaPendenteSemReenvio(const TTextosDoEnvio& textos, const TEnvioDocumento& envio, int cStatConsulta,
                             TRetorno& retorno, FGrava grava)
{
    if (retorno.Sucesso) {
        retorno.xMotivo = CorrigeUTF8Duplo(retorno.xMotivo);
        GravaResultadoEnvioDocumento(envio.ID, rdAutorizado, retorno.cStat, retorno.xMotivo, retorno.nProt);
        grava(retorno);
        return true;
    }
    DeixaSemDesfecho(envio, retorno,
                     cStatConsulta == 0 ? textos.ConsultaSemResposta : textos.ConsultaComCStat.arg(cStatConsulta));
    return false;
}
