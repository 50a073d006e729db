#pragma once
// DANFE em A4 retrato: canhoto, emitente com as chaves e as marcas de
// situação, destinatário, locais, fatura, duplicatas, pagamentos, impostos,
// transporte, itens (com continuação nas páginas seguintes), ISSQN e dados
// adicionais com a continuação depois do último item.
#include "fiscal/printouts/DoxNFeDANFeRL.h"

class TPaginasDFe;
class TBandaDFe;

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    using TfrlDANFeRL::TfrlDANFeRL;
    TRelatorioPreparado Preparar() override;

    // Parte dos dados adicionais que cabe no quadro do rodapé (largura e altura
    // em pixels) e o resto, para a continuação; o corte fica num branco ou
    // quebra de linha.
    static void DividirDadosAdicionais(const QString& textoOriginal, const TFonteRelatorio& fonte, double largura,
        double altura, QString& cabe, QString& resto);
};

// Código de 36 dígitos da NF-e em contingência (FS-DA): UF, tipo de emissão,
// CNPJ/CPF do destinatário, valor da nota, ICMS próprio e ST destacados, dia
// da emissão e o dígito verificador (módulo 11).
QString GerarChaveContingencia(const TNFe& nfe);
