#pragma once
// Pedido de inutilização de uma faixa de números de NF-e/NFC-e ("inutNFe"):
// o texto do pedido (assinado depois em "infInut") e a leitura de um pedido,
// sozinho ou dentro do documento processado "procInutNFe".
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/nfe/pcnRetInutNFe.h"

#include <QString>

class TinutNFe {
public:
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cUF = 0;
    int ano = 0;      // quatro dígitos são aceitos; GerarXML deixa dois
    QString CNPJ;     // CNPJ, ou CPF no estado 51
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString ID;       // feito por GerarXML ou lido por LerXML
    QString Versao;
    TRetInutNFe RetInutNFe;
    TSignature signature;
    QString XML;      // último texto dado a LerXML

    // Texto do pedido (sem declaração e sem quebras de linha); define ID e,
    // na primeira chamada, tira 2000 de um ano de quatro dígitos. Os valores
    // vão escapados. Não lança.
    QString GerarXML();
    // Lê um pedido ou um pedido processado; falso só quando a leitura falha
    // (texto ilegível, tpAmb que não seja "1" ou "2").
    bool LerXML(const QString& xml);
};
