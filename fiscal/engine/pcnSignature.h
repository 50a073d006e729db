#pragma once
// Bloco de assinatura XML escrito com o gerador de texto.
#include "fiscal/engine/pcnGerador.h"

#include <QString>

namespace pcnSignature {

class TSignature {
public:
    TGerador Gerador;
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    // Copia os quatro textos de outro registro.
    void Assign(const TSignature& origem);
    // Escreve o grupo Signature em Gerador.ArquivoFormatoXML; true sem alertas.
    bool GerarXML();
};

} // namespace pcnSignature
