#pragma once
// Leitor de XML em texto (geração antiga dos leitores): recorta grupos pelo
// nome da tag e lê valores tipados e atributos do grupo atual.
#include "fiscal/engine/pcnGerador.h"

#include <QString>
#include <QVariant>
#include <array>

class TLeitor {
public:
    TLeitor() = default;

    QString Arquivo;                 // o texto inteiro
    QString Grupo;                   // o grupo atual
    bool FloatIsIntString = false;   // decimais gravados só com dígitos

    // Carrega o arquivo de texto (UTF-8) em Arquivo; false se não pôde ler.
    bool CarregarArquivo(const QString& nomeArquivo);
    // Grupo da n-ésima ocorrência (1 = primeira) da tag, dentro do texto do
    // nível anterior (nível 1 a 10; o nível 0 é Arquivo). tagFim vazia: a
    // própria tag. Devolve "" quando não acha (o nível fica com o texto antigo).
    QString ExtrairGrupo(int nivel, const QString& tag, int ocorrencia = 1, const QString& tagFim = QString());
    // Valor tipado do primeiro elemento TAG do grupo atual. tagLimite: quando
    // "<tagLimite>" vem antes da tag, o valor é vazio. Texto que não converte ou
    // tipo que não se lê: EDoxXmlException "Tag <TAG> com conteúdo inválido. texto".
    QVariant LerCampo(TTipoCampoPcn tipo, const QString& tag, const QString& tagLimite = QString()) const;
    // Valor do atributo no grupo atual (a partir da tag, quando dada e achada).
    QString LerAtributo(const QString& atributo, const QString& tag = QString()) const;

    // Texto guardado de um nível (0 a 10).
    QString Nivel(int nivel) const;

private:
    std::array<QString, 11> m_niveis;
};
