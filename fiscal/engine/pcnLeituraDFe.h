#pragma once
// Apoio dos leitores de respostas do motor: filhos pelo nome local (qualquer
// prefixo) e leitura tipada. Filho ausente dá texto vazio, 0 ou data nula;
// conteúdo que não converte lança EDoxXmlException.
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace DoxDFeLeitura {

inline const TDoxXmlNode* Filho(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAnyNs(nome) : nullptr;
}

inline std::vector<TDoxXmlNode*> Filhos(const TDoxXmlNode* node, const QString& nome)
{
    return node ? node->Children().FindAllAnyNs(nome) : std::vector<TDoxXmlNode*>();
}

inline QString Texto(const TDoxXmlNode* node, const QString& nome)
{
    return ObterValorNode(Filho(node, nome), TTipoCampoXml::tcTexto).toString();
}

inline int Inteiro(const TDoxXmlNode* node, const QString& nome)
{
    return ObterValorNode(Filho(node, nome), TTipoCampoXml::tcInteiro).toInt();
}

inline qint64 Inteiro64(const TDoxXmlNode* node, const QString& nome)
{
    return ObterValorNode(Filho(node, nome), TTipoCampoXml::tcInteiro64).toLongLong();
}

inline double Decimal(const TDoxXmlNode* node, const QString& nome, TTipoCampoXml tipo)
{
    return ObterValorNode(Filho(node, nome), tipo).toDouble();
}

inline QDateTime DataHora(const TDoxXmlNode* node, const QString& nome)
{
    return ObterValorNode(Filho(node, nome), TTipoCampoXml::tcDataHora).toDateTime();
}

inline QDate Data(const TDoxXmlNode* node, const QString& nome)
{
    return ObterValorNode(Filho(node, nome), TTipoCampoXml::tcData).toDate();
}

// Valor exato (ponto fixo de 4 casas); vazio dá 0.
inline Currency Moeda(const TDoxXmlNode* node, const QString& nome)
{
    const TDoxXmlNode* f = Filho(node, nome);
    const QString texto = ObterTextoNode(f);
    if (texto.isEmpty()) return Currency();
    const auto v = Currency::DeTexto(texto);
    if (!v)
        throw EDoxXmlException(QStringLiteral("Node <") + f->Name() + QStringLiteral("> com conteúdo inválido. ")
                               + texto);
    return *v;
}

// Atributo aparado ("" quando não existe).
inline QString Atributo(const TDoxXmlNode* node, const QString& nome)
{
    return node ? ObterTextoNode(node->Attributes().Items(nome)) : QString();
}

// Texto do filho "CNPJ", ou do "CPF" quando o primeiro está vazio.
inline QString CNPJCPF(const TDoxXmlNode* node)
{
    return node ? ObterCNPJCPFNode(node) : QString();
}

} // namespace DoxDFeLeitura
