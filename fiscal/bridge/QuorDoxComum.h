#pragma once
// Partes iguais na NF-e, no CT-e e no MDF-e: o certificado solto na saída,
// a linha de crédito das impressões e o status do serviço da SEFAZ (a
// conferência antes da consulta e o texto da resposta).
#include "fiscal/engine/DoxDFeConversao.h"

#include <QDateTime>
#include <QString>

#include <exception>

class TDoxDFe;

// Solta o certificado do componente na saída, aconteça o que acontecer.
struct TSoltaCertificadoDFe {
    TDoxDFe* componente = nullptr;
    ~TSoltaCertificadoDFe();
};

// Linha de crédito das impressões: "Velmarde - " e o endereço do fabricante
// (CONFIG "SITE_FABRICANTE"); sem ele, ou sem banco, só "Velmarde".
QString LinhaCreditoImpressoes();

// Por que não dá para consultar: UF da empresa vazia ou nenhum schema (.xsd)
// em pastaSchemas (subpasta: "NFe", "CTe" ou "MDFe", citada na orientação).
// Vazio: pode consultar.
QString ImpedimentoStatusServico(const QString& pastaSchemas, const QString& subpasta);

// Texto da resposta, uma linha por dado (CR LF): cStat e motivo, ambiente,
// UF e modelo, versão do aplicativo, tempo médio e, quando vierem, a
// previsão de retorno e a observação.
QString TextoStatusServico(int cStat, const QString& xMotivo, TDoxTipoAmbiente tpAmb, const QString& modelo,
                           const QString& verAplic, int tMed, const QDateTime& dhRetorno, const QString& xObs);

// O mesmo, lido da resposta do serviço de qualquer modelo.
template <typename TStatus>
QString TextoStatusServico(const TStatus& s, const QString& modelo)
{
    return TextoStatusServico(s.cStat, s.xMotivo, s.tpAmb, modelo, s.verAplic, s.TMed, s.dhRetorno, s.xObs);
}

// Texto da falha de comunicação com a SEFAZ.
QString FalhaStatusServico(const std::exception& e);
