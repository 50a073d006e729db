#pragma once
// Leitor da resposta da consulta da situação de um MDF-e (retConsSitMDFe):
// protocolo de autorização, protocolo de infraestrutura e os eventos
// processados. Também lê a resposta da recepção síncrona. Devolve falso em
// vez de lançar.
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/mdfe/DoxMDFe.RetEnvEvento.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace mdfe {

// Protocolo de infraestrutura (procInfraSA) de uma resposta de situação.
class TProcInfraSA {
public:
    QString nProt;  // elemento nProtDTe
    QDateTime dhProt;
};

class TRetEventoMDFeCollectionItem {
public:
    TRetEventoMDFe RetEventoMDFe;
};
using TRetEventoMDFeCollection = TDoxObjectList<TRetEventoMDFeCollectionItem>;

class TRetConsSitMDFe {
public:
    explicit TRetConsSitMDFe(const QString& versaoProtocolo = QStringLiteral("3.00"));

    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString chMDFe;
    TProcDFe protMDFe;
    QString XMLprotMDFe;
    // Recriada a cada leitura de um documento.
    std::unique_ptr<TRetEventoMDFeCollection> procEventoMDFe;
    TProcInfraSA procInfraSA;
    QString XmlRetorno;

    bool LerXml();
};

class TRetInfMDFeCollectionItem {
public:
    QString chMDFe;
    QString nProt;
};
using TRetInfMDFeCollection = TDoxObjectList<TRetInfMDFeCollectionItem>;

// Resposta da consulta dos MDF-e não encerrados.
class TRetConsMDFeNaoEnc {
public:
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    std::unique_ptr<TRetInfMDFeCollection> InfMDFe;  // recriada a cada leitura
    QString XmlRetorno;

    bool LerXml();
};

} // namespace mdfe
