#pragma once
// Pedido de consulta do recibo de um lote ("consReci" + sufixo), escrito
// como texto, sem declaração XML e sem quebras de linha. (O pedido da geração
// anterior, escrito com o gerador de texto, é pcnConsReciDFe::TConsReciDFe.)
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

class TConsReciDFe {
public:
    // nameSpace: o atributo inteiro (xmlns="..."); tag: sufixo do elemento ("NFe").
    TConsReciDFe(const QString& versao, const QString& nameSpace, const QString& tag);

    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString nRec;
    QString Versao;
    QString NameSpace;
    QString Tag;

    // O número do recibo vem de uma resposta: sai com os caracteres de
    // marcação trocados pelas entidades.
    QString GerarXML() const;
};
