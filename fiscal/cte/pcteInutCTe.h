#pragma once
// Pedido de inutilização de uma faixa de números de CT-e (inutCTe), escrito
// com o gerador de texto; a assinatura vai em "infInut".
#include "fiscal/cte/pcteRetInutCTe.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/pcnGerador.h"
#include "fiscal/engine/pcnLeitor.h"
#include "fiscal/engine/pcnSignature.h"

#include <QString>

namespace cte {

class TinutCTe {
public:
    TGerador Gerador;
    TLeitor Leitor;                 // não usado pelo pedido
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    int cUF = 0;
    int ano = 0;                    // dois ou quatro dígitos
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QString xJust;
    QString ID;                     // refeito a cada geração
    TRetInutCTe RetInutCTe;
    QString Versao;
    pcnSignature::TSignature signature; // escrita quando DigestValue está preenchido

    // Escreve o pedido em Gerador.ArquivoFormatoXML; true sem alertas. Não
    // lança: cada valor ruim vira um alerta e o texto é escrito assim mesmo.
    bool GerarXML();
};

} // namespace cte
