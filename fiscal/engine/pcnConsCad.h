#pragma once
// Pedido de consulta ao cadastro de contribuintes (ConsCad) de uma UF, por
// IE, CNPJ ou CPF, escrito como texto sem declaração XML.
#include <QString>

class TConsCad {
public:
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // Um único documento: IE quando informada, senão CNPJ, senão CPF (mesmo
    // vazio). Os valores saem com os caracteres de marcação trocados pelas
    // entidades.
    QString GerarXML() const;
};
