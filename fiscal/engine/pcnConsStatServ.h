#pragma once
// Pedido de consulta do status do serviço ("consStatServ" + sufixo), escrito
// como texto, sem declaração XML e sem quebras de linha.
#include "fiscal/engine/DoxDFeConversao.h"

#include <QString>

class TConsStatServ {
public:
    // nameSpace: o atributo inteiro (xmlns="..."), escrito como está; tag:
    // sufixo do elemento ("" na NF-e, "CTe", "MDFe").
    TConsStatServ(const QString& versao, const QString& nameSpace, const QString& tag, bool gerarcUF);

    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cUF = 0;
    QString Versao;
    QString NameSpace;
    QString Tag;
    bool GerarcUF = true;

    QString GerarXML() const;
};
