#pragma once
// Consulta de recibo de lote ("consReci" + sufixo), escrita com o gerador de texto.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnGerador.h"

#include <QString>

namespace pcnConsReciDFe {

class TConsReciDFe {
public:
    // versao: versão do leiaute; nameSpace: o atributo inteiro
    // (xmlns="..."); tag: sufixo do nome do elemento ("NFe", "CTe"...).
    TConsReciDFe(const QString& versao, const QString& nameSpace, const QString& tag);

    TGerador Gerador;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    QString nRec;
    QString Versao;
    QString NameSpace;
    QString Tag;

    // Escreve o pedido em Gerador.ArquivoFormatoXML; true sem alertas.
    bool GerarXML();
};

} // namespace pcnConsReciDFe
