#pragma once
// Pedido de administração do código de segurança do contribuinte da NFC-e
// ("admCscNFCe"): consultar, pedir um novo ou revogar.
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/nfe/pcnConversaoNFe.h"

#include <QString>

class TAdmCSCNFCe {
public:
    QString versao;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    TindOp indOp = TindOp::indOp1;  // 1 consulta, 2 novo, 3 revoga
    QString raizCNPJ;
    int idCsc = 0;
    QString codigoCsc;  // o próprio CSC: só vai no pedido de revogação

    // Texto do pedido; "dadosCsc" só na revogação. Valores escapados.
    QString GerarXML() const;
};
